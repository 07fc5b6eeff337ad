// The attract demo's idle countdown: the title screen and the main menu count idle frames down
// from 1800 and start the demo (GameMode 16) when it runs out. The demo mode itself is still a
// stand-in (standin/standin.h: DemoInit, DemoLoop, DemoInitializeShadows).
#pragma once

enum { DEMO_COUNTDOWN_FRAMES = 1800 };

// Frames of idle time left before the demo starts; 1800 at load.
extern float DemoCountdown;

void DemoCountdownReset();
// Held at 1800 while the modal message box is up, else lowered by deltaTime; 1 at or below 0.
int DemoCountdownComplete();
