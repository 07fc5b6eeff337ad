/*
 * Simulates one bowling shot and records it as frames for playback. Racking fills Pins and writes
 * frame 0; StartPhysics then launches the ball and runs the whole roll in four-sample steps, and
 * RunPhysics advances one sample per call until it returns 0. Both phases share Ball, Pins and the
 * recording arrays, and PhysicsDone ends them when a buffer fills or the shot is over. Racking has
 * to come before StartPhysics, which rewinds the recording to just after frame 0.
 * InterpolateBallRollFrames later fills in the placeholder frames of the roll.
 */
#include "physics/p_main.h"

#include <bit>
#include <cmath>

#include "physics/oil.h"
#include "physics/p_collis.h"
#include "physics/p_vec.h"
#include "shell/random.h"

// --- state --------------------------------------------------------------------------------

// The orientation vectors start as unit vectors so that racking before the first shot (which
// normalises them) and a first rack without decal draws never meet a zero vector.
BallState Ball = {
    0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0},
};

static constexpr PinState kRestPin = {
    PIN_ABSENT, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
};
PinState Pins[NUM_PIN_SLOTS] = {kRestPin, kRestPin, kRestPin, kRestPin, kRestPin, kRestPin, kRestPin,
                                kRestPin, kRestPin, kRestPin, kRestPin, kRestPin, kRestPin, kRestPin};
int PinsToRender[NUM_PIN_SLOTS];
int PhysicsDone;

// Defaults are the indoor alleys' values, so a shot before any stage load has sane bounds.
float PhysicsChannelWidth = 2.3125f;
// Distance per sample, not per second: a setting of 1 gives 1 / 120 * 0.25 = 0.0020833.
float PhysicsCenteringSpeed = 0.0020833334f;
float PhysicsGutterDepth = 0.875f;
float PhysicsBackWallDistance = 196.546875f;
float PhysicsWallLeft = -2.3125f;
float PhysicsWallRight = 12.7125f;

float BallMu;
float BallRG;
// Square of ball radius over BallRG. DoBallSlip multiplies a change of linear velocity by it to
// get the matching change of spin velocity.
float BallR2OverRG2;
u16 BallOilAbsorb;
u16 BallTrackFlare;
int BallAbsorbRate;
float PhysicsBallWeight;
OilGrid* Oil;
ThrowType whichthrow;

// A frame is read through three arrays: the mask tells which objects it holds, PhysDataIndex gives
// its first record, and the records follow in slot order with the ball last.
u16 PhysPinsMask[MAX_PHYS_FRAMES];
u16 PhysDataIndex[MAX_PHYS_FRAMES];
RefFrame_t PhysOrientFrame[MAX_PHYS_RECORDS];
int NumPhysFrames;
u16 OutputFramesUsed;
// Records used by the rack's frame 0. A new shot rewinds to here, so it overwrites the previous
// shot but keeps the rack.
u16 OutputFramesUsedSave;
// Slot bits sit in the upper half, so a shift right by 16 gives the frame mask. The roll phase
// clears it, which leaves the ball alone in those frames.
int PinsToOutput;
int SamplesTilFrame;

int FramePinStartWobble[NUM_PIN_SLOTS];
int FramePinActivates[NUM_PIN_SLOTS];
// These three hold frame numbers that double as flags, with 0 for "not yet". That works because
// frame 0 belongs to the rack, so no shot event can carry that number.
int FrameBallHitGutter;
int FrameBallPastEnd;
int FrameBallHitsBackWall;

// Frames written when the last roll phase ended (1 after racking: frame 0 only).
static int RollPhaseFrames = 1;

// Roll-phase gravity: four times the per-sample value, per four-sample step.
static const float kRollGravity = 0.026805556f;
static const float kOilZ = 176.0f;          // the oil grid's far end
static const float kRollEndZ = 178.34375f;  // about to reach a pin on the head pin's spot
static const float kPitDrop = 12.5f;

using namespace physvec;

// `second` made unit length and perpendicular to the unit vector `first`.
static inline Lanes Perpendicular(Lanes first, Lanes second)
{
    // Takes away the part of `second` that lies along `first`. For first (0, -1, 0) and second (1,
    // -1, 0), d is 1 and (1, 0, 0) remains. The two must not be parallel, or nothing is left to
    // normalise.
    const float d = DotLanes(first, second);
    return NormalizeLanes(second - Splat(d) * first);
}

// Normalises `first`, then makes `second` unit length and perpendicular to it (slots).
static inline void Orthonormalise(Vector_t* first, Vector_t* second)
{
    // `first` has to be unit length before Perpendicular uses it, since the projection there does
    // not divide by its length.
    const Lanes f = NormalizeLanes(LoadSlot(*first));
    StoreSlot(first, f);
    StoreSlot(second, Perpendicular(f, LoadSlot(*second)));
}

static inline bool PinMoving(int state) { return state == PIN_WOBBLING || state == PIN_FREE; }

// Sets of pin slots, bit i for slot i (not the recording's bit order).
typedef unsigned SlotSet;

// A snapshot of the pin states, handed down the call chain to save rescanning. It goes stale once
// a state changes, which is why CollisionDetection returns a new one.
struct PinSets {
    SlotSet moving;  // wobbling or free: integrated and re-normalised
    SlotSet racked;  // not absent
};

