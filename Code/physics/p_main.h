// Ball-and-pin physics: state, racking, results, recording, shot start, roll and pin phases.
//
// Units: 1 length unit = 4 inches; one sample = 1/120 s. x runs across the lane from its left
// edge (0) to its right edge (10.4), y points down (lane surface y = 0), z runs from the foul
// line towards the pins (head pin at z = 180). All arithmetic is 32-bit float in a fixed order.
#pragma once

#include "types.h"

struct Vector_t {
    float x, y, z;
};

// The ball's and the pins' vectors each start a 16-byte slot whose last 4 bytes nothing else
// uses (the structs' other fields come first), so the physics reads and writes them whole
// (physvec::LoadSlot / StoreSlot).
#define PHYS_SLOT alignas(16)

struct BallState {
    int sliding;                         // 1 while the ball skids
    int present;                         // 1 while the ball takes part in the simulation
    PHYS_SLOT Vector_t position;         // centre; y = -1.06875 while rolling on the lane
    PHYS_SLOT Vector_t velocity;         // units per step
    PHYS_SLOT Vector_t spinVelocity;     // surface velocity of the spin at the contact point (y = 0)
    PHYS_SLOT Vector_t angularVelocity;  // radians per step; y is never used
    PHYS_SLOT Vector_t up;               // orientation, starts (0, -1, 0)
    PHYS_SLOT Vector_t forward;          // orientation perpendicular to up, starts (1, 0, 0)
};

enum PinStatus {
    PIN_ABSENT = 0,    // not in the rack, or gone into the pit
    PIN_STANDING = 1,  // upright at rest, not integrated
    PIN_WOBBLING = 2,  // rocking on its base
    PIN_FREE = 3,      // loose
};

struct PinState {
    int state;                    // PinStatus
    PHYS_SLOT Vector_t position;  // centre of mass
    PHYS_SLOT Vector_t axis;      // unit vector base -> top; (0, -1, 0) when upright
    PHYS_SLOT Vector_t forward;   // decal direction, perpendicular to axis
    PHYS_SLOT Vector_t velocity;
    PHYS_SLOT Vector_t angularVelocity;
    PHYS_SLOT Vector_t bottomPoint;  // position - 0.9375 axis
    PHYS_SLOT Vector_t topPoint;     // position + 1.8125 axis
    PHYS_SLOT Vector_t neckPoint;    // position + axis
};

// Set of pin slots: slot i (0..13) is bit 14 - i; in recorded frames bit 0 is the ball.
typedef u16 PinMask;
enum : u16 {
    PINMASK_TENPINS = 0x7fe0,
    PINMASK_ALLSLOTS = 0x7ffe,
    PINMASK_BALL = 0x0001,
};
inline constexpr PinMask PinSlotBit(int slot) { return (PinMask)(1u << (14 - slot)); }

enum { NUM_PIN_SLOTS = 14 };

// Per-slot pin positions (x, centre height y, z) in physics units, slot order.
struct PinPositionTable {
    Vector_t pin[NUM_PIN_SLOTS];
};

// The pose of one object in one recorded frame.
struct RefFrame_t {
    Vector_t position;
    Vector_t up;  // ball: up; pin: axis
    Vector_t forward;
};

enum { MAX_PHYS_FRAMES = 2400, MAX_PHYS_RECORDS = 4800 };

// A stored copy of a shot's recording (same layout as the recording globals below).
struct PhysRecording {
    u16 pinsMask[MAX_PHYS_FRAMES];
    u16 dataIndex[MAX_PHYS_FRAMES];
    RefFrame_t orientFrame[MAX_PHYS_RECORDS];
    int numFrames;
};

// The physical values of the ball a shot rolls (the ball catalogue holds one per ball).
struct BallPhysicsInfo {
    float mu;        // dry-lane friction
    float RG;        // radius of gyration, units
    u16 oilAbsorb;   // oil held before it is given back to the lane
    u16 trackFlare;  // oil lost per sliding step, x 30
    s32 absorbRate;  // pick-up: cell / 2^(10 - absorbRate)
    float weight;    // pounds
};

