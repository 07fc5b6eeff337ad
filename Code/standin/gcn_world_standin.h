// The world bundle now comes from the engine start-up module.
#pragma once
#include "shell/rware.h"