// Bits 0, 2, 4, ... of x moved to bits 0, 1, 2, ...
static inline SlotSet EvenBits(unsigned x)
{
    // Each step closes the gaps between groups of bits. With bits 0 and 4 set, 0x11 stays 0x11
    // after the first step, becomes 0x05 after the second and remains so: bits 0 and 2.
    x &= 0x55555555u;
    x = (x | x >> 1) & 0x33333333u;
    x = (x | x >> 2) & 0x0f0f0f0fu;
    x = (x | x >> 4) & 0x00ff00ffu;
    x = (x | x >> 8) & 0x0000ffffu;
    return x;
}

static inline PinSets CurrentPinSets()
{
    // The states packed two bits a slot: wobbling and free have the high bit, all but absent
    // either bit. A value outside the four states (never stored) takes the slot-by-slot way.
    unsigned packed = 0, all = 0;
#pragma GCC unroll 14
    // Fourteen slots at two bits each take 28 bits, so they fit one word. With slot 0 standing (1)
    // and slot 1 wobbling (2), packed is binary 1001, which yields moving 10 and racked 11.
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        const unsigned state = (unsigned)Pins[i].state;
        packed |= state << (2 * i);
        all |= state;
    }
    // An OR is never smaller than any of its operands, so one out-of-range state, negative ones
    // included, is enough to fail this test.
    if (all <= PIN_FREE)
        return {EvenBits(packed >> 1), EvenBits(packed | packed >> 1)};
    PinSets s = {0, 0};
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        const int state = Pins[i].state;
        s.moving |= (SlotSet)PinMoving(state) << i;
        s.racked |= (SlotSet)(state != PIN_ABSENT) << i;
    }
    return s;
}

// The lowest slot of a non-empty set.
static inline int FirstSlot(SlotSet s) { return std::countr_zero(s); }

static inline int CountSlots(SlotSet s)
{
    // Adds up bits in pairs, then in fours, then in bytes. The masks cover 16 bits only, so the
    // set must hold slot bits and nothing above them. Binary 0111 becomes 0110 (pairs of 1 and 2),
    // then 3.
    s = s - ((s >> 1) & 0x5555u);
    s = (s & 0x3333u) + ((s >> 2) & 0x3333u);
    s = (s + (s >> 4)) & 0x0f0fu;
    return (int)((s + (s >> 8)) & 0x1fu);
}

// The slots recorded in the next frame (slot i is bit 30 - i of PinsToOutput).
static inline SlotSet RecordedSlots()
{
    // Slot 13 is the lowest slot bit, at 17, so the field comes out in reverse slot order. The
    // loop turns it round, which lets OutputFrame walk the slots upwards from 0.
    const unsigned bits = ((unsigned)PinsToOutput >> 17) & 0x3fffu;  // bit k: slot 13 - k
    SlotSet s = 0;
    for (unsigned b = bits; b != 0; b &= b - 1)
        s |= 1u << (13 - std::countr_zero(b));
    return s;
}

static void OutputFrame(const PinSets& sets);

// --- racking and results ------------------------------------------------------------------

static const int kRackColumn[NUM_PIN_SLOTS] = {0, -1, 1, -2, 0, 2, -3, -1, 1, 3, 0, 0, 0, 0};
// Slots 10 to 13 have no place in the triangle: their zeros give the head pin's spot, so a layout
// that uses them needs a position table to set them apart.
static const int kRackRow[NUM_PIN_SLOTS] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0};

// The decal direction each slot was last racked with. A rack without decal draws puts the
// pins back to it: a pin's own `forward` has turned with the pin during the shot.
static Vector_t RackDecal[NUM_PIN_SLOTS] = {
    {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0},
    {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0},
};

// Picks a point on the edge of a square and normalises it. One coordinate is 1 or -1 in every
// branch, so the vector cannot be zero. Variant 1 keeps x negative: a draw of 25 with `side` set
// gives (-1, 0, -0.75) before normalising.
static void DrawDecal(PinState* p, int variant)
{
    Vector_t f;
    f.y = 0.0f;
    if (variant == 1) {
        f.x = -1.0f;
        int side = RandNum(2);
        int d = RandNum(100);
        if (side != 0)
            f.z = (float)d / 100.0f - 1.0f;
        else
            f.z = 1.0f - (float)d / 100.0f;
    } else if (RandNum(2) != 0) {
        f.x = 1.0f - (float)RandNum(16) * 0.125f;
        f.z = RandNum(2) != 0 ? 1.0f : -1.0f;
    } else {
        f.x = RandNum(2) != 0 ? 1.0f : -1.0f;
        f.z = 1.0f - (float)RandNum(16) * 0.125f;
    }
    NormalizeVector(&f);
    p->forward = f;
}

