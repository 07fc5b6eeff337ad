/*
 * Fills the side lanes with bowlers whose shots are simulated during set-up and then replayed.
 * InitializeFakeBowlers loads the models, rolls a set of shots through the game's physics into one
 * shared block and turns on a few lanes. HandleFakeBowlers moves each active lane through a state
 * machine of idling, throwing, playback and pinsetter, and the render functions draw the result.
 * Lanes hold only indices into the shared shots, so FakeBowlersAllocate has to run before the
 * set-up. Pin frames are handed in from outside and are posed here without being owned.
 */
#include "match/fakebowlers.h"

#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "bowler/hanim.h"
#include "match/camera.h"
#include "menu/fade.h"
#include "menu/pausemenu.h"
#include "physics/oil.h"
#include "rphanim.h"
#include "shell/debug.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/ai.h"
#include "shot/ballmove.h"
#include "stages/bwlalley.h"
#include "standin/standin.h"

#include <cstring>

// Each lane's x offset from the played lane, in two runs: indices 0 to 6 lie towards +x, 7 to 12
// towards -x. The lane draw in InitializeFakeBowlers depends on this split.
const float LaneSeperation[FAKE_LANES] = {68.5f,  130.0f,  198.5f,  260.0f,  328.5f,  390.0f, 458.5f,
                                          -61.5f, -130.0f, -191.5f, -260.0f, -321.5f, -390.0f};

_FAKEBOWLER FakeBowlers[FAKE_LANES];
int FakeBowlerStatus[FAKE_LANES];
// Playback position of each lane in stored frames. It keeps a fraction, so that small time steps
// add up, and its whole part is the frame shown.
float DisplayBallPathFrames[FAKE_LANES];
// A second pointer to the shot block, not an allocation of its own.
unsigned char* pBigEmptyBuffer = nullptr;

static RwFrame* LanePinFrames[FAKE_LANES][FAKE_LANE_PINS];
static RwFrame* ReflectedLanePinFrames[FAKE_LANES][FAKE_LANE_PINS];
// Templates that the lanes clone. They stay loaded until DestroyFakeBowlers, while the pinsetter
// templates are dropped as soon as they are cloned.
static RpClump* BowlerPool[5];
static RpClump* FakeBalls[5];
static RpClump* DummyBall = nullptr;
static RpClump* SnackBarGuy = nullptr;
static RtAnimAnimation* SnackBarGuyAnimation = nullptr;
static unsigned char* NewFakeBowlerShots = nullptr;
static int sMostAttempts = 0;

// A frame is drawn again until its second ball clears the deck, at most this many times; the
// last attempt is kept (the pinsetter clears whatever it leaves).
static const int kMaxAttempts = 50;
// Upper limit for the draws that look for distinct lanes, so the loop ends whatever RandNum
// returns.
static const int kMaxLaneDraws = 1048576;

FakeShot* FakeBowlerShots() { return reinterpret_cast<FakeShot*>(NewFakeBowlerShots); }
RpClump* FakeBowlerSnackBarGuy() { return SnackBarGuy; }
RpClump* FakeBowlerDummyBall() { return DummyBall; }
int FakeBowlerMostAttempts() { return sMostAttempts; }

// A block that already exists is kept, and DestroyFakeBowlers does not free it, so later set-ups
// use it again. On failure the pointer stays null, and the code that reads shots treats that as
// having none.
void FakeBowlersAllocate()
{
    if (NewFakeBowlerShots)
        return;
    NewFakeBowlerShots = static_cast<unsigned char*>(RwMalloc(FAKE_BLOCK_BYTES));
    if (!NewFakeBowlerShots) {
        DPRINTF("fakebowlers:  Not enough memory to allocate NewFakeBowlerShots array.\n");
        return;
    }
    std::memset(NewFakeBowlerShots, 0, FAKE_BLOCK_BYTES);
    pBigEmptyBuffer = NewFakeBowlerShots;
}

void SetLanePinFrame(int lane, int pin, RwFrame* frame)
{
    if (lane >= 0 && lane < FAKE_LANES && pin >= 0 && pin < FAKE_LANE_PINS)
        LanePinFrames[lane][pin] = frame;
}

void SetReflectedLanePinFrame(int lane, int pin, RwFrame* frame)
{
    if (lane >= 0 && lane < FAKE_LANES && pin >= 0 && pin < FAKE_LANE_PINS)
        ReflectedLanePinFrames[lane][pin] = frame;
}

// --- posing ---------------------------------------------------------------------------------

