// The screen fade: a full-screen plane drawn over everything at the end of each frame (black, or
// the menu backdrop tiles while the tile mode is on) whose opacity a three-state machine moves
// between clear and opaque. Screens start a fade-in when they open and a fade-out when they hand
// over, and call FadeComplete once per frame.
#pragma once

struct _BSPWorld;

enum FadeState : int {
    FADE_IDLE = 0,
    FADE_IN = 1,   // from black to clear
    FADE_OUT = 2,  // from clear to black
};

extern FadeState FadeStatus;
extern float FadeValue;  // opacity in alpha units; runs from -20 to 275 so each end is held a moment
extern float FadeSpeed;  // opacity change per unit of deltaTime
extern int FadeMode;     // non-zero: the plane is the menu backdrop tiles

void FadeSetState(int state);
FadeState FadeGetState();
// A full fade takes `frames` frames (speed = 275 / frames).
void FadeSetSpeed(int frames);
void FadeSetBGTileMode(int mode);
// Advances the fade by one step; 1 on the step a fade-out passes its end.
int FadeComplete();
void FadeRenderFadePlane(_BSPWorld* world);