// Shared body of both setup calls. It resets the recording, places the pins named in the mask and
// writes frame 0 with pins only. Slots outside the mask become absent but keep their old position
// and vectors.
static void RackPins(short mask, int randomDecal, int fixedDecal, int variant, const float* table)
{
    // Only the fourteen slot bits are meaningful; bit 0 would read as the ball in frame 0.
    int m = (u16)mask & PINMASK_ALLSLOTS;
    PhysicsDone = 0;
    // Set before the OutputFrame call below, which takes the pins to record from it.
    PinsToOutput = m << 16;
    NumPhysFrames = 0;
    OutputFramesUsed = 0;
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        PinState* p = &Pins[i];
        if (m & PinSlotBit(i)) {
            p->state = PIN_STANDING;
            p->axis = {0.0f, -1.0f, 0.0f};
            PinsToRender[i] = 1;
            if (randomDecal != 0) {
                DrawDecal(p, variant);
                // The draw above is made even when its result is replaced here, so a fixed decal
                // uses up as many random numbers as a random one.
                if (fixedDecal == 1)
                    p->forward = {1.0f, 0.0f, 0.0f};
                RackDecal[i] = p->forward;
            } else {
                p->forward = RackDecal[i];
            }
            p->velocity = {0.0f, 0.0f, 0.0f};
            p->angularVelocity = {0.0f, 0.0f, 0.0f};
            if (table) {
                p->position = {table[3 * i], table[3 * i + 1], table[3 * i + 2]};
            } else {
                // Columns are 1.5 apart and rows 2.598075, about 1.5 times the square root of 3,
                // so neighbouring pins stand 3 apart. Slot 6 (column -3, row 3) lands at x = 0.8,
                // z = 187.794.
                p->position.x = (5.2f + 1.5f * (float)kRackColumn[i]) + 0.1f;
                p->position.y = -1.5f;
                p->position.z = 180.0f + 2.598075f * (float)kRackRow[i];
            }
            // y grows downwards, so the top point has the most negative value. The points are set
            // here because integration refreshes them only for moving pins.
            p->bottomPoint = {p->position.x, -0.5625f, p->position.z};
            p->topPoint = {p->position.x, -3.3125f, p->position.z};
            p->neckPoint = {p->position.x, -2.5f, p->position.z};
        } else {
            p->state = PIN_ABSENT;
            PinsToRender[i] = 0;
        }
        FramePinStartWobble[i] = 0;
        FramePinActivates[i] = 0;
    }
    // Cleared before frame 0 is written, so that a ball left over from the last shot is not
    // recorded with the rack.
    Ball.present = 0;
    OutputFrame();
    OutputFramesUsedSave = OutputFramesUsed;
    RollPhaseFrames = 1;
    NormalizeOrientVectors();
}

void SetupPins(short mask, int randomDecal, int fixedDecal, int variant)
{
    RackPins(mask, randomDecal, fixedDecal, variant, nullptr);
}

// `table` holds x, y, z per slot, indexed by slot number and not by order in the mask: slot 4
// reads entries 12 to 14. Entries of unmasked slots are not read.
void SetupPinsFromTable(short mask, int randomDecal, int variant, float* table)
{
    RackPins(mask, randomDecal, 0, variant, table);
}

// Lengths are scaled by a quarter, so a channel width of 9.25 becomes 2.3125. Both side walls
// derive from that width and have to change along with it.
void SetAlleyPhysicsParameters(float channelWidth, float centeringSpeed, float gutterDepth, float backWall)
{
    PhysicsChannelWidth = channelWidth * 0.25f;
    PhysicsCenteringSpeed = (centeringSpeed / 120.0f) * 0.25f;
    PhysicsGutterDepth = gutterDepth * 0.25f;
    PhysicsBackWallDistance = PHYS_DECK_END + backWall * 0.25f;
    PhysicsWallRight = PHYS_LANE_WIDTH + channelWidth * 0.25f;
    PhysicsWallLeft = -(channelWidth * 0.25f);
}

static inline bool PinStillStanding(int state) { return state == PIN_STANDING || state == PIN_WOBBLING; }

// A wobbling pin counts as standing, so the answer is final only once the simulation has ended.
// The bits are in the order that SetupPins takes.
short GetPhysicsResultMask()
{
    int mask = 0;
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        if (PinStillStanding(Pins[i].state))
            mask |= PinSlotBit(i);
    return (short)mask;
}

// Counts the pins still up, not those knocked down, by the same test as the mask.
int GetPhysicsResultCount()
{
    int n = 0;
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        if (PinStillStanding(Pins[i].state))
            n++;
    return n;
}

// Overrides all fourteen slots, including those that were never racked: the count then reads 0 for
// a nonzero `down` and 14 for zero. Positions and velocities stay as they were.
void SetPhysicsResult(int down)
{
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        Pins[i].state = down != 0 ? PIN_FREE : PIN_STANDING;
}

// --- vectors ------------------------------------------------------------------------------

void NormalizeVector(Vector_t* v) { Normalize(v); }

void FastNormalizeVector(Vector_t* v) { NormalizeVector(v); }

// Estimates the length without a square root, from the largest component and the sum of the other
// two. For (3, 0, 4) it gives 0.9264 * 4 + 0.3872 * 3 = 4.87 against a true 5.
float FastNorm(Vector_t* v)
{
    float a = std::fabs(v->x), b = std::fabs(v->y), c = std::fabs(v->z);
    if (b > a) {
        float t = a;
        a = b;
        b = t;
    }
    if (c > a) {
        float t = a;
        a = c;
        c = t;
    }
    return 0.9264f * a + 0.3872f * (b + c);
}