// The live playback's pose (PhysicsPoseMatrix), moved onto the side lane.
static void PoseFrame(RwFrame* frame, int lane, const RefFrame_t* pose, int mirror)
{
    if (!frame || !pose)
        return;
    // Lanes share the stored poses, which are in the played lane's coordinates, so the lane's
    // offset is added to x after each conversion. A lane outside the table gets no offset.
    RwMatrix* m = RwFrameGetMatrix(frame);
    PhysicsPoseMatrix(pose, mirror, m);
    if (lane >= 0 && lane < FAKE_LANES)
        m->pos.x += LaneSeperation[lane];
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

// The atomic's own frame takes precedence, and the frame argument is used only without one. Pins
// are posed this second way, with a null atomic.
void FakeBowlerPhysicsPosition(RpAtomic* atomic, int lane, RefFrame_t* pose, int mirror, int, RwFrame* frame)
{
    PoseFrame(atomic && RpAtomicGetFrame(atomic) ? RpAtomicGetFrame(atomic) : frame, lane, pose, mirror);
}

void FakeBowlerPhysicsPositionClump(RpClump* clump, int lane, RefFrame_t* pose, int mirror, int, RwFrame* frame)
{
    PoseFrame(clump && RpClumpGetFrame(clump) ? RpClumpGetFrame(clump) : frame, lane, pose, mirror);
}

// Null means nothing to show: no shared block, or a shot or ball index out of range. The callers
// test for it before reading.
static FakeShotBall* ShownBall(int lane)
{
    FakeShot* shots = FakeBowlerShots();
    _FAKEBOWLER& b = FakeBowlers[lane];
    if (!shots || b.shot < 0 || b.shot >= FAKE_SHOTS || b.shotBall < 0 || b.shotBall > 1)
        return nullptr;
    return &shots[b.shot].ball[b.shotBall];
}

// Poses the objects of frame f of a stored ball: pins on the lane's pin frames, the ball (unless
// posePinsOnly) on ball and reflectedBall.
static void PoseStoredFrame(int lane, const FakeShotBall* r, int f, RpClump* ball, RpClump* reflectedBall,
                            int posePinsOnly)
{
    if (!r || f < 0 || f >= MAX_PHYS_FRAMES)
        return;
    // Records are packed: dataIndex gives the first record of the frame, and only objects whose
    // mask bit is set have one. Object k uses bit 14 - k, with pins from k = 0 and the ball at k =
    // 14. With bits 14, 12 and 0 set, pins 0 and 2 and the ball use records index, index + 1 and
    // index + 2.
    int index = r->dataIndex[f];
    for (int k = 0; k < 15 && index < MAX_PHYS_RECORDS; k++) {
        if (!(r->pinsMask[f] & (1 << (14 - k))))
            continue;
        RefFrame_t* pose = const_cast<RefFrame_t*>(&r->poses[index]);
        if (k == 14) {
            if (!posePinsOnly) {
                FakeBowlerPhysicsPositionClump(ball, lane, pose, 0, 0, nullptr);
                FakeBowlerPhysicsPositionClump(reflectedBall, lane, pose, 1, 0, nullptr);
            }
        } else if (k < FAKE_LANE_PINS) {
            FakeBowlerPhysicsPosition(nullptr, lane, pose, 0, 1, LanePinFrames[lane][k]);
            FakeBowlerPhysicsPosition(nullptr, lane, pose, 1, 1, ReflectedLanePinFrames[lane][k]);
        }
        // Advances for every object in the mask, also for one that is not posed, or the records
        // after it would go to the wrong objects.
        index++;
    }
}

// Poses the current frame, then moves the playback on, and returns 1 in the call that reaches the
// end. With numFrames 200, last is 198: at frame 197 and deltaTime 1 the position goes to 199, is
// cut to 198, reset to 0, and the result is 1.
int RenderFakeBowlerLaneshot(int lane, RpClump* ball, RpClump* reflectedBall, int posePinsOnly)
{
    if (lane < 0 || lane >= FAKE_LANES)
        return 0;
    FakeShotBall* r = ShownBall(lane);
    if (!r)
        return 0;
    const int last = r->numFrames - 2;
    int f = static_cast<int>(DisplayBallPathFrames[lane]);
    PoseStoredFrame(lane, r, f, ball, reflectedBall, posePinsOnly);
    // A pins-only call sets up the deck and leaves the playback position where it was.
    if (posePinsOnly)
        return 0;
    // Paused or fading out, the lane keeps being posed at the same frame without moving on.
    if (!PauseMenuIsPaused() && FadeGetState() != FADE_OUT && f < last)
        DisplayBallPathFrames[lane] += 2.0f * deltaTime;
    // With fewer than three stored frames last is not positive, so the position becomes 0 and
    // playback ends in the first call.
    if (static_cast<int>(DisplayBallPathFrames[lane]) > last)
        DisplayBallPathFrames[lane] = static_cast<float>(last > 0 ? last : 0);
    if (static_cast<int>(DisplayBallPathFrames[lane]) < last)
        return 0;
    DisplayBallPathFrames[lane] = 0;
    return 1;
}

// Puts the lane back to the start of its first ball. The mask is not consulted: the first records
// are taken as the pins in order, which relies on a first ball starting with the full rack.
int RenderFakeBowlerLaneshot2(int lane, RpClump*, RpClump*, int)
{
    if (lane < 0 || lane >= FAKE_LANES)
        return 0;
    DisplayBallPathFrames[lane] = 0;
    FakeBowlers[lane].shotBall = 0;
    FakeShotBall* r = ShownBall(lane);
    if (!r)
        return 0;
    int index = r->dataIndex[0];
    for (int i = 0; i < FAKE_LANE_PINS && index + i < MAX_PHYS_RECORDS; i++) {
        RefFrame_t* pose = &r->poses[index + i];
        FakeBowlerPhysicsPosition(nullptr, lane, pose, 0, 1, LanePinFrames[lane][i]);
        FakeBowlerPhysicsPosition(nullptr, lane, pose, 1, 1, ReflectedLanePinFrames[lane][i]);
    }
    return 0;
}

// Poses DummyBall as the next ball stands in stored frame 4. The return value is always 0, and
// what counts is DummyBall's frame, from which Step reads the x the bowler must walk to.
int GetFakeBallPosition(int lane)
{
    FakeShot* shots = FakeBowlerShots();
    if (!shots || lane < 0 || lane >= FAKE_LANES)
        return 0;
    _FAKEBOWLER& b = FakeBowlers[lane];
    if (b.nextShot < 0 || b.nextShot >= FAKE_SHOTS || b.nextBall < 0 || b.nextBall > 1)
        return 0;
    const FakeShotBall* r = &shots[b.nextShot].ball[b.nextBall];
    int f = 4;
    int index = r->dataIndex[f];
    for (int k = 0; k < 15 && index < MAX_PHYS_RECORDS; k++) {
        if (!(r->pinsMask[f] & (1 << (14 - k))))
            continue;
        if (k == 14)
            FakeBowlerPhysicsPositionClump(DummyBall, lane, const_cast<RefFrame_t*>(&r->poses[index]), 0, 0, nullptr);
        index++;
    }
    return 0;
}

// --- generation -----------------------------------------------------------------------------

static void StoreBall(FakeShotBall* out, int aiType, int skill, int standing)
{
    out->aiType = aiType;
    out->skill = skill;
    out->standing = standing;
    int n = NumPhysFrames;
    if (n < 0)
        n = 0;
    if (n > MAX_PHYS_FRAMES)
        n = MAX_PHYS_FRAMES;
    out->numFrames = n;
    out->framePinCrash = FramePinCrash;
    out->frameLastPinHit = FrameLastPinHit;
    out->result = GetPhysicsResultMask();
    std::memcpy(out->pinsMask, PhysPinsMask, sizeof out->pinsMask);
    std::memcpy(out->dataIndex, PhysDataIndex, sizeof out->dataIndex);
    std::memcpy(out->poses, PhysOrientFrame, sizeof out->poses);
}

// One computer ball at the standing mask, simulated whole and stored.
static void RollStored(FakeShotBall* out, short standing)
{
    // The style is 1 to 6 and the skill 0 to 8, drawn anew for each ball, so one shot may mix two
    // kinds of bowler.
    int aiType = RandNum(6) + 1;
    int skill = RandNum(9);
    SetupPins(standing, 1, 0, 0);
    float x = 0, vx = 0, speed = 0, spin = 0;
    int b = 0;
    BallRollAI(standing, x, vx, speed, spin, b, aiType, skill);
    if (b < 0 || b > 1)
        b = 0;
    // RunPhysics is stepped until it reports the end, all within this call. When StartPhysics
    // refuses the ball the frames are still interpolated, so that StoreBall has a path to copy.
    if (StartPhysics(x, 0.0f, vx, speed, spin, 0.0f, &aAIBallData[b], GetActiveOilPattern(), THROW_CPU)) {
        InterpolateBallRollFrames();
        while (RunPhysics()) {}
    } else {
        InterpolateBallRollFrames();
    }
    StoreBall(out, aiType, skill, standing);
}

// Fills the block with shots. 0x7fe0 sets bits 14 to 5, one for each of ten pins, and a result
// holds the bits still standing. A first ball with result 0 is a strike and ends the shot.
// Otherwise the second ball starts from what the first left: 0x4000 means pin 0 alone. If that
// fails to clear it, both balls are rolled again.
void GenerateFakeBowlersBallRoll()
{
    FakeShot* shots = FakeBowlerShots();
    sMostAttempts = 0;
    if (!shots)
        return;
    for (int s = 0; s < FAKE_SHOTS; s++) {
        FakeShot& shot = shots[s];
        int attempt = 0;
        for (;;) {
            attempt++;
            RollStored(&shot.ball[0], 0x7fe0);
            if (shot.ball[0].result == 0) {
                shot.strike = 1;
                break;
            }
            // An earlier attempt's second ball may remain in the entry when a later first ball is
            // a strike. ChooseNextBall reads this flag, so the leftover is not played.
            shot.strike = 0;
            RollStored(&shot.ball[1], shot.ball[0].result);
            if (shot.ball[1].result == 0 || attempt >= kMaxAttempts)
                break;
        }
        if (attempt > sMostAttempts)
            sMostAttempts = attempt;
    }
}

// --- loading --------------------------------------------------------------------------------

static RpClump* Load(const char* imagePath, const char* file)
{
    RpClump* c = CreateClump(const_cast<char*>(imagePath), const_cast<char*>(file), WorldPointer, 0);
    if (!c)
        DPRINTF("fakebowlers:  cannot load %s\n", file);
    return c;
}

// A missing clump gives the identity, so the home matrices are always filled in.
static RwMatrix Matrix(RpClump* c)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    if (c && RpClumpGetFrame(c))
        m = *RwFrameGetMatrix(RpClumpGetFrame(c));
    return m;
}

