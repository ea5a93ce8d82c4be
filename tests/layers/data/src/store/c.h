#pragma once
#include "text/a.h"
#include "shell/b.h"