// Integration adds a cross product to these vectors, which stretches them and lets them drift from
// square. Only the ball and moving pins turn, so the rest can be skipped.
static void NormalizeOrientVectors(SlotSet moving)
{
    // An absent ball is neither simulated nor recorded, and a shot start resets its vectors.
    if (Ball.present)
        Orthonormalise(&Ball.up, &Ball.forward);
    for (SlotSet m = moving; m != 0; m &= m - 1)
        Orthonormalise(&Pins[FirstSlot(m)].axis, &Pins[FirstSlot(m)].forward);
}

void NormalizeOrientVectors() { NormalizeOrientVectors(CurrentPinSets().moving); }

// --- recording ----------------------------------------------------------------------------

void OutputFrame() { OutputFrame(CurrentPinSets()); }

// `sets` are the pins' current sets.
static void OutputFrame(const PinSets& sets)
{
    NormalizeOrientVectors(sets.moving);
    int f = NumPhysFrames;
    if (f >= MAX_PHYS_FRAMES) {
        PhysicsDone = 1;
        return;
    }
    // Stored before any record is written, so it points at the frame's first one.
    PhysDataIndex[f] = OutputFramesUsed;
    PhysPinsMask[f] = (u16)(PinsToOutput >> 16);
    const SlotSet recorded = RecordedSlots();
    for (SlotSet m = recorded; m != 0 && OutputFramesUsed < MAX_PHYS_RECORDS; m &= m - 1) {
        const PinState& p = Pins[FirstSlot(m)];
        RefFrame_t* r = &PhysOrientFrame[OutputFramesUsed++];
        r->position = p.position;
        r->up = p.axis;
        r->forward = p.forward;
    }
    // n: the objects still present, the most the next frame can hold.
    const SlotSet gone = ~sets.racked & ~recorded & ((1u << NUM_PIN_SLOTS) - 1);
    // With the ball and ten racked pins, and slots 10 to 13 neither racked nor recorded, this is
    // 15 - 4 = 11. The shot stops below once that many records might no longer fit.
    int n = (Ball.present ? 15 : 14) - CountSlots(gone);
    if (Ball.present && OutputFramesUsed < MAX_PHYS_RECORDS) {
        PhysPinsMask[f] |= PINMASK_BALL;
        RefFrame_t* r = &PhysOrientFrame[OutputFramesUsed++];
        r->position = Ball.position;
        r->up = Ball.up;
        r->forward = Ball.forward;
    }
    NumPhysFrames = f + 1;
    if (NumPhysFrames >= MAX_PHYS_FRAMES || OutputFramesUsed + n >= MAX_PHYS_RECORDS)
        PhysicsDone = 1;
}

// Writes three copies of the latest record as ball-only frames, keeping the roll at one frame per
// sample. The latest record has to be the ball's, which holds in the roll because OutputFrame
// writes the ball last.
void OutputDummyBallRollFrames()
{
    for (int k = 0; k < 3; k++) {
        int f = NumPhysFrames;
        if (f >= MAX_PHYS_FRAMES || OutputFramesUsed == 0 || OutputFramesUsed >= MAX_PHYS_RECORDS)
            return;
        PhysPinsMask[f] = PINMASK_BALL;
        PhysDataIndex[f] = OutputFramesUsed;
        PhysOrientFrame[OutputFramesUsed] = PhysOrientFrame[OutputFramesUsed - 1];
        OutputFramesUsed++;
        NumPhysFrames++;
    }
}

// Directions are summed and normalised, which gives the one halfway between them. Two opposite
// directions would sum to zero, so the two frames must not be half a turn apart.
static void Midpoint(RefFrame_t* out, const RefFrame_t& a, const RefFrame_t& b)
{
    out->position.x = (a.position.x + b.position.x) * 0.5f;
    out->position.y = (a.position.y + b.position.y) * 0.5f;
    out->position.z = (a.position.z + b.position.z) * 0.5f;
    out->up = {a.up.x + b.up.x, a.up.y + b.up.y, a.up.z + b.up.z};
    NormalizeVector(&out->up);
    out->forward = {a.forward.x + b.forward.x, a.forward.y + b.forward.y, a.forward.z + b.forward.z};
    NormalizeVector(&out->forward);
}

void InterpolateBallRollFrames()
{
    // Only the roll phase's placeholders are rewritten, never frames of the pin phase.
    const int end = NumPhysFrames < RollPhaseFrames ? NumPhysFrames : RollPhaseFrames;
    // Simulated frames are 1, 5, 9 and so on. Two roll steps make end = 10, so k = 1 fills frames
    // 2 to 4 and k = 5 fills 6 to 8. The keyframes are only read, so a second run gives the same
    // result.
    for (int k = 1; k + 4 < end; k += 4) {
        const RefFrame_t& a = PhysOrientFrame[PhysDataIndex[k]];
        const RefFrame_t& b = PhysOrientFrame[PhysDataIndex[k + 4]];
        RefFrame_t* m1 = &PhysOrientFrame[PhysDataIndex[k + 1]];
        RefFrame_t* m2 = &PhysOrientFrame[PhysDataIndex[k + 2]];
        RefFrame_t* m3 = &PhysOrientFrame[PhysDataIndex[k + 3]];
        // The middle frame comes first, because the quarter and three-quarter frames are built
        // from it.
        Midpoint(m2, a, b);
        Midpoint(m1, a, *m2);
        Midpoint(m3, *m2, b);
    }
}