static RpClump* Clone(RpClump* c) { return c ? ClumpClone(c) : nullptr; }

static void Move(RpClump* c, float x, float y, float z)
{
    if (c)
        ClumpTranslate(c, x, y, z, rwCOMBINEPOSTCONCAT);
}

static void StartAnimation(RpClump* clump, RtAnimAnimation** anim)
{
    if (clump && anim && *anim) {
        InitHAnimation(clump, anim);
        SetHAnimation(clump, anim, nullptr);
    }
}

// Loads the templates, then clones them for each lane. A failed load leaves a null that Clone,
// Move and the draw code pass over, so the other models still appear.
void LoadFakeBowlers()
{
    static const char* kBowlers[5] = {"ART\\BOWLERS\\FAKEBWL\\LOWGRL1.DFF", "ART\\BOWLERS\\FAKEBWL\\LOWGRL2.DFF",
                                      "ART\\BOWLERS\\FAKEBWL\\LOWGRL3.DFF", "ART\\BOWLERS\\FAKEBWL\\LOWGUY1.DFF",
                                      "ART\\BOWLERS\\FAKEBWL\\LOWGUY2.DFF"};
    static const char* kBalls[5] = {"ART\\BOWLERS\\FAKEBWL\\BALLLOWR.DFF", "ART\\BOWLERS\\FAKEBWL\\BALLLOWY.DFF",
                                    "ART\\BOWLERS\\FAKEBWL\\BALLLOWG.DFF", "ART\\BOWLERS\\FAKEBWL\\BALLLOWP.DFF",
                                    "ART\\BOWLERS\\FAKEBWL\\BALLLOWC.DFF"};
    for (int k = 0; k < 5; k++) {
        BowlerPool[k] = Load("ART\\BOWLERS\\", kBowlers[k]);
        if (BowlerPool[k]) {
            // The turn has to come before the move. Both act in world space, so turning afterwards
            // would swing the x offset to the other side.
            ClumpRotate(BowlerPool[k], 0, 1, 0, 180.0f, rwCOMBINEPOSTCONCAT);
            Move(BowlerPool[k], 622.0f / CoordScale - 21.0f, 0, 0);
        }
    }
    _FAKEBOWLER& first = FakeBowlers[0];
    // The two animations are loaded once into lane 0, and the other lanes copy the pointers. Lane
    // 0 owns them, which DestroyFakeBowlers relies on.
    LoadHAnimation("ART\\BOWLERS\\FAKEBWL\\APRTURN.ANM", nullptr, &first.animations[0]);
    LoadHAnimation("ART\\BOWLERS\\FAKEBWL\\LOWIDLE.ANM", nullptr, &first.animations[1]);
    for (int k = 0; k < 5; k++) {
        FakeBalls[k] = Load("ART\\BOWLERS\\", kBalls[k]);
        // Parks the ball templates far out in x. The clones start there too, until a hand or a
        // stored path poses them.
        if (FakeBalls[k])
            ClumpTranslate(FakeBalls[k], 10000.0f, 0, 0, rwCOMBINEREPLACE);
    }
    for (int lane = 0; lane < FAKE_LANES; lane++) {
        _FAKEBOWLER& b = FakeBowlers[lane];
        // Lane 0 never gets the fifth model.
        int model = RandNum(lane == 0 ? 4 : 5);
        b.clump = Clone(BowlerPool[model]);
        if (lane > 0) {
            b.animations[0] = first.animations[0];
            b.animations[1] = first.animations[1];
        }
        StartAnimation(b.clump, &b.animations[1]);
        b.atomic = nullptr;
        if (b.clump)
            RpClumpForAllAtomics(b.clump, GetAtomic, &b.atomic);
        if (lane > 0)
            Move(b.clump, LaneSeperation[lane], 0, -75.0f);
        int ball = RandNum(5);
        b.ball = Clone(FakeBalls[ball]);
        b.reflectedBall = Clone(FakeBalls[ball]);
        // One ball serves as a position probe for all lanes, posed by GetFakeBallPosition.
        if (lane == 0)
            DummyBall = Clone(b.ball);
    }
    Move(first.clump, LaneSeperation[0], 0, -75.0f);
    RpClump* sweep = Load("ART\\", "ART\\BOWLERS\\FAKEBWL\\PINSCOOP.DFF");
    RpClump* grab = Load("ART\\", "ART\\BOWLERS\\FAKEBWL\\PINGRAB.DFF");
    for (int lane = 0; lane < FAKE_LANES; lane++) {
        _FAKEBOWLER& b = FakeBowlers[lane];
        const float x = LaneSeperation[lane];
        b.housing = Clone(DummyBox);
        Move(b.housing, x, 0, 0);
        b.sweep = Clone(sweep);
        Move(b.sweep, x, 28.0f, 0);
        // The home matrix is saved after the move into place. The pinsetter moves in many small
        // time steps, and restoring this copy at the end of a stroke removes the error they leave.
        b.sweepHome = Matrix(b.sweep);
        b.sweepAtomic = nullptr;
        if (b.sweep)
            RpClumpForAllAtomics(b.sweep, GetAtomic, &b.sweepAtomic);
        // The reflection is the same model turned half a circle about z and set at y -28, below
        // the lane surface. Its vertical moves in Step have the opposite sign to the real one's,
        // its moves along z the same.
        b.reflectedSweep = Clone(sweep);
        if (b.reflectedSweep)
            ClumpRotate(b.reflectedSweep, 0, 0, 1, 180.0f, rwCOMBINEPOSTCONCAT);
        Move(b.reflectedSweep, x, -28.0f, 0.25f);
        b.reflectedSweepHome = Matrix(b.reflectedSweep);
        b.grab = Clone(grab);
        Move(b.grab, x, 28.0f, 0);
        b.grabHome = Matrix(b.grab);
        b.reflectedGrab = Clone(grab);
        if (b.reflectedGrab)
            ClumpRotate(b.reflectedGrab, 0, 0, 1, 180.0f, rwCOMBINEPOSTCONCAT);
        Move(b.reflectedGrab, x, -28.0f, 0.25f);
        b.reflectedGrabHome = Matrix(b.reflectedGrab);
    }
    if (sweep)
        DestroyClump(sweep);
    if (grab)
        DestroyClump(grab);
    SnackBarGuy = Load("ART\\BOWLERS\\", "ART\\BOWLERS\\FAKEBWL\\SNACKGUY.DFF");
    if (SnackBarGuy) {
        ClumpTranslate(SnackBarGuy, 0, 0, -180.0f, rwCOMBINEREPLACE);
        LoadHAnimation("ART\\BOWLERS\\FAKEBWL\\SNACKGUY.ANM", SnackBarGuy, &SnackBarGuyAnimation);
        StartAnimation(SnackBarGuy, &SnackBarGuyAnimation);
    }
}

