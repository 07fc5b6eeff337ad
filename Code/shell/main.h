// The life of the program: start-up, the loop over GameMode, one front-end pass, one game,
// shutdown. The executable's main() runs MainStartUp, then MainRunPass until quitting, then
// MainShutDown; tests drive the same steps.
#pragma once

enum GameModeID {
    GM_COMPANYLOGO = 0,
    GM_PUBLISHERLOGO = 1,
    GM_TITLE = 2,
    GM_ENGINELOGO = 3,
    GM_MAINMENU = 4,
    GM_STAGESELECT = 5,
    GM_CHARACTERSELECT = 6,
    GM_NAMEENTRY = 7,
    GM_CREDITS = 8,
    GM_QUIT = 9,
    GM_OPENPLAY = 10,
    GM_SKINS = 11,
    GM_TOURNEY = 12,
    GM_CHALLENGE = 13,
    GM_GOLF = 14,
    GM_PRACTICE = 15,
    GM_DEMO = 16,
};

extern int GameMode;
extern int ApplicationQuitting;
extern int RepeatGame;
extern int SceneLevelUpdateTargets[16];

void RenderWareShutdown();
void ClearMallocAddresses();
void ApplicationExit();

// The steps of main().
// Returns 0 when the window, the GL context or the engine cannot start (message printed).
int MainStartUp();
// One pass of the outer loop (front end or one game).
void MainRunPass();
void MainShutDown();
// The whole life: start-up, passes until ApplicationQuitting, shutdown. Returns 0, or 1 when
// start-up failed.
int GameMain();

// Load-screen targets used by main beside the per-stage table.
enum { LOADSTEPS_BOOTCHECK = 0, LOADSTEPS_FRONTEND_FIRST = 191, LOADSTEPS_FRONTEND_RELOAD = 70 };
