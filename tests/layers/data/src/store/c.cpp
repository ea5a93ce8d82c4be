#include "store/c.h"
#include "research/d.h"
// #include "app/main.h" is only a comment