// The random wait of 0 to 239 keeps the lanes from throwing in step with each other.
void FakeBowlerResetToIdle(int lane)
{
    if (lane < 0 || lane >= FAKE_LANES)
        return;
    _FAKEBOWLER& b = FakeBowlers[lane];
    SetHAnimation(b.clump, &b.animations[1], nullptr);
    b.state = 1;
    b.idleTimer = static_cast<float>(RandNum(240));
}

void InitializeFakeBowlers()
{
    static const char* kTextures[6] = {"BGGUY", "BGGUY01", "GRLSTUF", "GRLSTUF01", "GRLSTUF02", "SNACKGUY"};
    // A second set-up without the stage's unload gives back what the first one made.
    DestroyFakeBowlers();
    // Cleared only after DestroyFakeBowlers, because wiping the entries first would lose the
    // pointers it has to free.
    for (_FAKEBOWLER& b : FakeBowlers)
        std::memset(&b, 0, sizeof b);
    std::memset(FakeBowlerStatus, 0, sizeof FakeBowlerStatus);
    // The archive stays open across the texture and model reads below and is closed once
    // LoadFakeBowlers is done.
    FUCOpen(const_cast<char*>("GCNFUCS/FAKEBWL.FUC"), 0, 0);
    RwImageSetPath("ART\\BOWLERS\\FAKEBWL\\");
    for (const char* name : kTextures) {
        // Read once into the scene's dictionary, which keeps it (a dictionary that has it already
        // is not asked again, so no extra reference is taken).
        RwTexDictionary* dict = RwTexDictionaryGetCurrent();
        if (dict && RwTexDictionaryFindNamedTexture(dict, name))
            continue;
        if (!RwTextureRead(name, nullptr))
            DPRINTF("fakebowlers:  cannot read texture %s\n", name);
    }
    LoadFakeBowlers();
    FUCClose();
    // Without the shared block nothing is generated and every lane stays idle.
    GenerateFakeBowlersBallRoll();
    for (int lane = 0; lane < FAKE_LANES; lane++) {
        _FAKEBOWLER& b = FakeBowlers[lane];
        FakeBowlerStatus[lane] = 0;
        // Lanes only read the stored shots, so two of them may draw the same one.
        b.shot = RandNum(10);
        FakeBowlerResetToIdle(lane);
        HandleFakeAnimatedBall(&b, b.ball);
    }
    for (int lane = 0; lane < FAKE_LANES; lane++)
        RenderFakeBowlerLaneshot2(lane, nullptr, nullptr, 0);
    if (!FakeBowlerShots())
        return;
    // Turns on lanes for each side separately, drawing 2 or 3 different ones. Lane 6 counts as a
    // draw but stays off, so drawing 6 and 3 leaves only lane 3 on. Lanes 0 and 7 are turned off
    // again by HandleFakeBowlers.
    for (int side = 0; side < 2; side++) {
        const int firstLane = side == 0 ? 0 : 7, lanes = side == 0 ? 7 : 6;
        bool drawn[FAKE_LANES] = {};
        int n = 2 + RandNum(2);
        for (int k = 0; n > 0 && k < kMaxLaneDraws; k++) {
            int lane = RandNum(lanes) + firstLane;
            if (drawn[lane])
                continue;
            drawn[lane] = true;
            n--;
            if (lane != 6)
                FakeBowlerStatus[lane] = 1;
        }
    }
}

