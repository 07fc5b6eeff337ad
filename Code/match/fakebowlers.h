// Background bowlers on the indoor side lanes: ten frames simulated with the real physics when
// the stage loads, stored in one shared block and replayed on the lanes, with their pinsetters
// and a snack-bar attendant.
#pragma once
#include "physics/p_main.h"
#include "rpworld.h"
#include "rtanim.h"

#define FAKE_LANES 13
#define FAKE_SHOTS 10
#define FAKE_LANE_PINS 10
// The shared block: the stored frames while a match runs, the archive reader's buffer outside.
#define FAKE_BLOCK_BYTES 3648760

extern const float LaneSeperation[FAKE_LANES];

struct _FAKEBOWLER {
    int state;
    RpClump* clump;
    RpAtomic* atomic;
    RpClump* ball;
    RpClump* reflectedBall;
    RpClump* housing;
    RpClump* sweep;
    RpAtomic* sweepAtomic;
    RwMatrix sweepHome;
    RpClump* reflectedSweep;
    RwMatrix reflectedSweepHome;
    RpClump* grab;
    RwMatrix grabHome;
    RpClump* reflectedGrab;
    RwMatrix reflectedGrabHome;
    RtAnimAnimation* animations[2];  // approach-and-turn, idle
    int shotBall;
    int shot;
    int nextBall;
    int nextShot;
    float heldBallX;
    float targetX;
    float idleTimer;
    float grabClock, sweepClock;
    float sweepTravel, grabTravel;
};

struct FakeShotBall {
    int aiType;
    int skill;
    int standing;
    int numFrames;
    int framePinCrash;
    int frameLastPinHit;
    short result;
    u16 pinsMask[MAX_PHYS_FRAMES];
    u16 dataIndex[MAX_PHYS_FRAMES];
    RefFrame_t poses[MAX_PHYS_RECORDS];
};
struct FakeShot {
    int strike;
    FakeShotBall ball[2];
};
static_assert(sizeof(FakeShot) * FAKE_SHOTS <= FAKE_BLOCK_BYTES, "ten stored frames fit the shared block");

extern _FAKEBOWLER FakeBowlers[FAKE_LANES];
extern int FakeBowlerStatus[FAKE_LANES];
extern float DisplayBallPathFrames[FAKE_LANES];
extern unsigned char* pBigEmptyBuffer;
// The stored frames (in the shared block; NULL without it).
FakeShot* FakeBowlerShots();

void FakeBowlersAllocate();
void InitializeFakeBowlers();
void DestroyFakeBowlers();
void HandleFakeBowlers();
void RenderFakeBowlers();
void RenderFakeBowlersReflected();
void SetLanePinFrame(int lane, int pin, RwFrame* frame);
void SetReflectedLanePinFrame(int lane, int pin, RwFrame* frame);
void GenerateFakeBowlersBallRoll();
void LoadFakeBowlers();
void FakeBowlerResetToIdle(int lane);
void HandleFakeAnimatedBall(_FAKEBOWLER* bowler, RpClump* ball);
int GetFakeBallPosition(int lane);
int RenderFakeBowlerLaneshot(int lane, RpClump* ball, RpClump* reflectedBall, int posePinsOnly);
int RenderFakeBowlerLaneshot2(int lane, RpClump* ball, RpClump* reflectedBall, int posePinsOnly);
void FakeBowlerPhysicsPosition(RpAtomic* atomic, int lane, RefFrame_t* pose, int mirror, int, RwFrame* frame);
void FakeBowlerPhysicsPositionClump(RpClump* clump, int lane, RefFrame_t* pose, int mirror, int, RwFrame* frame);
void SetFakeBowlerStatus(int lane, int status);
void PushFakePinsBack(int lane, int);
// Tests: the attendant and the dummy ball.
RpClump* FakeBowlerSnackBarGuy();
RpClump* FakeBowlerDummyBall();
// Tests: the largest number of attempts the last generation needed for a frame.
int FakeBowlerMostAttempts();
