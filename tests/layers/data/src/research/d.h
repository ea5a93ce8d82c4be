#pragma once
  #  include "text/a.h"
#include "cli/e.h"