// --- per frame ------------------------------------------------------------------------------

void HandleFakeAnimatedBall(_FAKEBOWLER* bowler, RpClump* ball)
{
    if (!bowler || !ball || !RpClumpGetFrame(ball))
        return;
    RwFrame* frame = RpClumpGetFrame(ball);
    RwMatrix* m = RwFrameGetMatrix(frame);
    // While the bowler idles, and up to 3.1 in the throw animation, the ball takes the matrix of
    // node 16, the hand. After that it drops by 1.5 and moves forward by 3 per unit of time. At
    // height 4 the drop stops but the forward motion goes on, until playback takes over in state
    // 3.
    if (bowler->state == 1 || GetHAnimProgress(bowler->clump) <= 3.1f) {
        RpHAnimHierarchy* h = GetHierarchy(bowler->clump);
        if (!h || h->numNodes <= 16 || !h->pMatrixArray)
            return;  // no hand bone: the ball stays where it is
        *m = h->pMatrixArray[16];
    } else if (RwFrameGetLTM(frame)->pos.y >= 4.0f) {
        m->pos.y -= 1.5f * deltaTime;
        if (m->pos.y < 4.0f)
            m->pos.y = 4.0f;
        m->pos.z += 3.0f * deltaTime;
    }
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

static void MoveBy(RpClump* c, float x, float y, float z)
{
    if (c)
        ClumpTranslate(c, x, y, z, rwCOMBINEPOSTCONCAT);
}

static void MoveFrame(RwFrame* f, float x, float y, float z)
{
    if (!f)
        return;
    RwV3d v = {x, y, z};
    RwFrameTranslate(f, &v, rwCOMBINEPOSTCONCAT);
}

static void SetMatrix(RpClump* c, const RwMatrix& m)
{
    if (!c || !RpClumpGetFrame(c))
        return;
    *RwFrameGetMatrix(RpClumpGetFrame(c)) = m;
    RwMatrixUpdate(RwFrameGetMatrix(RpClumpGetFrame(c)));
    RwFrameUpdateObjects(RpClumpGetFrame(c));
}

// Pins still standing after the shown ball (bit 14 - i of its result).
static bool Standing(int lane, int pin)
{
    FakeShotBall* r = ShownBall(lane);
    return r && (r->result & (1 << (14 - pin)));
}

// The shift is relative, so a second call moves the pin further away. Posing the pin from a stored
// frame brings it back, and pins missing from the next ball's mask stay hidden.
static void HidePin(int lane, int pin)
{
    MoveFrame(LanePinFrames[lane][pin], 0, 1000.0f, 100.0f);
    MoveFrame(ReflectedLanePinFrames[lane][pin], 0, 1000.0f, 100.0f);
}

// A first ball that left pins is followed by the second ball of the same shot. A strike or a
// second ball leads to a new random shot.
static void ChooseNextBall(int lane)
{
    _FAKEBOWLER& b = FakeBowlers[lane];
    FakeShot* shots = FakeBowlerShots();
    if (b.shotBall == 0 && shots && !shots[b.shot].strike) {
        b.nextShot = b.shot;
        b.nextBall = 1;
    } else {
        b.nextShot = RandNum(10);
        b.nextBall = 0;
    }
}

// One time step of a lane. The order is 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 8 and back to 0: idle,
// throw, playback, grab down, sweep down, sweep forward and back, new pins, grab up, sweep up.
// After a second ball state 4 is left out, because no pins have to be picked up. State 8 comes
// last in spite of its number.
static void Step(int lane)
{
    _FAKEBOWLER& b = FakeBowlers[lane];
    const float dt = deltaTime;
    switch (b.state) {
    case 0:
        SetHAnimation(b.clump, &b.animations[1], nullptr);
        b.idleTimer = static_cast<float>(RandNum(240));
        b.state = 1;
        break;
    case 1:
        b.idleTimer -= dt;
        // Refreshed only while idling, so during the throw it still holds the x at which the ball
        // was held before the approach.
        if (b.ball && RpClumpGetFrame(b.ball))
            b.heldBallX = RwFrameGetLTM(RpClumpGetFrame(b.ball))->pos.x;
        if (b.idleTimer <= 0) {
            SetHAnimation(b.clump, &b.animations[0], nullptr);
            b.state = 2;
        }
        break;
    case 2:
        // 3.375 is the release point. A lane without the throw animation goes on at once instead
        // of waiting for a progress that would not come.
        if (GetHAnimProgress(b.clump) >= 3.375f || !b.animations[0]) {
            RenderFakeBowlerLaneshot(lane, b.ball, b.reflectedBall, 0);
            // The next ball is chosen while the current one has just been released, because the
            // bowler walks to its start during the rest of the same animation. Afterwards b.shot
            // still names the ball being played.
            ChooseNextBall(lane);
            GetFakeBallPosition(lane);
            float dummyX = DummyBall && RpClumpGetFrame(DummyBall) ? RwFrameGetLTM(RpClumpGetFrame(DummyBall))->pos.x
                                                                   : b.heldBallX;
            // The bowler aims beside the next ball's x, by 15 on lanes 0 to 6 and by 10 on the
            // others.
            b.targetX = dummyX + (lane <= 6 ? 15.0f : 10.0f);
            b.state = 3;
        }
        break;
    case 3:
        if (RenderFakeBowlerLaneshot(lane, b.ball, b.reflectedBall, 0)) {
            b.state = b.shotBall == 0 ? 4 : 5;
            b.grabTravel = b.grabClock = 0;
            // Straight into the sweep after a second ball: its clock starts from 0 too (the last
            // sweep-up left it at 28, which would end the 28-frame sweep at once).
            b.sweepTravel = b.sweepClock = 0;
        }
        break;
    case 4:
        // The grab comes down 28 units at half speed, which takes 56 units of time. grabClock
        // grows at the same rate, so both reach 28 together.
        if (b.grabTravel < 28.0f) {
            MoveBy(b.grab, 0, -0.5f * dt, 0);
            MoveBy(b.reflectedGrab, 0, 0.5f * dt, 0);
            b.grabTravel += 0.5f * dt;
        }
        b.grabClock += 0.5f * dt;
        if (b.grabClock >= 28.0f) {
            b.state = 5;
            b.grabClock = b.sweepClock = b.grabTravel = b.sweepTravel = 0;
        }
        break;
    case 5: {
        if (b.sweepTravel < 28.0f) {
            float d = dt;
            // The last step is shortened so that the sweep stops exactly 28 lower, whatever the
            // frame time.
            if (b.sweepTravel + d > 28.0f)
                d = 28.0f - b.sweepTravel;
            MoveBy(b.sweep, 0, -d, 0);
            MoveBy(b.reflectedSweep, 0, d, 0);
            b.sweepTravel += d;
        }
        b.sweepClock += dt;
        // After a first ball the grab rises again and takes the standing pins with it: 56 units of
        // time at half speed are 28 up, clear of the sweep. After a second ball nothing is lifted,
        // so 28 units of time for the sweep are enough.
        if (b.shotBall == 0) {
            MoveBy(b.grab, 0, 0.5f * dt, 0);
            MoveBy(b.reflectedGrab, 0, -0.5f * dt, 0);
            for (int pin = 0; pin < FAKE_LANE_PINS; pin++)
                if (Standing(lane, pin)) {
                    MoveFrame(LanePinFrames[lane][pin], 0, 0.5f * dt, 0);
                    MoveFrame(ReflectedLanePinFrames[lane][pin], 0, -0.5f * dt, 0);
                }
        }
        if (b.sweepClock >= (b.shotBall == 0 ? 56.0f : 28.0f)) {
            SetMatrix(b.grab, b.grabHome);
            SetMatrix(b.reflectedGrab, b.reflectedGrabHome);
            // Fallen pins go out of sight here, while b.shot and b.shotBall still name the ball
            // just played. Standing reads its result through them.
            for (int pin = 0; pin < FAKE_LANE_PINS; pin++)
                if (!Standing(lane, pin))
                    HidePin(lane, pin);
            b.grabClock = b.sweepClock = b.grabTravel = b.sweepTravel = 0;
            b.state = 6;
        }
        break;
    }
    case 6:
    case 7: {
        // Both strokes share this code: state 6 moves the sweep 38 towards +z and state 7 brings
        // it back by the same amount.
        const float dir = b.state == 6 ? 1.0f : -1.0f;
        if (b.sweepTravel < 38.0f) {
            MoveBy(b.sweep, 0, 0, dir * dt);
            MoveBy(b.reflectedSweep, 0, 0, dir * dt);
            b.sweepTravel += dt;
        }
        b.sweepClock += dt;
        if (b.sweepClock >= 38.0f) {
            b.sweepClock = b.sweepTravel = 0;
            b.state = b.state == 6 ? 7 : 9;
        }
        break;
    }
    case 9:
        // From here on Standing and the playback refer to the next ball. Its starting pins are
        // posed on the deck and then raised by 28, so that state 10 can lower them together with
        // the grab.
        b.shot = b.nextShot;
        b.shotBall = b.nextBall;
        DisplayBallPathFrames[lane] = 0;
        RenderFakeBowlerLaneshot(lane, b.ball, b.reflectedBall, 1);
        for (int pin = 0; pin < FAKE_LANE_PINS; pin++) {
            MoveFrame(LanePinFrames[lane][pin], 0, 28.0f, 0);
            MoveFrame(ReflectedLanePinFrames[lane][pin], 0, -28.0f, 0);
        }
        b.grabTravel = b.grabClock = 0;
        b.state = 10;
        break;
    // Pins and grab go down at the same rate and stop together, which makes the grab appear to set
    // the pins.
    case 10:
        if (b.grabTravel < 28.0f) {
            for (int pin = 0; pin < FAKE_LANE_PINS; pin++) {
                MoveFrame(LanePinFrames[lane][pin], 0, -0.5f * dt, 0);
                MoveFrame(ReflectedLanePinFrames[lane][pin], 0, 0.5f * dt, 0);
            }
            MoveBy(b.grab, 0, -0.5f * dt, 0);
            MoveBy(b.reflectedGrab, 0, 0.5f * dt, 0);
            b.grabTravel += 0.5f * dt;
        }
        if (b.grabTravel >= 28.0f) {
            b.grabTravel = b.grabClock = 0;
            b.state = 11;
        }
        break;
    case 11:
        MoveBy(b.grab, 0, 0.5f * dt, 0);
        MoveBy(b.reflectedGrab, 0, -0.5f * dt, 0);
        b.grabClock += dt;
        // 56 units of time at half speed are the 28 the grab came down, and the saved matrix then
        // puts it exactly home.
        if (b.grabClock >= 56.0f) {
            SetMatrix(b.grab, b.grabHome);
            SetMatrix(b.reflectedGrab, b.reflectedGrabHome);
            b.sweepClock = b.sweepTravel = 0;
            b.state = 8;
        }
        break;
    // Undoes the sweep's descent from state 5 and restores its home matrix, so the next cycle
    // starts from the same place.
    case 8:
        MoveBy(b.sweep, 0, dt, 0);
        MoveBy(b.reflectedSweep, 0, -dt, 0);
        b.sweepClock += dt;
        if (b.sweepClock >= 28.0f) {
            SetMatrix(b.sweep, b.sweepHome);
            SetMatrix(b.reflectedSweep, b.reflectedSweepHome);
            b.state = 0;
        }
        break;
    default:
        DPRINTF("Fakebowler #%d reached an unknown state\n", lane);
        FakeBowlerResetToIdle(lane);
        break;
    }
}

void HandleFakeBowlers()
{
    // The two lanes next to the played one are switched off on every call, even while paused,
    // which overrides a status set elsewhere.
    FakeBowlerStatus[0] = 0;
    FakeBowlerStatus[7] = 0;
    if (PauseMenuIsPaused())
        return;
    for (int lane = 0; lane < FAKE_LANES; lane++) {
        if (!FakeBowlerStatus[lane])
            continue;
        _FAKEBOWLER& b = FakeBowlers[lane];
        int ended = UpdateHAnimation(b.clump, deltaTime * 0.025f);
        // When the throw animation ends before the pinsetter is done, the bowler goes back to the
        // idle one. The long timer is only a placeholder, since state 0 draws a new wait before
        // the countdown begins again.
        if (b.state != 1 && ended) {
            SetHAnimation(b.clump, &b.animations[1], nullptr);
            b.idleTimer = 10000.0f;
        }
        float t = GetHAnimProgress(b.clump);
        // The sidestep to the next ball's start. The animation runs at 0.025 per unit of time, so
        // the window from 9.225 to 10.825 lasts 1.6 / 0.025 = 64 units. Dividing the distance by
        // just under 64 spreads it evenly over the window.
        if (t >= 9.225f && t <= 10.825f)
            MoveBy(b.clump, (b.targetX - b.heldBallX) / 63.999977f * deltaTime, 0, 0);
        Step(lane);
    }
}

// --- drawing --------------------------------------------------------------------------------

static RwCamera* ViewCamera()
{
    if (RwCamera* c = CameraControlGetCamera())
        return c;
    return WorldPointer ? WorldPointer->camera : nullptr;
}

// A missing camera or atomic counts as not visible, so whatever depends on the test is left
// undrawn.
static bool Visible(RwCamera* camera, RpAtomic* atomic)
{
    if (!camera || !atomic)
        return false;
    const RwSphere* s = RpAtomicGetWorldBoundingSphere(atomic);
    return s && RwCameraFrustumTestSphere(camera, s) != rwSPHEREOUTSIDE;
}

static void Draw(RpClump* c)
{
    if (c)
        RpClumpRender(c);
}

void RenderFakeBowlers()
{
    RwCamera* camera = ViewCamera();
    const bool paused = PauseMenuIsPaused() != 0;
    if (SnackBarGuy) {
        if (!paused)
            UpdateHAnimation(SnackBarGuy, deltaTime * 0.012f);
        Draw(SnackBarGuy);
    }
    for (int lane = 0; lane < FAKE_LANES; lane++) {
        if (!FakeBowlerStatus[lane])
            continue;
        _FAKEBOWLER& b = FakeBowlers[lane];
        if (Visible(camera, b.atomic))
            Draw(b.clump);
        // The sweep's atomic stands for the whole pinsetter, so the grab and the housing are drawn
        // or skipped with it.
        if (Visible(camera, b.sweepAtomic)) {
            Draw(b.sweep);
            Draw(b.grab);
            // The housing is drawn without writing depth, so it does not hide things drawn later
            // behind it. The state is global and has to be turned on again for the draws that
            // follow.
            RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(FALSE));
            Draw(b.housing);
            RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(TRUE));
        }
        // Outside playback the ball is placed by the hand or the release glide. In state 3 the
        // stored path has already posed it, and this call would overwrite that.
        if (b.state != 3 && !paused)
            HandleFakeAnimatedBall(&b, b.ball);
        Draw(b.ball);
    }
}

