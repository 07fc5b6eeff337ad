// Stand-in for the bowler roster of the main menu: the bowler setup (state 2) lists the bowlers
// and runs its menu; "Add Bowler" and "Add CPU Bowler" register a bowler at once; every other
// roster state goes back to the bowler setup.
#include "standin/standin.h"
#include "standin/trace.h"

#include "GCN/memcard.h"
#include "bowler/bowler.h"
#include "frontend/mainmenu.h"
#include "menu/fade.h"
#include "menu/helpbar.h"
#include "shell/input.h"

static void ListBowlers()
{
    MenuRemoveAllItems(&BowlerDisplay);
    MenuSetHeadline(&BowlerDisplay, u"Bowlers");
    for (int i = 0; i < MAX_BOWLERS; i++)
        if (Bowlers[i].inUse)
            MenuAddButton(&BowlerDisplay, Bowlers[i].name, MainMenuDeleteBowler);
    MenuSetActiveItem(&BowlerDisplay, -1);
}

void MainMenuRosterState(int mode)
{
    if (mode != MAINMENU_SETUP) {
        MainMenuMode = MAINMENU_SETUP;
        return;
    }
    HelpClearMessages();
    MenuDraw(&BowlerDisplay, 0);
    MenuDraw(&AddBowlerMenu, 1);
    HelpDrawText(0);
    if (!GameErrorDisplay && !MenuProcess(&AddBowlerMenu, CurrentPad))
        MainMenuReturnToMainMenu(0);
}

void MainMenuAddBowler(int item)
{
    StandinTrace("MainMenuAddBowler");
    const int slot = BowlerAdd(nullptr, BOWLER_BOB, item == SETUP_ADDCPU ? static_cast<AIType>(1) : AI_HUMAN, -1, -1);
    if (slot >= 0) {
        Bowlers[slot].pad = MenuGetPad();
        ListBowlers();
    }
}
void MainMenuSetLoadMenu(int) { StandinTrace("MainMenuSetLoadMenu"); }
void MainMenuSetEditMode(int) { StandinTrace("MainMenuSetEditMode"); }
void MainMenuSetDeleteMode(int) { StandinTrace("MainMenuSetDeleteMode"); }
void MainMenuDeleteBowler(int) { StandinTrace("MainMenuDeleteBowler"); }
void MainMenuSetAddBowler(int)
{
    ListBowlers();
    MainMenuMode = MAINMENU_SETUP;
}
void MainMenuSetSelectSaveSlot(int) { StandinTrace("MainMenuSetSelectSaveSlot"); }
void MainMenuSetCharacterSelect(int) { StandinTrace("MainMenuSetCharacterSelect"); }
void MainMenuSetNameChange(int) { StandinTrace("MainMenuSetNameChange"); }
void MainMenuSetEditSave(int) { StandinTrace("MainMenuSetEditSave"); }
void MainMenuFormatCallback(DEVICERESULT result)
{
    StandinTrace("MainMenuFormatCallback");
    if (result != DEVICE_RESULT_DONE) {
        AutoSaveStatus = 0;
        MainMenuFormatFailureNotice();
    }
}
