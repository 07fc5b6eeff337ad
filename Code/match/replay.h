// Replay store and playback. For now: the stored-shot record and the split test.
#pragma once
#include "types.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "shot/ball.h"

enum { REPLAY_MAX_ENTRIES = 25, REPLAY_DESCRIPTION_LENGTH = 32 };

// One stored shot: the inputs a re-run needs. `ballOil` and `throwType` are the carried oil and
// the shot type of the first run, so a re-run repeats exactly the shot that was bowled.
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
};

// 1 when the standing pins are a split: the head pin down and the occupied lateral columns
// not one unbroken run. Slots 10..13 never count.
int IsSplit(int standingPins);
