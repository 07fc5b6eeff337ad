// The controller layer: per-controller button and stick cells with their previous values,
// consuming queries, auto-repeat, button glyphs and the controller-removed check.
#pragma once
#include "pad/pad.h"
#include "types.h"

// A bit mask of controllers: 1, 2, 4, 8 = ports 1 to 4.
typedef int PadID;
enum { PADID_1 = 1, PADID_2 = 2, PADID_3 = 4, PADID_4 = 8, PADID_ALL = 15 };

// The cells of the per-controller table.
enum PadButtonID {
    PAD_ANYBUTTON = -2,
    PAD_NOBUTTON = -1,
    PAD_LEFT = 0,
    PAD_RIGHT = 1,
    PAD_DOWN = 2,
    PAD_UP = 3,
    PAD_Z = 4,
    PAD_R = 5,
    PAD_L = 6,
    PAD_A = 7,
    PAD_B = 8,
    PAD_X = 9,
    PAD_Y = 10,
    PAD_START = 11,
    PAD_STICKX = 12,
    PAD_STICKY = 13,  // up is negative
    PAD_CSTICKX = 14,
    PAD_CSTICKY = 15,  // up is negative
    PAD_NUMBUTTONS = 16,
};

// Conditions on a cell (c current, p previous).
enum PadButtonStateID {
    PADSTATE_UP = 0,         // c = 0
    PADSTATE_PRESSED = 1,    // c != 0, p = 0
    PADSTATE_HELD = 2,       // c != 0; the value is c
    PADSTATE_RELEASED = 3,   // c = 0, p != 0
    PADSTATE_POSITIVE = 4,   // c > 0
    PADSTATE_NEGATIVE = 5,   // c < 0
    PADSTATE_REPEAT = 6,     // as held
    PADSTATE_RISING = 7,     // c > p
    PADSTATE_FALLING = 8,    // c < p
    PADSTATE_CHANGED = 9,    // c != p
    PADSTATE_CROSSPOS = 10,  // c >= 64, p < 64
    PADSTATE_LEAVEPOS = 11,  // c < 64, p >= 64
    PADSTATE_CROSSNEG = 12,  // c <= -64, p > -64
    PADSTATE_LEAVENEG = 13,  // c > -64, p <= -64
};

struct LocalPad {
    s8 current[PAD_NUMBUTTONS];
    s8 previous[PAD_NUMBUTTONS];
    u8 repeatRate[PAD_NUMBUTTONS];
    int repeatCounter[PAD_NUMBUTTONS];
    u8 connected;
};

extern LocalPad LocalPads[PAD_MAX_CONTROLLERS];
extern PADStatus GCNPads[PAD_MAX_CONTROLLERS];
extern char16_t ControllerMessage[128];

void PadInit();
void PadCycle();
int PadStateQuery(PadID pad, int button, int state, int consume);
// The current-value cell of `button` on the last matching controller, or NULL.
s8* PadCheck(PadID pads, int button, int state, int consume);
void PadButtonRepeat(PadID pad, int button, u8 rate, u8 delay);
int PadGetButtonFontIndex(int button, int variant);
PadID PadGetDevice();
void PadSetConnectionChecking(int on);
void PadEnforceConnection();
