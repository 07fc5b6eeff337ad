// Shared helpers for the physics tests.
#pragma once

#include <gtest/gtest.h>

#include "physics/oil.h"
#include "physics/p_collis.h"
#include "physics/p_main.h"
#include "physics/p_nrmtbl.h"

// A computer ball and two catalogue balls (the values the shots need).
inline BallPhysicsInfo CpuBall() { return {0.27f, 0.7f, 61, 245, -1, 16.0f}; }
inline BallPhysicsInfo PlasticBall() { return {0.36f, 0.6175f, 20, 0, 0, 10.0f}; }
inline BallPhysicsInfo UrethaneBall() { return {0.5f, 0.6175f, 20, 184, 1, 12.0f}; }

enum AlleyKind { ALLEY_INDOOR, ALLEY_LUNAR, ALLEY_CASTLE, ALLEY_PIRATE, ALLEY_TROPICAL };

inline void SetAlley(AlleyKind k)
{
    switch (k) {
    case ALLEY_INDOOR:
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
        break;
    case ALLEY_LUNAR:
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 25.0f);
        break;
    case ALLEY_CASTLE:
        SetAlleyPhysicsParameters(9.25f, 0.0f, 2.5f, 30.0f);
        break;
    case ALLEY_PIRATE:
        SetAlleyPhysicsParameters(72.0f, 0.0f, 3.5f, 30.0f);
        break;
    case ALLEY_TROPICAL:
        SetAlleyPhysicsParameters(200.0f, 0.0f, 60.0f, 200.0f);
        break;
    }
}

struct ShotResult {
    int startedPinPhase;
    int left;
    u16 mask;
};

// Racks `mask`, rolls one whole shot the way the shot sequence does, returns the outcome.
inline ShotResult RollShot(float x, float vx, float speed, float spin, BallPhysicsInfo ball, ThrowType type = THROW_CPU,
                           u16 mask = PINMASK_TENPINS, OilGrid* oil = nullptr)
{
    SetupPins((short)mask, 0, 0, 0);
    int more = StartPhysics(x, 0.0f, vx, speed, spin, 0.0f, &ball, oil ? oil : GetActiveOilPattern(), type);
    InterpolateBallRollFrames();
    if (more)
        while (RunPhysics()) {}
    return {more, GetPhysicsResultCount(), (u16)GetPhysicsResultMask()};
}

// A pin of the given state placed by hand (points kept consistent).
inline void PlacePin(int slot, int state, Vector_t pos, Vector_t axis = {0, -1, 0}, Vector_t vel = {0, 0, 0},
                     Vector_t angVel = {0, 0, 0})
{
    PinState& p = Pins[slot];
    p.position = pos;
    p.axis = axis;
    p.forward = axis.x == 0.0f && axis.z == 0.0f ? Vector_t{1, 0, 0} : Vector_t{0, 1, 0};
    p.state = state;
    p.velocity = vel;
    p.angularVelocity = angVel;
    p.bottomPoint = {pos.x - 0.9375f * axis.x, pos.y - 0.9375f * axis.y, pos.z - 0.9375f * axis.z};
    p.topPoint = {pos.x + 1.8125f * axis.x, pos.y + 1.8125f * axis.y, pos.z + 1.8125f * axis.z};
    p.neckPoint = {pos.x + axis.x, pos.y + axis.y, pos.z + axis.z};
}

// Racks nothing (every slot absent, no ball), ready for pins placed by hand.
inline void ClearRack()
{
    SetupPins(0, 0, 0, 0);
    Ball.present = 0;
    NumPhysFrames = 7;
}

// Index of the record of the ball in frame f (the ball is the last object of a frame).
inline const RefFrame_t& BallRecord(int f)
{
    int n = __builtin_popcount(PhysPinsMask[f]);
    return PhysOrientFrame[PhysDataIndex[f] + n - 1];
}
