// The unlock flags: stages, characters, the big-head option and the name-entry cheats.
#pragma once
#include "types.h"

struct _MYBOWLER;
struct MenuStruct;

// Identifiers 0..15 equal the LevelID of the stage they open.
enum UNLOCKABLE : int {
    UNLOCK_BOWLING_ALLEY = 0,
    UNLOCK_ALIEN_ALLEY = 1,
    UNLOCK_PIRATE_SHIP = 2,
    UNLOCK_PIRATE_NIGHT = 3,
    UNLOCK_TROPICAL = 4,
    UNLOCK_TROPICAL_NIGHT = 5,
    UNLOCK_EGYPT = 6,
    UNLOCK_EGYPT_NIGHT = 7,
    UNLOCK_CASTLE = 8,
    UNLOCK_CASTLE_NIGHT = 9,
    UNLOCK_LUNAR = 10,
    UNLOCK_LUNAR_NIGHT = 11,
    UNLOCK_WESTERN = 12,
    UNLOCK_WESTERN_NIGHT = 13,
    UNLOCK_JAPAN = 14,
    UNLOCK_JAPAN_NIGHT = 15,
    UNLOCK_BONES = 16,
    UNLOCK_NEWTON = 17,
    UNLOCK_SEVEN_TEN = 18,
    UNLOCK_BIG_HEAD = 19,
    UNLOCK_ALL_STAGES_CHEAT = 20,
    UNLOCK_ALL_BOWLERS_CHEAT = 21,
    UNLOCK_AUTOSTRIKE = 22,
    UNLOCK_RESERVED = 23,
    NUM_UNLOCKABLES = 24,
};

// Help text (while locked) and unlock text (when granted) of each flag; -1 = none.
struct UnlockableMessage {
    int help;
    int unlock;
};

enum { UNLOCK_STRING_LENGTH = 256 };

// One flag per UNLOCKABLE (1 = open). Every bowler's `unlocks` points here.
extern int Unlocked[NUM_UNLOCKABLES];
extern const UnlockableMessage UnlockableMessages[NUM_UNLOCKABLES];
// The message of the congratulation box.
extern char16_t UnlockString[UNLOCK_STRING_LENGTH];
extern MenuStruct UnlockableHelpMenu;

// Clears every flag, then opens the eight day stages.
void UnlockableInit();
// Grants u on behalf of a human bowler (or of nobody, with NULL) and shows the congratulation
// box; nothing for a computer bowler.
void UnlockableUnlock(UNLOCKABLE u, _MYBOWLER* bowler);
// With a bowler: 0 for a computer bowler, else the flag in its table. With NULL: the flag.
int UnlockableIsUnlocked(UNLOCKABLE u, _MYBOWLER* bowler);
// Prepares the "LOCKED" help box of u centred on (x, y).
void UnlockableSetHelp(UNLOCKABLE u, float x, float y, float minWidth, float minHeight);
void UnlockableDrawHelp();
// The congratulation box's button.
void UnlockableKillBox(int button);