// --- shot start and roll phase ------------------------------------------------------------

int StartPhysics(float x, float z, float vx, float vz, float sx, float sz, BallPhysicsInfo* ball, OilGrid* oil,
                 ThrowType type)
{
    // A new shot restarts the recording after the rack's frame 0.
    PhysicsDone = 0;
    RollPhaseFrames = 1;
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // RG is a divisor further down.
    if (!ball || !oil || !(ball->RG > 0.0f)) {
        PhysicsDone = 1;
        return 0;
    }
    PhysicsBallWeight = ball->weight;
    OutputFramesUsed = OutputFramesUsedSave;
    NumPhysFrames = 1;

    // The lane surface is y = 0 and up is negative, so a ball resting on it has its centre one
    // radius below zero in value.
    Ball.position = {x, -PHYS_BALL_RADIUS, z};
    // Speeds come in per second and become distance per four-sample step, 30 steps to the second:
    // 60 turns into 2. The spin arguments are used undivided.
    Ball.velocity = {vx / 30.0f, 0.0f, vz / 30.0f};
    Ball.spinVelocity = {sx, 0.0f, sz};
    // Spin velocity is that of the ball's surface, so dividing by the radius gives the turn rate.
    // Both forms are kept and have to be changed together.
    Ball.angularVelocity = {sz / PHYS_BALL_RADIUS, 0.0f, -(sx / PHYS_BALL_RADIUS)};
    Ball.up = {0.0f, -1.0f, 0.0f};
    Ball.forward = {1.0f, 0.0f, 0.0f};
    Ball.present = 1;
    Ball.sliding = 1;

    Oil = oil;
    whichthrow = type;
    FrameBallHitGutter = 0;
    FrameBallHitsBackWall = 0;
    FrameBallPastEnd = 0;

    BallMu = ball->mu;
    BallRG = ball->RG;
    BallOilAbsorb = ball->oilAbsorb;
    BallTrackFlare = (u16)(ball->trackFlare / 30);
    BallAbsorbRate = ball->absorbRate;
    float q = PHYS_BALL_RADIUS / BallRG;
    BallR2OverRG2 = q * q;

    InitialBallRoll();
    if (PhysicsDone)
        return 0;
    // The pin phase advances one sample at a time, so the per-step rates are cut to a quarter: 2
    // per step becomes 0.5 per sample.
    Ball.velocity.x = Ball.velocity.x * 0.25f;
    Ball.velocity.z = Ball.velocity.z * 0.25f;
    Ball.spinVelocity.x = Ball.spinVelocity.x * 0.25f;
    Ball.spinVelocity.z = Ball.spinVelocity.z * 0.25f;
    Ball.angularVelocity.x = Ball.angularVelocity.x * 0.25f;
    Ball.angularVelocity.z = Ball.angularVelocity.z * 0.25f;
    SamplesTilFrame = 1;
    return 1;
}

static inline bool WearsOil(ThrowType t) { return t == THROW_CPU_DISPERSION || t == THROW_HUMAN_DISPERSION; }

static u16* BallOilCell()
{
    // A cell is 0.65 wide and 8 long, so x = 1, z = 100 falls in column 1, row 12. The clamps keep
    // the index inside the grid for a ball before its start or right at its edge.
    int c = (int)(Ball.position.x / 0.65f);
    int r = (int)(Ball.position.z * 0.125f);
    if (c < 0)
        c = 0;
    if (c > OIL_COLUMNS - 1)
        c = OIL_COLUMNS - 1;
    if (r < 0)
        r = 0;
    if (r > OIL_ROWS - 1)
        r = OIL_ROWS - 1;
    return &Oil->cell[r][c];
}

static void TakeOil(u16* cell)
{
    // A rate of 10 takes the whole cell, and each step below that halves the share. At rate 8 a
    // cell of 400 gives up 400 / 4 = 100.
    int shift = 10 - BallAbsorbRate;
    if (shift < 0)
        shift = 0;
    if (shift > 16)
        shift = 16;
    // A ball above its absorb limit gives back an eighth of the excess. With a limit of 200 and
    // 280 on the ball, the 100 drops to 90; a negative `t` moves oil onto the lane.
    int t = (int)*cell / (1 << shift);
    if (BallOil > BallOilAbsorb)
        t -= (BallOil - BallOilAbsorb) / 8;
    *cell = (u16)(*cell - t);
    BallOil = (u16)(BallOil + t);
}

// Returns the friction for one roll step and also moves oil between ball and lane, so it must run
// once per step. Beyond the oil grid or in the gutter it returns early and leaves the oil alone.
float BallSlidingStep()
{
    bool inGutter = FrameBallHitGutter != 0 || Ball.position.x < 0.0f || Ball.position.x >= PHYS_LANE_WIDTH;
    if (Ball.position.z >= kOilZ || inGutter)
        return BallMu;
    u16* cell = BallOilCell();
    float mu;
    if (whichthrow == THROW_CPU_DISPERSION || whichthrow == THROW_CPU) {
        mu = Ball.position.z < 105.0f ? 0.07f : BallMu;
    } else {
        u16 v = *cell;
        if (BallOil > BallOilAbsorb)
            v = (u16)(v + (BallOil - BallOilAbsorb) / 8);
        float o = (float)v * 0.00048828125f;
        // More oil means less friction: a cell of 2048 makes o = 1 and mu = 0.25. The slope is
        // steep up to about 5.5 and shallow after it; the two lines meet there at about 0.0252, so
        // friction does not jump. The ball's own value caps the result.
        if (o <= 0.0f)
            mu = BallMu;
        else if ((double)o < 654.0 / 119.0)
            mu = 0.3f - 0.05f * o;
        else
            mu = 0.0275f - 0.00041666665f * o;
        mu = Min(mu, BallMu);
    }
    if (WearsOil(whichthrow))
        TakeOil(cell);
    // Compared before subtracting, because the unsigned value would wrap round below zero.
    BallOil = BallOil <= BallTrackFlare ? (u16)0 : (u16)(BallOil - BallTrackFlare);
    return mu;
}

