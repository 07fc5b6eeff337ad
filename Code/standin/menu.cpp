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
void StandinSetInGameFonts(int) {}
