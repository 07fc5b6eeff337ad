// Pause menu. (Minimal for now: the style shared by the pause menus, the in-game help bar, the
// screen prompt and the score screens.)
#pragma once
#include "shell/menu.h"

extern MenuStyleInfoStruct PauseMenuStyle;
