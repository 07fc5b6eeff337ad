/*
 * Keeps the on/off flags for stages, characters, big heads and cheats, and builds the two boxes
 * that tell the player about them. UnlockableInit must run first, because it wipes the shared
 * table. Granting a flag writes the table, composes UnlockString and opens the modal error menu,
 * which stays up until its button calls UnlockableKillBox. The help box is separate: set it up
 * once, then draw it as needed.
 */
#include "rules/unlockables.h"
#include "GCN/memcard.h"

#include "bowler/bowler.h"
#include "text/textstring.h"
#include "text/widestr.h"
#include "standin/standin.h"
#include "menu/menu.h"

int Unlocked[NUM_UNLOCKABLES];

const UnlockableMessage UnlockableMessages[NUM_UNLOCKABLES] = {
    {-1, -1},   {376, 377}, {-1, -1},   {378, 379}, {-1, -1},  {380, 381}, {-1, -1},  {382, 383},
    {-1, -1},   {384, 385}, {-1, -1},   {386, 387}, {-1, -1},  {388, 389}, {-1, -1},  {390, 391},
    {396, 397}, {392, 393}, {394, 395}, {398, 399}, {-1, 400}, {-1, 401},  {-1, 417}, {-1, 405},
};

char16_t UnlockString[UNLOCK_STRING_LENGTH];
MenuStruct UnlockableHelpMenu;

enum { TEXT_CONTINUE = 79, TEXT_LOCKED = 403, TEXT_CONGRATULATIONS = 404, TEXT_CHEAT_ENABLED = 405 };

static bool Valid(int u) { return u >= 0 && u < NUM_UNLOCKABLES; }

// A missing bowler, or one without a table of its own, falls back to the shared flags, so the
// result is never null.
static int* FlagsOf(_MYBOWLER* bowler) { return bowler && bowler->unlocks ? bowler->unlocks : Unlocked; }

static const char16_t* UnlockText(int u)
{
    const char16_t* text = TextGetString(UnlockableMessages[u].unlock);
    return text ? text : u"";
}

void UnlockableInit()
{
    for (int& flag : Unlocked)
        flag = 0;
    for (int u = UNLOCK_BOWLING_ALLEY; u <= UNLOCK_JAPAN; u += 2)
        Unlocked[u] = 1;
}

void UnlockableUnlock(UNLOCKABLE u, _MYBOWLER* bowler)
{
    if (!Valid(u) || (bowler && bowler->aiType != AI_HUMAN))
        return;
    int* flags = FlagsOf(bowler);
    flags[u] = 1;

    bool allOthers = true;
    for (int i = 0; i < UNLOCK_BIG_HEAD; i++)
        if (!flags[i])
            allOthers = false;

    // Big heads come free once flags 0 to 18 are all set. Granting the last of these shows both
    // messages in one box. Granting big heads directly has already set flag 19, so only its own
    // text appears.
    if (allOthers && !flags[UNLOCK_BIG_HEAD]) {
        flags[UNLOCK_BIG_HEAD] = 1;
        swprintf(UnlockString, UNLOCK_STRING_LENGTH, u"%s\n\n%s", UnlockText(u), UnlockText(UNLOCK_BIG_HEAD));
    } else {
        wcscpy(UnlockString, UnlockText(u));
    }

    GameErrorMenuCreate(TextGetString(u <= UNLOCK_BIG_HEAD ? TEXT_CONGRATULATIONS : TEXT_CHEAT_ENABLED), UnlockString);
    wcscpy(GameErrorButtonString, 32, TextGetString(TEXT_CONTINUE));
    MenuAddButton(&GameErrorMenu, GameErrorButtonString, UnlockableKillBox);
    MemorycardSetKillBoxOn();
    GameErrorMenuActivate(0.0f);
}

int UnlockableIsUnlocked(UNLOCKABLE u, _MYBOWLER* bowler)
{
    if (!Valid(u))
        return 0;
    if (bowler && bowler->aiType != AI_HUMAN)
        return 0;
    return FlagsOf(bowler)[u] != 0 ? 1 : 0;
}

void UnlockableSetHelp(UNLOCKABLE u, float x, float y, float minWidth, float minHeight)
{
    MenuInitialize(&UnlockableHelpMenu);
    MenuSetStyle(&UnlockableHelpMenu, &MenuStyle[4]);
    MenuSetMinWidth(&UnlockableHelpMenu, minWidth);
    MenuSetMinHeight(&UnlockableHelpMenu, minHeight);
    MenuSetHeadline(&UnlockableHelpMenu, TextGetString(TEXT_LOCKED));
    MenuSetMessage(&UnlockableHelpMenu, Valid(u) ? TextGetString(UnlockableMessages[u].help) : nullptr);
    float width = MenuGetWidth(&UnlockableHelpMenu);
    float height = MenuGetHeight(&UnlockableHelpMenu);
    // Placed last, because centring needs the final size: x 320 with a measured width of 200 puts
    // the left edge at 220.
    MenuSetPosition(&UnlockableHelpMenu, x - width / 2.0f, y - height / 2.0f);
}

void UnlockableDrawHelp() { MenuDraw(&UnlockableHelpMenu, 0); }

void UnlockableKillBox(int)
{
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
}
