// Stand-in declarations of neighbours the controller and audio modules call (text tables,
// pause state). Each moves to its real module's header when that lands.
#pragma once

#include "shell/textstring.h"
#include "shell/pausemenu.h"
#include "standin/standin.h"
