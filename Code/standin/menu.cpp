// Stand-in for the menu module's modal error box.
#include "standin/standin.h"
#include "standin/trace.h"

int GameErrorDisplay = 0;
float GameErrorTimeOut = 0.0f;
void GameErrorMenuDraw() {}
void GameErrorMenuProcessInput() {}
void GameErrorMenuDeactivate(int)
{
    StandinTrace("GameErrorMenuDeactivate");
    GameErrorDisplay = 0;
}
void GameErrorMenuCreate(const char16_t*, const char16_t*) { StandinTrace("GameErrorMenuCreate"); }
void GameErrorMenuActivate(float timeOut)
{
    StandinTrace("GameErrorMenuActivate");
    GameErrorTimeOut = timeOut;
    GameErrorDisplay = 1;
}
void StandinSetInGameFonts(int) {}
