/*
 * Turns raw controller samples into tables of signed cells, current and previous, that callers
 * query by condition. PadCycle reads and clamps the four ports, shifts good samples into
 * LocalPads, resets empty ports and ends with the controller-removed check. Queries enter through
 * PadCheck, which walks a mask of ports, asks PadStateQuery about each chosen one and leaves the
 * last match in LastPad for PadButtonRepeat and PadGetDevice. PadInit must run first, and edge
 * conditions such as pressed hold for one PadCycle unless a consuming query ends them sooner.
 */
#include "GCN/pad.h"

#include "GCN/audio.h"
#include "bowler/bowler.h"
#include "GCN/gcn.h"
#include "shell/debug.h"
#include "text/textstring.h"
#include "text/widestr.h"
#include "standin/standin.h"
#include "menu/pausemenu.h"
#include "menu/menu.h"

#include <cstring>

LocalPad LocalPads[PAD_MAX_CONTROLLERS];
PADStatus GCNPads[PAD_MAX_CONTROLLERS];
char16_t ControllerMessage[128];

static PadID LastPad = 0;
static int PadConnectionChecking = 0;
// Points into LocalPads while the removed-controller message is up; non-null also stops a second
// message from being raised.
static LocalPad* pPadConnectionNeeded = nullptr;
static int PauseMenuWasActive = 0;

static int PortIndex(PadID bit)
{
    switch (bit) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

// Buttons give 127 or 0, the same scale as a full stick push, so Condition can treat both alike.
// Stick Y is negated: a raw 100 becomes -100.
static s8 CellFromStatus(const PADStatus& s, int button)
{
    static const u16 kBits[12] = {PAD_BUTTON_LEFT, PAD_BUTTON_RIGHT, PAD_BUTTON_DOWN, PAD_BUTTON_UP,
                                  PAD_TRIGGER_Z,   PAD_TRIGGER_R,    PAD_TRIGGER_L,   PAD_BUTTON_A,
                                  PAD_BUTTON_B,    PAD_BUTTON_X,     PAD_BUTTON_Y,    PAD_BUTTON_START};
    // Axes are clamped to +-127 first, so negating never overflows.
    auto clamp = [](int v) { return static_cast<s8>(v < -127 ? -127 : (v > 127 ? 127 : v)); };
    switch (button) {
    case PAD_STICKX:
        return clamp(s.stickX);
    case PAD_STICKY:
        return static_cast<s8>(-clamp(s.stickY));
    case PAD_CSTICKX:
        return clamp(s.substickX);
    case PAD_CSTICKY:
        return static_cast<s8>(-clamp(s.substickY));
    default:
        return (s.button & kBits[button]) ? 127 : 0;
    }
}

void PadInit()
{
    std::memset(LocalPads, 0, sizeof LocalPads);
    std::memset(GCNPads, 0, sizeof GCNPads);
    LastPad = 0;
    pPadConnectionNeeded = nullptr;
    PADInit();
}

void PadCycle()
{
    PADRead(GCNPads);
    PADClamp(GCNPads);
    u32 resetMask = 0;
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
        const PADStatus& s = GCNPads[i];
        if (s.err == PAD_ERR_NO_CONTROLLER) {
            // The library numbers ports from the top bit: port 0 is 0x80000000, port 1 is
            // 0x40000000. This is not the PadID order.
            resetMask |= 0x80000000u >> i;
            continue;
        }
        if (s.err != PAD_ERR_NONE)
            continue;  // busy or a transfer error: keep the last sample
        LocalPad& p = LocalPads[i];
        p.connected = 1;
        for (int b = 0; b < PAD_NUMBUTTONS; b++) {
            p.previous[b] = p.current[b];
            p.current[b] = CellFromStatus(s, b);
            if (p.repeatRate[b] == 0)
                continue;
            if (p.current[b] != 0) {
                // Auto-repeat works by zeroing the previous value of a held cell, which makes it
                // look newly pressed. With rate 3 the counter runs 3, 2, 1, 0 and then fires
                // again, so a press appears every fourth cycle.
                if (p.repeatCounter[b] <= 0) {
                    p.repeatCounter[b] = p.repeatRate[b];
                    p.previous[b] = 0;
                } else {
                    p.repeatCounter[b]--;
                }
            } else {
                p.repeatCounter[b] = 0;
            }
        }
    }
    // Clearing the table also drops `connected`, which PadEnforceConnection tests next, and the
    // repeat rates, which callers must set again.
    if (resetMask && PADReset(resetMask)) {
        for (int i = 0; i < PAD_MAX_CONTROLLERS; i++)
            if ((resetMask & (0x80000000u >> i)) && LocalPads[i].connected)
                std::memset(&LocalPads[i], 0, sizeof(LocalPad));
    }
    PadEnforceConnection();
}

static int Condition(int c, int p, int state)
{
    switch (state) {
    case PADSTATE_UP:
        return c == 0;
    case PADSTATE_PRESSED:
        return c != 0 && p == 0;
    case PADSTATE_HELD:
    case PADSTATE_REPEAT:
        return c;
    case PADSTATE_RELEASED:
        return c == 0 && p != 0;
    case PADSTATE_POSITIVE:
        return c > 0;
    case PADSTATE_NEGATIVE:
        return c < 0;
    case PADSTATE_RISING:
        return c > p;
    case PADSTATE_FALLING:
        return c < p;
    case PADSTATE_CHANGED:
        return c != p;
    // The half-way threshold makes an edge out of an axis: previous 50 and current 70 match, while
    // 70 then 80 does not.
    case PADSTATE_CROSSPOS:
        return c >= 64 && p < 64;
    case PADSTATE_LEAVEPOS:
        return c < 64 && p >= 64;
    case PADSTATE_CROSSNEG:
        return c <= -64 && p > -64;
    case PADSTATE_LEAVENEG:
        return c > -64 && p <= -64;
    default:
        return 0;
    }
}