// The kind of shot: friction model and whether the oil is worn.
enum ThrowType : int {
    THROW_HUMAN = 0,             // oil grid friction, no wear (also the aim-line preview)
    THROW_CPU_DISPERSION = 1,    // fixed lane, wears the oil
    THROW_CPU = 2,               // fixed lane, no wear
    THROW_HUMAN_DISPERSION = 3,  // oil grid friction, wears the oil
};

struct OilGrid;

// --- state --------------------------------------------------------------------------------
extern BallState Ball;
extern PinState Pins[NUM_PIN_SLOTS];
extern int PinsToRender[NUM_PIN_SLOTS];
extern int PhysicsDone;

// Alley parameters (SetAlleyPhysicsParameters).
extern float PhysicsChannelWidth;
extern float PhysicsCenteringSpeed;
extern float PhysicsGutterDepth;
extern float PhysicsBackWallDistance;
extern float PhysicsWallLeft;
extern float PhysicsWallRight;

// The shot's ball parameters (StartPhysics).
extern float BallMu;
extern float BallRG;
extern float BallR2OverRG2;
extern u16 BallOilAbsorb;
extern u16 BallTrackFlare;
extern int BallAbsorbRate;
extern float PhysicsBallWeight;
extern OilGrid* Oil;
extern ThrowType whichthrow;

// The recording.
extern u16 PhysPinsMask[MAX_PHYS_FRAMES];
extern u16 PhysDataIndex[MAX_PHYS_FRAMES];
extern RefFrame_t PhysOrientFrame[MAX_PHYS_RECORDS];
extern int NumPhysFrames;
extern u16 OutputFramesUsed;
extern u16 OutputFramesUsedSave;
extern int PinsToOutput;  // PinMask << 16 of the pins recorded in the next frame
extern int SamplesTilFrame;

// Event frames (0 = has not happened).
extern int FramePinStartWobble[NUM_PIN_SLOTS];
extern int FramePinActivates[NUM_PIN_SLOTS];
extern int FrameBallHitGutter;
extern int FrameBallPastEnd;
extern int FrameBallHitsBackWall;

// --- physical constants -------------------------------------------------------------------
inline constexpr float PHYS_GRAVITY = 0.0067013889f;  // units per sample^2
inline constexpr float PHYS_BALL_RADIUS = 1.06875f;
inline constexpr float PHYS_LANE_WIDTH = 10.4f;
inline constexpr float PHYS_DECK_END = 189.046875f;
inline constexpr float PHYS_CONTACT_EPS = 2.3841858e-07f;  // 2^-22

// --- racking and results ------------------------------------------------------------------
void SetupPins(short mask, int randomDecal, int fixedDecal, int variant);
void SetupPinsFromTable(short mask, int randomDecal, int variant, float* table);
void SetAlleyPhysicsParameters(float channelWidth, float centeringSpeed, float gutterDepth, float backWall);
short GetPhysicsResultMask();
int GetPhysicsResultCount();
void SetPhysicsResult(int down);

// --- vectors ------------------------------------------------------------------------------
void NormalizeVector(Vector_t* v);
void FastNormalizeVector(Vector_t* v);
float FastNorm(Vector_t* v);
void NormalizeOrientVectors();

// --- recording ----------------------------------------------------------------------------
void OutputFrame();
void OutputDummyBallRollFrames();
void InterpolateBallRollFrames();

// --- shot start and roll phase ------------------------------------------------------------
int StartPhysics(float x, float z, float vx, float vz, float sx, float sz, BallPhysicsInfo* ball, OilGrid* oil,
                 ThrowType type);
void InitialBallRoll();
// The sliding step of one roll step: wear and flare of the ball's oil; returns the friction.
float BallSlidingStep();
void DoBallSlip(float mu, float g);
void DoBallRotate();
void DoGutterBall(float g);

// --- pin phase ----------------------------------------------------------------------------
int RunPhysics();
void CalculateForces();
void EulerIntegration();
void CollisionDetection();
void DoBallPastEnd();
void ApplyPinImpulse(int pin, Vector_t* offset, Vector_t* impulse);
void ApplySpinImpulse(int pin, Vector_t* offset, Vector_t* impulse);
