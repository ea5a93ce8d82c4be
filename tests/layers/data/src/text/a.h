#pragma once
#include "shell/b.h"
#include <QString>
