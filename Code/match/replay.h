// Replay store and playback: every shot of a bowler kept as the inputs of its simulation (25 per
// bowler, oldest first), the re-run that rebuilds its recording, the full replay with its
// video-recorder controls, the automatic pin-action replay after a ball, and the split test.
#pragma once
#include "types.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "shot/ball.h"

struct _MYBOWLER;

enum { REPLAY_MAX_ENTRIES = 25, REPLAY_DESCRIPTION_LENGTH = 32 };

// One stored shot: the inputs a re-run needs. `ballOil` and `throwType` are the carried oil and
// the shot type of the first run, and `decal` the racked pins' turns, so a re-run repeats exactly
// the shot that was bowled.
struct ReplayEntry {
    BallPhysicsInfo* physics;  // not owned
    BallEnum ball;
    int standingPins;  // PinMask in the low 16 bits
    float x;
    float vx;
    float speed;
    float spin;
    OilGrid oil;
    PinPositionTable* pins;  // NULL = standard rack; not owned
    char16_t description[REPLAY_DESCRIPTION_LENGTH];
    u16 ballOil;
    ThrowType throwType;
    Vector_t decal[NUM_PIN_SLOTS];
};

// The video-recorder controls' activation slots (VCRControlActivateTime).
enum ReplayControlSlot {
    VCR_END = 0,
    VCR_RESET = 1,
    VCR_REVERSE = 2,
    VCR_SLOWREVERSE = 3,
    VCR_SLOWFORWARD = 4,
    VCR_FORWARD = 5,
    VCR_CAMERADECREASE = 6,
    VCR_CAMERAINCREASE = 7,
    VCR_PREVIOUS = 8,
    VCR_NEXT = 9,
    VCR_NUM_CONTROLS = 10,
};

// Drawn once a frame by every stage's world view while set; NULL = none.
extern void (*RenderCallback)(_MYBOWLER* bowler);
// The totalTime at which each control was last used (the overlay lights its button).
extern float VCRControlActivateTime[VCR_NUM_CONTROLS];

// The shot type a bowler's shot is simulated with: computers 1 (oil dispersion on) or 2, humans
// 3 (on) or 0. The same choice the shot sequence makes.
ThrowType ReplayThrowType(const _MYBOWLER* bowler);

// Appends a shot (called at the release, before it is simulated). The 26th drops the oldest. A
// NULL description stores "Missing Text"; a longer one is cut to 31 units. The lane's oil grid
// and the carried oil are copied, the shot type chosen as above.
void ReplayStore(_MYBOWLER* bowler, float x, float vx, float speed, float spin, BallPhysicsInfo* physics, BallEnum ball,
                 int standingPins, float* pins, const char16_t* description);
// Re-runs stored shot `index`: racks its pins and simulates it to the end, leaving the physics,
// the recording and the pin-sound frames as its first run left them; the live carried oil and
// the lane's grid are untouched. Returns 0 (nothing done) for an index outside the entries.
int ReplayRestore(_MYBOWLER* bowler, int index);
// 1 when the bowler has a stored shot.
int ReplayIsReplayValid(_MYBOWLER* bowler);
// Racks the playback: every mirror flag on, the pins of recording frame 0 shown and posed.
void ReplaySetupPins();
// The full replay from entry `index`, paused on frame 1, until the end control. Not started
// without an entry at `index`. Afterwards the recording holds the last shot shown.
void ReplayShowFull(_MYBOWLER* bowler, int index);
// Decides on and shows the pin-action replay of the bowler's latest shot (after each ball).
void ReplayShowPinAction(_MYBOWLER* bowler);
// 1 when a shot with this result (the standing pins) and span (last pin hit - crash frame) is
// shown again: a split left by a first ball, a split cleared, a late last pin on a strike, every
// standing pin wobbled. Never in practice, never for a computer outside the demo.
int ReplayPinActionWanted(const _MYBOWLER* bowler, int result, int span);

float ReplayGetFrame();
float ReplayGetFrameDelta();
// The entry the full replay shows.
int ReplayGetCurrentIndex();
// The result mask of the shot the automatic replay evaluated last (shared by all bowlers).
int ReplayGetPriorPinMask();
void ReplaySetPriorPinMask(int mask);

// 1 when the standing pins are a split: the head pin down and the occupied lateral columns
// not one unbroken run. Slots 10..13 never count.
int IsSplit(int standingPins);

// The loops and the control step (the full replay and the pin-action replay call them).
void ReplayMainLoop(_MYBOWLER* bowler);
// One frame of the controls: the new frame, 0.0 when the replay ends.
float ReplayControl(_MYBOWLER* bowler, float frame);
void ReplayShortMainLoop(_MYBOWLER* bowler);
// The first and last frame of the pin-action replay of the current recording.
float ReplayShortStartFrame();
int ReplayShortEndFrame();
