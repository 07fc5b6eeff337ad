/*
 * Translates logical input ids into controller checks through a constant table. InputCheck runs
 * the checks of one id and remembers which pad and button matched; InputRepeat and the two
 * InputLast functions then work from that memory. They therefore describe the latest unblocked
 * InputCheck, and must be used before another one overwrites it.
 */
#include "shell/input.h"

#include "shell/debug.h"

PadID CurrentPad = PADID_ALL;
int InputBlocked = 0;

// Shared result of the latest InputCheck. Pad 0 together with PAD_NOBUTTON means that nothing
// matched.
static PadID LastPad = 0;
static int LastButton = PAD_NOBUTTON;

#define E(button, state)                                                                                               \
    {                                                                                                                  \
        PadCheck, button, state                                                                                        \
    }
#define MAP1(a)                                                                                                        \
    {                                                                                                                  \
        1, { a }                                                                                                       \
    }
#define MAP2(a, b)                                                                                                     \
    {                                                                                                                  \
        2, { a, b }                                                                                                    \
    }
#define MAP3(a, b, c)                                                                                                  \
    {                                                                                                                  \
        3, { a, b, c }                                                                                                 \
    }

// Indexed directly by InputID, so the rows must stay in the enum's order; the labels are only
// comments and the compiler does not compare them. The leading count must equal the number of
// filled entries, because the remaining ones are zero and have a null check function.
static const InputMap kMaps[IM_NUMINPUTS] = {
    /* IM_SCREENSHOT */ MAP1(E(PAD_Z, 1)),
    /* IM_STRIKECHEAT */ MAP1(E(PAD_L, 1)),
    /* IM_ANYINPUT */ MAP1(E(PAD_ANYBUTTON, 2)),
    /* IM_STARTGAME */ MAP2(E(PAD_START, 1), E(PAD_A, 1)),
    /* IM_PLAYAGAIN */ MAP1(E(PAD_B, 1)),
    /* IM_MENUBUTTONACTIVATE */ MAP1(E(PAD_A, 1)),
    /* IM_MENUSELECTIONUP */ MAP2(E(PAD_UP, 1), E(PAD_STICKY, 12)),
    /* IM_MENUSELECTIONDOWN */ MAP2(E(PAD_DOWN, 1), E(PAD_STICKY, 10)),
    /* IM_MENUSELECTIONLEFT */ MAP2(E(PAD_LEFT, 1), E(PAD_STICKX, 12)),
    /* IM_MENUSELECTIONRIGHT */ MAP2(E(PAD_RIGHT, 1), E(PAD_STICKX, 10)),
    /* IM_MENUCANCEL */ MAP1(E(PAD_B, 1)),
    /* IM_NAMEENTERRIGHT */ MAP2(E(PAD_RIGHT, 2), E(PAD_STICKX, 4)),
    /* IM_NAMEENTERLEFT */ MAP2(E(PAD_LEFT, 2), E(PAD_STICKX, 5)),
    /* IM_NAMEENTERCOMPLETE */ MAP1(E(PAD_START, 2)),
    /* IM_PINSETUPTOGGLE */ MAP1(E(PAD_B, 1)),
    /* IM_PAUSEGAME */ MAP1(E(PAD_START, 1)),
    /* IM_SPECIALEND */ MAP2(E(PAD_A, 1), E(PAD_START, 1)),
    /* IM_AIMPOINTERTOBOWLER */ MAP3(E(PAD_X, 1), E(PAD_B, 1), E(PAD_CSTICKY, 4)),
    /* IM_AIMPOINTERRIGHT */ MAP2(E(PAD_RIGHT, 1), E(PAD_STICKX, 4)),
    /* IM_AIMPOINTERLEFT */ MAP2(E(PAD_LEFT, 1), E(PAD_STICKX, 5)),
    /* IM_CHANGEBALL */ MAP1(E(PAD_Y, 1)),
    /* IM_SPININCREASE */ MAP2(E(PAD_UP, 1), E(PAD_L, 1)),
    /* IM_SPINDECREASE */ MAP2(E(PAD_DOWN, 1), E(PAD_R, 1)),
    /* IM_BOWLERTOAIMPOINTER */ MAP3(E(PAD_A, 1), E(PAD_B, 1), E(PAD_CSTICKY, 5)),
    /* IM_BOWLERMOVERIGHT */ MAP2(E(PAD_RIGHT, 1), E(PAD_STICKX, 4)),
    /* IM_BOWLERMOVELEFT */ MAP2(E(PAD_LEFT, 1), E(PAD_STICKX, 5)),
    /* IM_STARTMETER */ MAP1(E(PAD_A, 1)),
    /* IM_METERMARK */ MAP1(E(PAD_A, 1)),
    /* IM_BALLSELECTPREVIOUS */ MAP2(E(PAD_LEFT, 1), E(PAD_STICKX, 12)),
    /* IM_BALLSELECTNEXT */ MAP2(E(PAD_RIGHT, 1), E(PAD_STICKX, 10)),
    /* IM_REPLAYEND */ MAP1(E(PAD_B, 1)),
    /* IM_REPLAYSLOWREVERSE */ MAP1(E(PAD_LEFT, 2)),
    /* IM_REPLAYSLOWFORWARD */ MAP1(E(PAD_RIGHT, 2)),
    /* IM_REPLAYPREVIOUS */ MAP1(E(PAD_DOWN, 1)),
    /* IM_REPLAYNEXT */ MAP1(E(PAD_UP, 1)),
    /* IM_REPLAYRESET */ MAP1(E(PAD_START, 1)),
    /* IM_REPLAYFORWARD */ MAP1(E(PAD_X, 2)),
    /* IM_REPLAYREVERSE */ MAP1(E(PAD_Y, 2)),
    /* IM_REPLAYANALOGFORWARD */ MAP1(E(PAD_STICKX, 4)),
    /* IM_REPLAYANALOGREVERSE */ MAP1(E(PAD_STICKX, 5)),
    /* IM_REPLAYCAMERAINCREASE */ MAP1(E(PAD_R, 1)),
    /* IM_REPLAYCAMERADECREASE */ MAP1(E(PAD_L, 1)),
    /* IM_SCROLLLEFT */ MAP2(E(PAD_LEFT, 2), E(PAD_STICKX, 5)),
    /* IM_SCROLLRIGHT */ MAP2(E(PAD_RIGHT, 2), E(PAD_STICKX, 4)),
    /* IM_SCROLLUP */ MAP2(E(PAD_UP, 2), E(PAD_STICKY, 5)),
    /* IM_SCROLLDOWN */ MAP2(E(PAD_DOWN, 2), E(PAD_STICKY, 4)),
};

