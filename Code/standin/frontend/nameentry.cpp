// Stand-in for the NameEntry screen: goes back to the main menu.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

void NameEntryLoadTextures() { StandinTrace("NameEntryLoadTextures"); }
void NameEntryLoadGeometry() { StandinTrace("NameEntryLoadGeometry"); }
void NameEntryInit() { StandinTrace("NameEntryInit"); }
int NameEntryRender()
{
    StandinShowFrame();
    GameMode = GM_MAINMENU;
    return 1;
}
void NameEntryHandle() {}
void NameEntryDestroy() { StandinTrace("NameEntryDestroy"); }
void NameEntrySetupGeometry() { StandinTrace("NameEntrySetupGeometry"); }