static void NormaliseBallOrient() { Orthonormalise(&Ball.up, &Ball.forward); }

// Runs the complete roll within one call. Frame 1 is the start position, and each step after it
// adds three placeholders and one simulated frame.
void InitialBallRoll()
{
    // The roll phase moves no pin.
    const PinSets sets = CurrentPinSets();
    PinsToOutput = 0;
    OutputFrame(sets);
    while (!PhysicsDone) {
        // A step writes four frames and four records; it starts only when they fit.
        if (NumPhysFrames > MAX_PHYS_FRAMES - 4 || OutputFramesUsed > MAX_PHYS_RECORDS - 4) {
            PhysicsDone = 1;
            break;
        }
        float x = Ball.position.x;
        bool onLane = x >= 0.0f && x < PHYS_LANE_WIDTH;
        // A ball that has stopped sliding gets no more friction but still picks up oil in the
        // throw types that wear it.
        if (Ball.sliding && (onLane || FrameBallHitGutter != 0)) {
            float mu = BallSlidingStep();
            DoBallSlip(mu, kRollGravity);
        } else if (onLane && Ball.position.z < kOilZ && WearsOil(whichthrow)) {
            TakeOil(BallOilCell());
        }

        Ball.position.x = Ball.position.x + Ball.velocity.x;
        Ball.position.z = Ball.position.z + Ball.velocity.z;

        DoBallRotate();
        NormaliseBallOrient();

        // Looks one step ahead, so the roll stops before the ball passes the limit. At z = 177
        // with 2 per step, zn is 179 and this step is the last.
        float zn = Ball.position.z + Ball.velocity.z;
        bool ended = zn > kRollEndZ;
        if (Ball.position.x < 0.0f || Ball.position.x > PHYS_LANE_WIDTH) {
            if (!(zn > PHYS_DECK_END))
                DoGutterBall(kRollGravity);
        }

        // Placeholders go first, so the simulated position lands on the fourth frame of the step,
        // where InterpolateBallRollFrames expects it.
        OutputDummyBallRollFrames();
        OutputFrame(sets);
        if (ended)
            break;
    }
    // Marks where the roll ends, so that interpolation leaves the pin phase alone.
    RollPhaseFrames = NumPhysFrames;
}

// Friction acts against the slip, the sum of linear and spin velocity at the contact. `g` sets the
// step length: kRollGravity for a roll step, PHYS_GRAVITY for a sample.
void DoBallSlip(float mu, float g)
{
    float sx = Ball.velocity.x + Ball.spinVelocity.x;
    float sz = Ball.velocity.z + Ball.spinVelocity.z;
    float ax = std::fabs(sx), az = std::fabs(sz);
    // Length estimate without a square root: a slip of (3, 4) gives 5.035 instead of 5.
    float len = 0.9604f * Max(ax, az) + 0.3978f * Min(ax, az);
    float force = mu * g;
    float jx, jz;
    // When friction could exceed the slip, the impulse is limited to the slip itself and sliding
    // ends. The second test also keeps a zero length out of the division.
    if (force >= len || !(len > 0.0f)) {
        Ball.sliding = 0;
        jx = -sx;
        jz = -sz;
    } else {
        float k = -force / len;
        jx = sx * k;
        jz = sz * k;
    }
    Ball.velocity.x = Ball.velocity.x + jx;
    Ball.velocity.z = Ball.velocity.z + jz;
    Ball.spinVelocity.x = Ball.spinVelocity.x + jx * BallR2OverRG2;
    Ball.spinVelocity.z = Ball.spinVelocity.z + jz * BallR2OverRG2;
    // Signs follow StartPhysics: the turn about x goes with spin along z, and the turn about z
    // against spin along x.
    Ball.angularVelocity.x = Ball.angularVelocity.x + (jz * BallR2OverRG2) * 0.9356725f;
    Ball.angularVelocity.z = Ball.angularVelocity.z - (jx * BallR2OverRG2) * 0.9356725f;
}

void DoBallRotate()
{
    Lanes w = LoadSlot(Ball.angularVelocity);
    w[1] = 0.0f;  // the turn is about a level axis
    const Lanes up = LoadSlot(Ball.up), forward = LoadSlot(Ball.forward);
    StoreSlot(&Ball.up, up + CrossLanes(w, up));
    StoreSlot(&Ball.forward, forward + CrossLanes(w, forward));
}

static void HalveBallSideSpin()
{
    Ball.spinVelocity.x = Ball.spinVelocity.x * 0.5f;
    Ball.angularVelocity.z = Ball.angularVelocity.z * 0.5f;
}