// These maps have no id, so InputCheck cannot reach them; their users have to walk the entries
// themselves.
const InputMap IM_NAMEENTERDELETE = MAP1(E(PAD_B, 2));
const InputMap IM_MEMORYCARDCONTINUE = MAP1(E(PAD_A, 1));
const InputMap IM_MEMORYCARDCANCEL = MAP1(E(PAD_B, 1));

const InputMap* InputGetMap(int id)
{
    // The upper bound also rejects IM_NUMINPUTS itself, which is one past the last row. Callers
    // must be ready for a null map.
    if (id < 0 || id >= IM_NUMINPUTS) {
        DPRINTF("InputGetMap():  Query %d is not covered!\n", id);
        return nullptr;
    }
    return &kMaps[id];
}

s8* InputCheck(PadID pads, int id, int consume)
{
    // Leaves before the reset below, so a blocked call keeps the pad and button of the previous
    // match.
    if (InputBlocked > 0)
        return nullptr;
    LastPad = 0;
    LastButton = PAD_NOBUTTON;
    const InputMap* map = InputGetMap(id);
    if (!map)
        return nullptr;
    s8* result = nullptr;
    // All alternatives are tried even after a match, so each one receives the consume argument and
    // the last match wins. If START and A both answer for IM_STARTGAME, the result and LastButton
    // come from A, the second entry.
    for (int i = 0; i < map->count; i++) {
        const InputMapEntry& e = map->entries[i];
        s8* r = e.check(pads, e.button, e.state, consume);
        if (!r)
            continue;
        result = r;
        // Asked straight after the successful check, before the next alternative runs.
        LastPad = PadGetDevice();
        LastButton = e.button;
    }
    return result;
}

void InputRepeat(u8 rate, u8 delay)
{
    // Does nothing after a failed check, so it can be called without testing the result of
    // InputCheck first.
    if (LastPad == 0 || LastButton == PAD_NOBUTTON)
        return;
    PadButtonRepeat(LastPad, LastButton, rate, delay);
}

// Replaces the frames still left instead of adding to them: blocking 10 and then 3 leaves 3. Zero
// lifts the block at once, and 255 is the longest possible.
void InputBlock(u8 frames) { InputBlocked = frames; }
PadID InputLastDevice() { return LastPad; }
int InputLastButton() { return LastButton; }

int InputGetButtonFontIndex(int id, int variant)
{
    const InputMap* map = InputGetMap(id);
    if (!map || map->count < 1)
        return 0x20;
    // Only the first entry supplies the symbol, so the order within a row matters: IM_STARTGAME
    // shows START although A works too.
    return PadGetButtonFontIndex(map->entries[0].button, variant);
}
