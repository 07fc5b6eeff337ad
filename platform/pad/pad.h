// Stand-in for the console controller library: four ports of raw controller status.
// Sources, in order of precedence: a scripted input file (--input; live devices are then
// ignored), else the keyboard together with the first SDL game controller on port 0 and
// further game controllers on ports 1-3 (in order of connection).
#pragma once
#include "types.h"

#define PAD_MAX_CONTROLLERS 4

// Bits of PADStatus::button.
#define PAD_BUTTON_LEFT 0x0001
#define PAD_BUTTON_RIGHT 0x0002
#define PAD_BUTTON_DOWN 0x0004
#define PAD_BUTTON_UP 0x0008
#define PAD_TRIGGER_Z 0x0010
#define PAD_TRIGGER_R 0x0020
#define PAD_TRIGGER_L 0x0040
#define PAD_BUTTON_A 0x0100
#define PAD_BUTTON_B 0x0200
#define PAD_BUTTON_X 0x0400
#define PAD_BUTTON_Y 0x0800
#define PAD_BUTTON_START 0x1000

// PADStatus::err.
#define PAD_ERR_NONE 0
#define PAD_ERR_NO_CONTROLLER -1
#define PAD_ERR_NOT_READY -2
#define PAD_ERR_TRANSFER -3

// PADReset port bits: 0x80000000 >> port.
#define PAD_CHAN0_BIT 0x80000000u
#define PAD_CHAN1_BIT 0x40000000u
#define PAD_CHAN2_BIT 0x20000000u
#define PAD_CHAN3_BIT 0x10000000u

// Stick axes: x positive right, y positive up (as the hardware reports them).
struct PADStatus {
    u16 button;
    s8 stickX;
    s8 stickY;
    s8 substickX;
    s8 substickY;
    u8 triggerLeft;
    u8 triggerRight;
    u8 analogA;
    u8 analogB;
    s8 err;
};

BOOL PADInit();
// Fills four records; returns the mask of ports (PAD_CHANn_BIT) that answered.
u32 PADRead(PADStatus* status);
// Dead zone and scaling: a stick at rest reads exactly 0, full deflection +-127; triggers at
// rest read 0, fully pressed 255.
void PADClamp(PADStatus* status);
// Re-arms the ports of the mask; TRUE when the reset is accepted.
BOOL PADReset(u32 mask);

// Host extensions.
// Dead-zone mapping of one raw axis value (what PADClamp does to each stick axis).
s8 PADClampAxis(int raw);
// Releases the devices and the script (tests; shutdown).
void PADShutdown();
// Loads a scripted input from text (the --input format); FALSE with a message on a bad line.
// Replaces the live devices until PADShutdown.
BOOL PADLoadScript(const char* text, const char* name);
// Number of live game controllers that hold a port.
int PADHostControllerCount();