void RenderFakeBowlersReflected()
{
    // Uses the world's camera directly, without the override hook of ViewCamera. Bowlers have no
    // reflected model, so only the pinsetter and the ball are drawn.
    RwCamera* camera = WorldPointer ? WorldPointer->camera : nullptr;
    for (int lane = 0; lane < FAKE_LANES; lane++) {
        if (!FakeBowlerStatus[lane])
            continue;
        _FAKEBOWLER& b = FakeBowlers[lane];
        if (!Visible(camera, b.sweepAtomic))
            continue;
        Draw(b.reflectedSweep);
        Draw(b.reflectedGrab);
        Draw(b.reflectedBall);
    }
}

// Lane 6 is refused, as in the set-up draw, so its status stays 0.
void SetFakeBowlerStatus(int lane, int status)
{
    if (lane >= 0 && lane < FAKE_LANES && lane != 6)
        FakeBowlerStatus[lane] = status;
}

// Hides the pins that the shown ball knocked down, for use after the pin frames have been placed
// again. The second argument is ignored.
void PushFakePinsBack(int lane, int)
{
    if (lane < 0 || lane >= FAKE_LANES)
        return;
    for (int pin = 0; pin < FAKE_LANE_PINS; pin++)
        if (!Standing(lane, pin))
            HidePin(lane, pin);
}

