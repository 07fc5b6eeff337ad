// Stand-in for the pause menu's shared style (a copy of preset 1, as the front end sets it).
#include "shell/pausemenu.h"

MenuStyleInfoStruct PauseMenuStyle = {
    {3, 30, 96, 160, 160, 255, 0.003f, 0.005f, 1.0f}, {1, 18, 248, 248, 248, 255, 0.003f, 0.005f, 1.0f},
    {1, 19, 232, 232, 232, 255, 0.003f, 0.005f, 1.0f}, {255, 255, 0, 255}, {120, 120, 120, 255},
    {136, 136, 0, 255}, {192, 0, 160, 128}, {64, 0, 48, 128}, 0.03f, 0.014f, 0.04f, 0.035f, nullptr, nullptr};