// Handles a ball beside the lane in three stages: it tips over the lane's edge, drops to the
// gutter floor, then drifts to the channel's centre. Callers make sure x is off the lane, since
// the side is judged from x < 0 alone.
void DoGutterBall(float g)
{
    const float w = PhysicsChannelWidth;
    const float r = PHYS_BALL_RADIUS;
    Vector_t* p = &Ball.position;
    Vector_t* v = &Ball.velocity;
    bool left = p->x < 0.0f;
    float centre = left ? -(w / 2.0f) : PHYS_LANE_WIDTH + w / 2.0f;

    if (p->y > PhysicsGutterDepth - r) {
        p->y = PhysicsGutterDepth - r;
        v->y = 0.0f;
        FrameBallHitGutter = NumPhysFrames;
    }
    if (FrameBallHitGutter != 0) {
        if (left ? p->x <= centre : p->x >= centre) {
            p->x = centre;
            v->x = 0.0f;
            HalveBallSideSpin();
        } else {
            // The ratio is 1 for a per-sample call and scales the limit up for the longer roll
            // step. The ball is pushed outwards only while it is slower than this limit.
            float speed = PhysicsCenteringSpeed * (g / PHYS_GRAVITY);
            if (left) {
                if (v->x > -speed)
                    v->x = v->x - 0.5f * g;
                if (Ball.spinVelocity.x < 0.0f)
                    HalveBallSideSpin();
            } else {
                if (v->x < speed)
                    v->x = v->x + 0.5f * g;
                if (Ball.spinVelocity.x > 0.0f)
                    HalveBallSideSpin();
            }
        }
        return;
    }

    v->y = v->y + g;
    p->y = p->y + v->y;
    // dx and dy run from the lane's edge to the ball's centre, sideways and upwards. While the
    // distance is under one radius, the ball still overlaps the edge.
    float dx = left ? -p->x : p->x - PHYS_LANE_WIDTH;
    float dy = -p->y;
    float d = 0.9604f * Max(dx, dy) + 0.3978f * Min(dx, dy);
    if (d < r) {
        if (d > 0.0f) {
            // Moves the centre away from the edge until the distance is one radius. At d = 0.8 r,
            // k is 0.25, so both offsets grow by a quarter. The same push goes into the velocity,
            // so the ball keeps moving off.
            float k = (r - d) / d;
            float push = dx * k;
            if (left) {
                p->x = p->x - push;
                v->x = v->x - push;
            } else {
                p->x = p->x + push;
                v->x = v->x + push;
            }
            float lift = dy * k;
            p->y = p->y - lift;
            v->y = v->y - lift;
        }
    } else if (left ? p->x <= centre : p->x >= centre) {
        p->x = centre;
        v->x = 0.0f;
    }
}

// --- pin phase ----------------------------------------------------------------------------

static void CalculateForces(SlotSet moving);
static void EulerIntegration(SlotSet moving);
static PinSets CollisionDetection(const PinSets& sets);

// Advances one sample and returns 1 while there is more to simulate. Positions move before the
// collision tests, so these see the new overlaps, and the frame is recorded after the response.
int RunPhysics()
{
    if (PhysicsDone)
        return 0;
    // Forces, integration and re-normalisation change no pin's state.
    PinSets sets = CurrentPinSets();
    CalculateForces(sets.moving);
    // With the ball gone and no pin moving, integration, re-normalisation and the collision
    // tests have nothing to act on.
    if (Ball.present || sets.moving != 0) {
        EulerIntegration(sets.moving);
        NormalizeOrientVectors(sets.moving);
        sets = CollisionDetection(sets);
    }
    SamplesTilFrame -= 1;
    if (SamplesTilFrame <= 0) {
        OutputFrame(sets);
        SamplesTilFrame = 1;
        // Gives the pins 480 more frames after the ball's latest contact with the back wall, since
        // each contact stores a new frame number.
        if (FrameBallHitsBackWall != 0 && NumPhysFrames - FrameBallHitsBackWall > 479)
            PhysicsDone = 1;
    }
    return PhysicsDone ? 0 : 1;
}

void DoBallPastEnd()
{
    const float b = PhysicsBackWallDistance;
    Ball.velocity.y = Ball.velocity.y + PHYS_GRAVITY;
    if (Ball.position.z + PHYS_BALL_RADIUS >= b) {
        FrameBallHitsBackWall = NumPhysFrames;
        // The overshoot and the speed are both reflected and cut to 15%. A front edge 0.2 beyond
        // the wall ends 0.03 before it, and a speed of 1 becomes -0.15.
        Ball.position.z = (b - PHYS_BALL_RADIUS) - (Ball.position.z + PHYS_BALL_RADIUS - b) * 0.15f;
        Ball.velocity.z = -(Ball.velocity.z * 0.15f);
    }
}

