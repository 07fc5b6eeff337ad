// Stand-ins for the neighbours declared in inputneeds.h: no menu, never paused, English
// texts for the few indices the controller and audio modules use, computer bowlers only.
#include "standin/inputneeds.h"

static char16_t sTexts[][96] = {
    u"PLEASE REINSERT CONTROLLER INTO CONTROLLER PORT %d AND PRESS \x08%c TO CONTINUE.",
    u"CONTROLLER REMOVED!",
    u"Off",
    u"On",
    u"",
};
static int sBowlerPads[4] = {15, 15, 15, 15};

char16_t* TextGetString(int index)
{
    switch (index) {
    case 0: return sTexts[0];
    case 1: return sTexts[1];
    case 164: return sTexts[2];
    case 165: return sTexts[3];
    default: return sTexts[4];
    }
}
void GameErrorMenuCreate(char16_t*, char16_t*) {}
void GameErrorMenuActivate(float) {}
void GameErrorMenuDeactivate(int) {}
int PauseMenuIsPaused() { return 0; }
int StandinBowlerController(int slot) { return slot >= 0 && slot < 4 ? sBowlerPads[slot] : 15; }
void BowlerSetController(int slot, int pad)
{
    if (slot >= 0 && slot < 4)
        sBowlerPads[slot] = pad;
}

// Frame hub time pause (GCN/gcn.h) until the frame hub lands.
#include "GCN/gcn.h"
void PlatformPauseTime() {}
void PlatformResumeTime() {}
