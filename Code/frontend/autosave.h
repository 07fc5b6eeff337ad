// Saves at the end of a match: while auto-save is on, the settings and unlock flags, then each
// linked bowler's lifetime statistics and spin go back into the bowler's profile on the card. A
// bowler whose profile slot no longer holds its profile is offered a save menu over the darkened
// final scene: the card list (SaveMenu) beside the chosen card's five profile slots
// (AutoSaveCardMenu), with the confirmation, format and failure boxes of the modal error box.
#pragma once
#include "GCN/memcard.h"

struct _MYBOWLER;
struct MenuStruct;

// AutoSaveGetStatus: which step of the save menu runs.
enum {
    AUTOSAVE_NONE = 0,         // no save menu
    AUTOSAVE_CHOOSE_CARD = 1,  // the card list takes the input
    AUTOSAVE_CONFIRM = 2,      // a confirmation box for the chosen slot
    AUTOSAVE_STARTED = 3,      // a save or a format has started (the slot list next frame)
    AUTOSAVE_CHOOSE_SLOT = 4,  // the slot list takes the input
};

// --- called by the end-of-match sequence ---------------------------------------------------------
// Queues the SETTINGS write under a saving box: 1, or 0 (nothing shown) with auto-save off.
int AutoSaveSettings();
// Saves a linked bowler's statistics and spin into its profile, or tells the player the profile
// is gone (and unlinks the bowler): 1; 0 (nothing shown) with auto-save off or no link.
int AutoSaveBowler(_MYBOWLER* bowler);
// One frame: the card service, then the save menu's step (drawing over the frame begun).
void AutoSaveHandle(_MYBOWLER* unused);
int AutoSaveGetStatus();
// Unlinks the bowler and opens the save menu for it.
void AutoSaveStartSaveMenu(_MYBOWLER* bowler);

// --- card callbacks --------------------------------------------------------------------------------
void AutoSaveSettingsCallback(DEVICERESULT result);
void AutoSaveBowlerCallback(DEVICERESULT result);
void AutoSaveSaveBowlerCallback(DEVICERESULT result);
void AutoSaveFormatCallback(DEVICERESULT result);

// --- button handlers (the argument is the button index) ----------------------------------------
void InitializeAutoSaveMenu(int button);          // "SAVE MENU": the card list
void AutoSaveExit(int button);                    // "Do Not Save": the menu closes, no pause page
void AutoSaveCancel(int button);                  // close the box
void MemoryCardScreenSkip(int button);            // close the box
void AutoSaveFormatCancel(int button);            // close the box, back to the card list
void AutoSaveSetSelectSaveSlot(int button);       // the card (with profiles) was chosen
void AutoSaveSetSelectSaveSlotEmpty(int button);  // the card (without profiles) was chosen
void AutoSaveSetBowlerSave(int button);           // a profile slot was chosen
void AutoSaveSaveBowlerOverwrite(int button);     // "YES" to overwriting
void AutoSaveSaveBowlerNoAutoSave(int button);    // "YES" to saving
void AutoSaveFormatPrompt(int button);            // "Format Memory Card"
void AutoSaveFormatCard(int button);              // "YES" to formatting
// Writes the bowler being saved into a profile slot with a new profile id and links it there.
void AutoSaveSaveBowlerData(int card, int slot, int overwrite);

// Pictures and tests: the card list and the slot list as drawn.
const MenuStruct* AutoSaveGetSaveMenu();
const MenuStruct* AutoSaveGetCardMenu();
