// Stand-in for the characterselect screen: goes back to the main menu.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

void CharacterSelectLoadTextures() { StandinTrace("CharacterSelectLoadTextures"); }
void CharacterSelectLoadGeometry() { StandinTrace("CharacterSelectLoadGeometry"); }
void CharacterSelectInit() { StandinTrace("CharacterSelectInit"); }
int CharacterSelectRender()
{
    StandinShowFrame();
    GameMode = GM_MAINMENU;
    return 1;
}
void CharacterSelectHandle() {}
void CharacterSelectDestroy() { StandinTrace("CharacterSelectDestroy"); }
