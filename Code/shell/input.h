// Logical inputs: each InputID is a short list of (button, condition) checks on the
// controller layer; screens ask for inputs, never for buttons.
#pragma once
#include "GCN/pad.h"

enum InputID {
    IM_SCREENSHOT = 0,
    IM_STRIKECHEAT,
    IM_ANYINPUT,
    IM_STARTGAME,
    IM_PLAYAGAIN,
    IM_MENUBUTTONACTIVATE,
    IM_MENUSELECTIONUP,
    IM_MENUSELECTIONDOWN,
    IM_MENUSELECTIONLEFT,
    IM_MENUSELECTIONRIGHT,
    IM_MENUCANCEL,
    IM_NAMEENTERRIGHT,
    IM_NAMEENTERLEFT,
    IM_NAMEENTERCOMPLETE,
    IM_PINSETUPTOGGLE,
    IM_PAUSEGAME,
    IM_SPECIALEND,
    IM_AIMPOINTERTOBOWLER,
    IM_AIMPOINTERRIGHT,
    IM_AIMPOINTERLEFT,
    IM_CHANGEBALL,
    IM_SPININCREASE,
    IM_SPINDECREASE,
    IM_BOWLERTOAIMPOINTER,
    IM_BOWLERMOVERIGHT,
    IM_BOWLERMOVELEFT,
    IM_STARTMETER,
    IM_METERMARK,
    IM_BALLSELECTPREVIOUS,
    IM_BALLSELECTNEXT,
    IM_REPLAYEND,
    IM_REPLAYSLOWREVERSE,
    IM_REPLAYSLOWFORWARD,
    IM_REPLAYPREVIOUS,
    IM_REPLAYNEXT,
    IM_REPLAYRESET,
    IM_REPLAYFORWARD,
    IM_REPLAYREVERSE,
    IM_REPLAYANALOGFORWARD,
    IM_REPLAYANALOGREVERSE,
    IM_REPLAYCAMERAINCREASE,
    IM_REPLAYCAMERADECREASE,
    IM_SCROLLLEFT,
    IM_SCROLLRIGHT,
    IM_SCROLLUP,
    IM_SCROLLDOWN,
    IM_NUMINPUTS,
};

typedef s8* (*PadCheckFunc)(PadID pads, int button, int state, int consume);

struct InputMapEntry {
    PadCheckFunc check;
    int button;  // PadButtonID
    int state;   // PadButtonStateID
};

struct InputMap {
    int count;
    InputMapEntry entries[3];
};

// The records without an InputID.
extern const InputMap IM_NAMEENTERDELETE;
extern const InputMap IM_MEMORYCARDCONTINUE;
extern const InputMap IM_MEMORYCARDCANCEL;

// The any-controller mask of front-end input.
extern PadID CurrentPad;
// Frames during which every InputCheck answers NULL; counted down once per displayed frame.
extern int InputBlocked;

const InputMap* InputGetMap(int id);
// The matched controller's current-value cell (read an axis deflection through it), or NULL.
s8* InputCheck(PadID pads, int id, int consume);
void InputRepeat(u8 rate, u8 delay);
void InputBlock(u8 frames);
PadID InputLastDevice();
int InputLastButton();
int InputGetButtonFontIndex(int id, int variant);