// Takes a single port bit; a combined mask gives 0. The result is the first matching cell's value,
// but the loop goes on so that consuming reaches the other matches too.
int PadStateQuery(PadID pad, int button, int state, int consume)
{
    int idx = PortIndex(pad);
    if (idx < 0)
        return 0;
    int first, last;
    if (button == PAD_ANYBUTTON) {
        first = 0;
        last = PAD_NUMBUTTONS - 1;
    } else if (button >= 0 && button < PAD_NUMBUTTONS) {
        first = last = button;
    } else {
        return 0;
    }
    LocalPad& p = LocalPads[idx];
    int result = 0;
    for (int b = first; b <= last; b++) {
        int v = Condition(p.current[b], p.previous[b], state);
        if (!v)
            continue;
        // With previous equal to current, edge conditions stop matching until the cell changes
        // again. Held and sign conditions still match.
        if (consume)
            p.previous[b] = p.current[b];
        if (!result)
            result = v;
    }
    return result;
}

// When several ports match, the highest one wins both the result and LastPad; without a match
// LastPad keeps its old value. The pointer refers to the live table, so its value changes with
// later PadCycle calls.
s8* PadCheck(PadID pads, int button, int state, int consume)
{
    s8* result = nullptr;
    for (int i = 0; i < PAD_MAX_CONTROLLERS; i++) {
        PadID bit = 1 << i;
        if (!(pads & bit))
            continue;
        if (!PadStateQuery(bit, button, state, consume))
            continue;
        LastPad = bit;
        // The any-button query answers a token (cell 0) that callers only test.
        result = &LocalPads[i].current[button >= 0 ? button : 0];
    }
    return result;
}

void PadButtonRepeat(PadID pad, int button, u8 rate, u8 delay)
{
    if (button < 0 || button >= PAD_NUMBUTTONS)
        return;
    if (!PadCheck(pad, button, PADSTATE_REPEAT, 0))
        return;
    // PadCheck has just stored a single port bit in LastPad, so the index cannot be -1.
    LocalPad& p = LocalPads[PortIndex(LastPad)];
    // The delay applies only when repeat was off, so calling this every frame does not restart the
    // wait.
    if (p.repeatRate[button] == 0 && delay != 0)
        p.repeatCounter[button] = delay;
    p.repeatRate[button] = rate;
}

int PadGetButtonFontIndex(int button, int variant)
{
    static const int kGlyphs[PAD_NUMBUTTONS] = {0x53, 0x54, 0x51, 0x50, 0x5B, 0x59, 0x5A, 0x56,
                                                0x5D, 0x58, 0x57, 0x5C, 0x47, 0x44, 0x4E, 0x4B};
    if (button >= 0 && button < PAD_NUMBUTTONS) {
        if (variant != 0 && (button == PAD_LEFT || button == PAD_RIGHT))
            return 0x55;
        if (variant != 0 && (button == PAD_DOWN || button == PAD_UP))
            return 0x52;
        return kGlyphs[button];
    }
    if (button == PAD_ANYBUTTON || button == PAD_NOBUTTON)
        DPRINTF("PadGetButtonFontIndex():  WARNING: Unprintable pad value %d passed in.\n", button);
    return 0x20;
}

PadID PadGetDevice() { return LastPad; }

void PadSetConnectionChecking(int on) { PadConnectionChecking = on; }

void PadEnforceConnection()
{
    // Letting go of A on the missing controller dismisses the message. That needs good samples
    // from the port, so it also shows the controller is back.
    if (pPadConnectionNeeded && pPadConnectionNeeded->current[PAD_A] == 0 &&
        pPadConnectionNeeded->previous[PAD_A] != 0) {
        pPadConnectionNeeded->previous[PAD_A] = 0;
        pPadConnectionNeeded = nullptr;
        GameErrorMenuDeactivate(0);
        // Audio that the pause menu had already stopped must stay stopped.
        if (!PauseMenuWasActive)
            ResumeAudio();
        PlatformResumeTime();
    }
    if (!PadConnectionChecking)
        return;
    for (int slot = 0; slot < MAX_BOWLERS; slot++) {
        if (pPadConnectionNeeded)
            return;
        PadID pad = Bowlers[slot].pad;
        int idx = PortIndex(pad);
        if (idx < 0) {
            DPRINTF("PadEnforceConnection():  Bad controller ID (%d) removed!\n", pad);
            Bowlers[slot].pad = PADID_ALL;
            continue;
        }
        LocalPad& p = LocalPads[idx];
        if (p.connected)
            continue;
        const char16_t* text = TextGetString(0);
        swprintf(ControllerMessage, text ? text : u"", idx + 1, PadGetButtonFontIndex(PAD_A, 0));
        GameErrorMenuCreate(TextGetString(1), ControllerMessage);
        GameErrorMenuActivate(0.0f);
        PauseMenuWasActive = PauseMenuIsPaused();
        if (!PauseMenuWasActive)
            PauseAudio();
        PlatformPauseTime();
        pPadConnectionNeeded = &p;
        // Drops an A press left over from before the removal, which could otherwise count as the
        // dismissing release.
        p.previous[PAD_A] = 0;
    }
}