static void CalculateForces(SlotSet moving)
{
    // Passing the deck's end is permanent: once the frame is set, gutter and friction no longer
    // apply, even if the ball bounces back.
    if (FrameBallPastEnd != 0) {
        DoBallPastEnd();
    } else if (Ball.position.z > PHYS_DECK_END) {
        FrameBallPastEnd = NumPhysFrames;
        DoBallPastEnd();
    } else {
        float x = Ball.position.x;
        if (x < 0.0f || x > PHYS_LANE_WIDTH)
            DoGutterBall(PHYS_GRAVITY);
        else if (Ball.sliding)
            DoBallSlip(BallMu, PHYS_GRAVITY);
    }
    // Standing pins get no gravity; they stay put until a collision sets them moving.
    for (SlotSet m = moving; m != 0; m &= m - 1) {
        PinState* p = &Pins[FirstSlot(m)];
        p->velocity.y = p->velocity.y + PHYS_GRAVITY;
    }
}

void CalculateForces() { CalculateForces(CurrentPinSets().moving); }

static void EulerIntegration(SlotSet moving)
{
    if (Ball.present) {
        // Height is integrated here only past the end, because DoGutterBall moves the ball
        // vertically itself.
        if (FrameBallPastEnd != 0) {
            Ball.position.y = Ball.position.y + Ball.velocity.y;
            if (Ball.position.y > kPitDrop)
                Ball.present = 0;
        }
        Ball.position.x = Ball.position.x + Ball.velocity.x;
        Ball.position.z = Ball.position.z + Ball.velocity.z;
        DoBallRotate();
    }
    for (SlotSet m = moving; m != 0; m &= m - 1) {
        PinState* p = &Pins[FirstSlot(m)];
        // All old values are loaded before anything is stored, so axis and forward turn from the
        // same orientation.
        const Lanes w = LoadSlot(p->angularVelocity), axis0 = LoadSlot(p->axis), forward0 = LoadSlot(p->forward);
        const Lanes axis = axis0 + CrossLanes(w, axis0);
        const Lanes position = LoadSlot(p->position) + LoadSlot(p->velocity);
        StoreSlot(&p->axis, axis);
        StoreSlot(&p->position, position);
        StoreSlot(&p->forward, forward0 + CrossLanes(w, forward0));
        // The points along the pin depend on position and axis, so they are renewed before the
        // collision tests follow.
        SetPinPoints(p, position, axis);
    }
}

void EulerIntegration() { EulerIntegration(CurrentPinSets().moving); }

void CollisionDetection() { CollisionDetection(CurrentPinSets()); }

// `sets` are the pins' current sets; returns them as the tests leave them. No test makes an
// absent pin present, and a pair test only sets standing pins wobbling: the sets bound every
// loop, and the states are read as they go.
static PinSets CollisionDetection(const PinSets& sets)
{
    SlotSet moving = sets.moving;
    // Pairs are only tested from a moving pin, so with none moving there is nothing to pair.
    if (moving != 0) {
        for (SlotSet m = sets.racked; m != 0; m &= m - 1) {
            const int i = FirstSlot(m);
            const int si = Pins[i].state;
            const SlotSet later = m & (m - 1);
            if (PinMoving(si)) {
                for (SlotSet n = later; n != 0; n &= n - 1) {
                    const int j = FirstSlot(n);
                    if (PinPairMayTouch(Pins[i], Pins[j]))
                        DetectPinPinCollision(i, j);
                }
            } else if (si == PIN_STANDING) {
                // Each pair is visited once, from its lower slot, so a standing pin has to look
                // for moving partners too: standing slot 2 and moving slot 5 meet only here.
                for (SlotSet n = later; n != 0; n &= n - 1) {
                    const int j = FirstSlot(n);
                    if (PinMoving(Pins[j].state) && PinPairMayTouch(Pins[i], Pins[j]))
                        DetectPinPinCollision(i, j);
                }
            }
        }
        // Adds the pins that the pair tests have just set moving, so that they get their own tests
        // in this same sample.
        for (SlotSet m = sets.racked & ~sets.moving; m != 0; m &= m - 1)
            if (PinMoving(Pins[FirstSlot(m)].state))
                moving |= m & -m;
    }
    // Each test here changes only pin i, which can leave the simulation but not come back.
    // Without the ball only moving pins have anything to test; the others keep their state.
    const bool ballIn = Ball.present != 0;
    const SlotSet visited = ballIn ? sets.racked : moving;
    // Racked pins that are not visited carry over unchanged. Moving can start empty because every
    // moving pin is among the visited.
    PinSets after = {0, sets.racked & ~visited};
    for (SlotSet m = visited; m != 0; m &= m - 1) {
        const int i = FirstSlot(m);
        if (ballIn && BallPinMayTouch(Ball, Pins[i]))
            DetectBallPinCollision(i);
        // The state is read afresh after the ball test, so a change made by that test decides
        // which test follows in the same sample.
        if (Pins[i].state == PIN_FREE)
            DetectPinWallCollision(i);
        else if (Pins[i].state == PIN_WOBBLING)
            DoWobblePin(i);
        const int state = Pins[i].state;
        after.moving |= (SlotSet)PinMoving(state) << i;
        after.racked |= (SlotSet)(state != PIN_ABSENT) << i;
    }
    return after;
}

// `pin` indexes Pins directly and has to be a slot from 0 to 13.
void ApplyPinImpulse(int pin, Vector_t* offset, Vector_t* impulse) { PinImpulse(&Pins[pin], *offset, *impulse); }

void ApplySpinImpulse(int pin, Vector_t* offset, Vector_t* impulse) { SpinImpulse(&Pins[pin], *offset, *impulse); }