// Each pointer is set to null once its object is gone, so a second call finds nothing to free. The
// shot block and the pin frame tables are left alone.
void DestroyFakeBowlers()
{
    auto destroy = [](RpClump*& c) {
        if (c)
            DestroyClump(c);
        c = nullptr;
    };
    for (RpClump*& c : FakeBalls)
        destroy(c);
    for (RpClump*& c : BowlerPool)
        destroy(c);
    destroy(SnackBarGuy);
    if (SnackBarGuyAnimation)
        RtAnimAnimationDestroy(SnackBarGuyAnimation);
    SnackBarGuyAnimation = nullptr;
    for (_FAKEBOWLER& b : FakeBowlers) {
        destroy(b.clump);
        destroy(b.housing);
        destroy(b.ball);
        destroy(b.reflectedBall);
        destroy(b.sweep);
        destroy(b.reflectedSweep);
        destroy(b.grab);
        destroy(b.reflectedGrab);
        b.atomic = nullptr;
        b.sweepAtomic = nullptr;
    }
    // Only lane 0's animations are destroyed, because the other lanes hold copies of the same
    // pointers and would free them twice. The loop after this clears those copies.
    for (RtAnimAnimation*& a : FakeBowlers[0].animations) {
        if (a)
            RtAnimAnimationDestroy(a);
        a = nullptr;
    }
    for (_FAKEBOWLER& b : FakeBowlers)
        b.animations[0] = b.animations[1] = nullptr;
    destroy(DummyBall);
    std::memset(FakeBowlerStatus, 0, sizeof FakeBowlerStatus);
}
