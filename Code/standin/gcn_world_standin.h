// Stand-in world bundle until the engine start-up module defines it.
#pragma once
#include "standin/standin.h"

struct _BSPWorld {
    int placeholder;
};
