// Aiming: the bowler view and the arrow view, the glide between them along the aim spline, the
// close-up intro, and the aim line drawn from a roll-phase preview of the shot.
#include "shot/aim.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "bowler/hanim.h"
#include "match/camera.h"
#include "match/letterfx.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rphanim.h"
#include "rpspline.h"
#include "rpworld.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "shot/meter.h"
#include "standin/standin.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The eye position the bowler view rests at. It equals the last point of kAimSplineControlPoints,
// and BowlerCloseupCancel puts the camera here too, so these values must change together.
const RwV3d kBowlerViewPosition = {0.0f, 80.0f, -295.0f};
const float kBowlerViewAngle = 14.5f;
// Limits shared by mAimX and BowlerTranslation.x, both in units of a tenth of a world unit.
const float kAimMin = 5.0f;
const float kAimMax = 415.0f;
const float kArrowZ = 175.0f;
const float kDefaultAnimationSpeed = 0.025f;
// A glide ends within this of its end: fifty steps of 0.02 in single precision fall just short.
const float kGlideEndSlack = 1e-4f;

// Listed from the arrow end to the bowler end, so CameraInterp serves directly as the path
// parameter: 0 is the arrow view, 1 the bowler view.
RwV3d kAimSplineControlPoints[4] = {{0, 30, 70}, {0, 60, -40}, {0, 100, -150}, {0, 80, -295}};
const RwV3d kBowlerLoopSplineControlPoints[4] = {{0, 59, -30}, {100, 67, -70}, {100, 74, -265}, {0, 80, -295}};
const RwV3d kBowlerLoopSplineControlPointsAI[7] = {{0, 59, -30},     {100, 70, -70},  {100, 70, -265}, {0, 80, -295},
                                                   {-100, 70, -265}, {-100, 70, -70}, {0, 59, -30}};

enum StepDirection { STEP_NONE, STEP_RIGHT, STEP_LEFT };

// The hold state of one view: frames of delay left and the remembered inputs' value cells.
struct HoldState {
    // Counted in calls, not scaled by deltaTime. The two pointers refer to live input cells that
    // are read again on later calls, so they must outlive the hold.
    int delay;
    s8* right;
    s8* left;
};

// RwRenderStateSet takes each state's value as a pointer, so integer modes are carried in one.
void* StateValue(intptr_t v) { return reinterpret_cast<void*>(v); }

// Converted to float before the sign is dropped, so -128 gives 128, which an s8 could not hold.
float Strength(const s8* cell) { return std::fabs(static_cast<float>(*cell)); }

}  // namespace

float CoordScale = 10.0f;
float mAimX = 0.0f;
RwV3d BowlerTranslation = {0.0f, 0.0f, 0.0f};
int AimScreenState = AIM_ARROW_VIEW;
float CameraInterp = 1.0f;
RwV3d CameraDeltaVector = kAimSplineControlPoints[3];
float CameraDeltaAngle = kBowlerViewAngle;
RpSpline* AimSpline = nullptr;
RpSpline* BowlerLoopSpline = nullptr;
RpClump* AimArrow = nullptr;
RpClump* ReflectedAimArrow = nullptr;
// Found by InitializeAim and owned by the clumps; after a clump is replaced the search has to run
// again.
RpAtomic* AimArrowAtomic = nullptr;
RpAtomic* AimArrowReflectedAtomic = nullptr;
// No intro has run: the close-up counts as finished.
int CloseupScreenState = CLOSEUP_DONE;
float CloseupWaitPeriod = 0.0f;
float CloseupInterp = 0.0f;
RwV3d LookAt1 = {0.0f, 0.0f, 0.0f};
float BowlerAimAnimationSpeed = kDefaultAnimationSpeed;
float BowlerAnimScale = 3000.0f;

static HoldState sArrowHold = {0, nullptr, nullptr};
static HoldState sBowlerHold = {0, nullptr, nullptr};

// Two vertices for each pair: entry 2n is one edge of the band and 2n + 1 the other.
static RwV3d VerticesV3d[AIM_LINE_MAX_PAIRS * 2];
static RwUInt16 Indices[AIM_LINE_MAX_INDICES];
static RwIm3DVertex Vertices[AIM_LINE_MAX_INDICES];
static RwIm3DVertex ArrowHeadVertices[20];
static int sPairCount = 0;
static int sIndexCount = 0;
static int sHeads = 0;
static float sLimitZ = 0.0f;

// --- splines ---------------------------------------------------------------------------------

void CreateAimSpline()
{
    // Frees an earlier spline first, so creating twice does not leak one.
    DestroyAimSpline();
    AimSpline = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, kAimSplineControlPoints);
}

void DestroyAimSpline()
{
    if (AimSpline)
        RpSplineDestroy(AimSpline);
    AimSpline = nullptr;
}

static void SplinePoint(RpSpline* spline, float t, RwV3d* out)
{
    // Without a spline *out keeps its value, so a glide still changes the angle and state while
    // the camera position stays put.
    if (spline)
        RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, t, out, nullptr);
}

// --- arrows ----------------------------------------------------------------------------------

RpAtomic* GetFirstAtomic(RpAtomic* atomic, void* out)
{
    *static_cast<RpAtomic**>(out) = atomic;
    // A null return ends RpClumpForAllAtomics, so the first atomic visited is the one stored.
    return nullptr;
}

RpAtomic* GetLastAtomic(RpAtomic* atomic, void* out)
{
    *static_cast<RpAtomic**>(out) = atomic;
    // Returning the atomic lets the walk go on, and each visit overwrites *out, so the last atomic
    // remains.
    return atomic;
}

static void PlaceArrows(float mirrorY)
{
    // The aim value 210 lands on world x 0, and the limits 5 and 415 on -20.5 and 20.5.
    const float x = mAimX / CoordScale - 21.0f;
    if (AimArrow)
        ClumpTranslate(AimArrow, x, 0.0f, kArrowZ, rwCOMBINEREPLACE);
    if (ReflectedAimArrow) {
        // The half turn about x replaces the old matrix and flips the model upside down; the move
        // is combined after it, so the offsets stay in the unrotated axes. In the other order the
        // turn would also flip mirrorY and kArrowZ.
        ClumpRotate(ReflectedAimArrow, 1.0f, 0.0f, 0.0f, 180.0f, rwCOMBINEREPLACE);
        ClumpTranslate(ReflectedAimArrow, x, mirrorY, kArrowZ, rwCOMBINEPOSTCONCAT);
    }
}

void InitializeAim()
{
    mAimX = 147.0f + static_cast<float>(RandNum(120));
    PlaceArrows(0.0f);
    // Cleared before the search, so a missing or empty clump leaves null and not an atomic from an
    // earlier set-up.
    AimArrowAtomic = nullptr;
    AimArrowReflectedAtomic = nullptr;
    if (AimArrow)
        RpClumpForAllAtomics(AimArrow, GetLastAtomic, &AimArrowAtomic);
    if (ReflectedAimArrow)
        RpClumpForAllAtomics(ReflectedAimArrow, GetFirstAtomic, &AimArrowReflectedAtomic);
}

// --- views -----------------------------------------------------------------------------------

void InitializeBowlerAim(_MYBOWLER* bowler)
{
    BowlerTranslation = {140.563f, 0.0f, 0.0f};
    if (bowler && bowler->clump) {
        const int t = bowler->approachType;
        const bool left = t == 1 || t == 3 || t == 5;
        // Types 1, 3 and 5 move the clump by 14 - 49.4438 = -35.4438, the others by 14 - 27.4438 =
        // -13.4438. The move is added to the present matrix, so the clump must be at its starting
        // place when this runs.
        const float across = 14.0f - (left ? 494.438f : 274.438f) / CoordScale;
        ClumpTranslate(bowler->clump, across, 0.0f, 0.0f, rwCOMBINEPOSTCONCAT);
    }
    CameraDeltaVector = kBowlerViewPosition;
    AimScreenState = AIM_BOWLER_VIEW;
    CameraInterp = 1.0f;
    CameraDeltaAngle = kBowlerViewAngle;
    // Drops cells remembered from an earlier turn, so an input held then cannot move the new
    // bowler.
    sArrowHold = {0, nullptr, nullptr};
    sBowlerHold = {0, nullptr, nullptr};
}

static bool Paused() { return PauseMenuIsPaused() != 0; }
static bool FadingOut() { return FadeGetState() == FADE_OUT; }

static void Glide()
{
    if (AimScreenState == AIM_TO_BOWLER) {
        // At deltaTime 1 a full glide takes fifty calls. A reversal halfway continues from the
        // current CameraInterp and does not jump to an end.
        CameraInterp += 0.02f * deltaTime;
        if (CameraInterp >= 1.0f - kGlideEndSlack) {
            CameraInterp = 1.0f;
            AimScreenState = AIM_BOWLER_VIEW;
        }
    } else if (AimScreenState == AIM_TO_ARROW) {
        CameraInterp -= 0.02f * deltaTime;
        if (CameraInterp <= kGlideEndSlack) {
            CameraInterp = 0.0f;
            AimScreenState = AIM_ARROW_VIEW;
        }
    } else {
        // A settled view returns before the camera is written, so values given through AimSetState
        // stay in force.
        return;
    }
    // Gives 15 degrees at the arrow view and 14.5 at the bowler view, the same as
    // kBowlerViewAngle, so the angle does not jump when the glide ends.
    CameraDeltaAngle = 15.0f - 0.5f * CameraInterp;
    SplinePoint(AimSpline, CameraInterp, &CameraDeltaVector);
}

// The frames after a press: the delay counts down, then each remembered source still held
// calls move with its strength (right first); a released one is forgotten.
template <typename Move> static void HoldSources(HoldState* hold, Move move)
{
    if (hold->delay > 0) {
        hold->delay--;
        return;
    }
    if (hold->right) {
        if (*hold->right != 0)
            move(STEP_RIGHT, Strength(hold->right));
        else
            hold->right = nullptr;
    }
    // With both sources held, the effect depends on move: the arrow's moves add up and work
    // against each other, while the bowler's step overwrites its result, so left wins there.
    if (hold->left) {
        if (*hold->left != 0)
            move(STEP_LEFT, Strength(hold->left));
        else
            hold->left = nullptr;
    }
}

// Runs one frame of aiming and returns 1 only when the meter is started from the arrow view. An
// error display or pause freezes everything; when only input is barred, the spin meter and the
// glide still advance. The bowler view and the glide towards it are handed to
// BowlerAimMovePointer, while the glide back to the arrow already accepts arrow input.
int AimMovePointer(_MYBOWLER* bowler, int inputAllowed)
{
    if (!bowler || GameErrorDisplay || Paused())
        return 0;
    HandleSpinMeter(bowler);
    Glide();
    // Tested after Glide, so the frame in which a glide ends is already handled by the view it
    // reached.
    if (AimScreenState == AIM_BOWLER_VIEW || AimScreenState == AIM_TO_BOWLER) {
        BowlerAimMovePointer(bowler, inputAllowed);
        return 0;
    }
    if (!inputAllowed || FadingOut())
        return 0;

    const PadID pad = bowler->pad;
    auto moveAim = [](StepDirection d, float v) {
        // Strength 64 at deltaTime 1 moves the aim by 2 units, and 128 by 4. Right lowers mAimX.
        const float step = 4.0f * deltaTime * v / 128.0f;
        mAimX += d == STEP_RIGHT ? -step : step;
    };
    if (InputCheck(pad, IM_AIMPOINTERTOBOWLER, 1)) {
        AimScreenState = AIM_TO_BOWLER;
        return 0;
    }
    // A fresh press moves at once and then starts the delay, so a short tap gives a single step
    // while a hold begins to repeat after the pause.
    if (s8* v = InputCheck(pad, IM_AIMPOINTERRIGHT, 1)) {
        sArrowHold.right = v;
        moveAim(STEP_RIGHT, Strength(v));
        sArrowHold.delay = AIM_HOLD_DELAY;
    } else if (s8* l = InputCheck(pad, IM_AIMPOINTERLEFT, 1)) {
        sArrowHold.left = l;
        moveAim(STEP_LEFT, Strength(l));
        sArrowHold.delay = AIM_HOLD_DELAY;
    } else if (InputCheck(pad, IM_CHANGEBALL, 1)) {
        InitBallSelectScreen(bowler);
    } else {
        HoldSources(&sArrowHold, moveAim);
    }

    if (mAimX < kAimMin)
        mAimX = kAimMin;
    if (mAimX > kAimMax)
        mAimX = kAimMax;
    PlaceArrows(-0.25f);
    // The spin goes on the atomics because PlaceArrows rebuilds the clumps' matrices each time and
    // would wipe a turn kept there. The reflected one turns by the opposite angle since its clump
    // is upside down, so both appear to turn the same way.
    if (AimArrowAtomic)
        AtomicRotate(AimArrowAtomic, 0.0f, 1.0f, 0.0f, 3.0f * deltaTime, rwCOMBINEPRECONCAT);
    if (ReflectedAimArrow && AimArrowReflectedAtomic)
        AtomicRotate(AimArrowReflectedAtomic, 0.0f, 1.0f, 0.0f, -3.0f * deltaTime, rwCOMBINEPRECONCAT);

    return InputCheck(pad, IM_STARTMETER, 1) ? 1 : 0;
}

// Relies on the idle animations standing together in the enum between these two; one added outside
// the range would be replaced by ANIM_IDLE2.
static bool PlayingIdle(BowlerAnimationType a) { return a >= ANIM_IDLE2 && a <= ANIM_HEADROLL; }

// Moves the stance by one frame and picks the matching animation. The wanted move is gathered in m
// and its direction in d, then limited, and only then applied to BowlerTranslation and the clump
// together.
int BowlerAimMovePointer(_MYBOWLER* bowler, int inputAllowed)
{
    if (!bowler || Paused() || !inputAllowed || FadingOut())
        return 0;
    BowlerAimAnimationSpeed = 0.0f;
    float m = 0.0f;
    StepDirection d = STEP_NONE;
    auto step = [&m, &d](StepDirection dir, float v) {
        // Strength 75 gives 75 / 3000 = 0.025, the same rate as the default; a stronger push plays
        // the step faster.
        BowlerAimAnimationSpeed = v / BowlerAnimScale;
        // Works out to strength / 32 at deltaTime 1, the same rate as the arrow: 64 moves 2 units.
        const float size = 0.5f * deltaTime * v * 0.0625f;
        m = dir == STEP_RIGHT ? -size : size;
        d = dir;
    };

    const PadID pad = bowler->pad;
    if (InputCheck(pad, IM_BOWLERTOAIMPOINTER, 1)) {
        AimScreenState = AIM_TO_ARROW;
        return 0;
    }
    if (s8* v = InputCheck(pad, IM_BOWLERMOVERIGHT, 1)) {
        sBowlerHold.right = v;
        sBowlerHold.delay = AIM_HOLD_DELAY;
        step(STEP_RIGHT, Strength(v));
    } else if (s8* l = InputCheck(pad, IM_BOWLERMOVELEFT, 1)) {
        sBowlerHold.left = l;
        sBowlerHold.delay = AIM_HOLD_DELAY;
        step(STEP_LEFT, Strength(l));
    } else if (InputCheck(pad, IM_CHANGEBALL, 1)) {
        InitBallSelectScreen(bowler);
    } else {
        HoldSources(&sBowlerHold, step);
    }

    // The stance changes only in the first 0.6 s of each step animation.
    if (m != 0.0f && GetHAnimProgress(bowler->clump) >= 0.6f)
        m = 0.0f;
    const float x = BowlerTranslation.x;
    // From 6 a move of -2 would reach 4, so it is cut to -1 and lands on 5. Pushing on into the
    // limit clears d, which shows the idle and not a step on the spot. A step away keeps its
    // direction even when m is 0 late in the animation.
    if (x + m <= kAimMin) {
        m = kAimMin - x;
        if (d == STEP_RIGHT)
            d = STEP_NONE;
    } else if (x + m >= kAimMax) {
        m = kAimMax - x;
        if (d == STEP_LEFT)
            d = STEP_NONE;
    }

    const BowlerAnimationType playing = BowlerGetAnimation(bowler);
    // The toss is neither interrupted nor moved, so this must come before the translation is
    // changed.
    if (playing == ANIM_BALLTOSS) {
        BowlerAimAnimationSpeed = kDefaultAnimationSpeed;
        return 0;
    }
    // The stance is kept in tenths and the clump in world units, hence the division by CoordScale;
    // both must change in the same step or the aim line would start away from the bowler.
    BowlerTranslation.x += m;
    if (bowler->clump && m != 0.0f)
        ClumpTranslate(bowler->clump, m / CoordScale, 0.0f, 0.0f, rwCOMBINEPOSTCONCAT);
    if (d == STEP_NONE) {
        BowlerAimAnimationSpeed = kDefaultAnimationSpeed;
        if (!PlayingIdle(playing))
            BowlerSetAnimation(bowler, ANIM_IDLE2);
    } else if (d == STEP_RIGHT) {
        // Asked for only when another animation is playing, so a held direction does not request
        // the same step every frame.
        if (playing != ANIM_STEPR)
            BowlerSetAnimation(bowler, ANIM_STEPR);
    } else if (playing != ANIM_STEPL) {
        BowlerSetAnimation(bowler, ANIM_STEPL);
    }
    return 0;
}

void AimCheckPickedClumps(_MYBOWLER*) {}

void AimSetState(int state, RwV3d* position, float angle)
{
    // CameraInterp is left alone, so a glide state set here starts from whatever value it has.
    AimScreenState = state;
    if (position)
        CameraDeltaVector = *position;
    CameraDeltaAngle = angle;
}

// From 10 to 20 at t 0.25 gives 12.5. t is not clamped, so values outside 0 to 1 run past the
// ends.
void InterpolateCamera(float t, float from, float to) { CameraDeltaAngle = from + (to - from) * t; }

// --- close-up --------------------------------------------------------------------------------

static RwCamera* WorldCamera() { return WorldPointer ? WorldPointer->camera : nullptr; }

static void Reoptimise(RwCamera* camera)
{
    // The matrix was edited directly, so its cached type flags are recomputed, and the frame is
    // then marked as changed so that the camera attached to it follows.
    RwFrame* frame = RwCameraGetFrame(camera);
    RwMatrixOptimize(RwFrameGetMatrix(frame), nullptr);
    RwFrameUpdateObjects(frame);
}

// The look-at point from the bone matrices; false (LookAt1 left alone) without enough bones.
static bool HeadLookAt(_MYBOWLER* bowler, RwV3d* out)
{
    RpHAnimHierarchy* h = bowler->clump ? GetHierarchy(bowler->clump) : nullptr;
    RwMatrix* bones = h ? RpHAnimHierarchyGetMatrixArray(h) : nullptr;
    // Eight nodes are needed because bone 7 is read below.
    if (!bones || h->numNodes < 8)
        return false;
    out->x = bones[6].pos.x;
    out->z = bones[4].pos.z;
    // These two models take bone 6 for the height, or 5 above bone 7 with big heads. The others
    // use bone 6 with big heads and otherwise the middle of bones 4 and 5: heights 50 and 54 give
    // 52.
    const bool alienOrRobot = bowler->model == BOWLER_ALIEN || bowler->model == BOWLER_ROBOT;
    if (alienOrRobot)
        out->y = BigHeadMode ? bones[7].pos.y + 5.0f : bones[6].pos.y;
    else if (BigHeadMode)
        out->y = bones[6].pos.y;
    else
        out->y = (bones[4].pos.y + bones[5].pos.y) * 0.5f;
    return true;
}

void InitializeBowlerCloseup(_MYBOWLER* bowler)
{
    CloseupScreenState = CLOSEUP_WAITING;
    CloseupWaitPeriod = 0.0f;
    CloseupInterp = 0.0f;
    // The old path goes before the bowler test, so a null bowler leaves no path and the close-up
    // places no camera.
    DestroyBowlerCloseup();
    if (!bowler)
        return;
    HeadLookAt(bowler, &LookAt1);
    if (bowler->aiType == AI_HUMAN) {
        RwV3d p[4];
        for (int i = 0; i < 4; i++) {
            p[i] = kBowlerLoopSplineControlPoints[i];
            // The path follows the bowler along the lane; at LookAt1.z = -103 the shift is zero
            // and the constants apply as written. Only the first two points follow sideways, so
            // the path starts at the bowler and heads for the centre line.
            p[i].z += LookAt1.z + 103.0f;
            if (i < 2)
                p[i].x += LookAt1.x;
        }
        p[0].y = LookAt1.y;
        BowlerLoopSpline = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, p);
    } else {
        RwV3d p[7];
        for (int i = 0; i < 7; i++) {
            p[i] = kBowlerLoopSplineControlPointsAI[i];
            p[i].x += LookAt1.x;
            p[i].z += LookAt1.z + 103.0f;
        }
        // The first and last control points get the same height and already share x and z, so the
        // path around a computer bowler closes on itself.
        p[0].y = LookAt1.y;
        p[6].y = LookAt1.y;
        BowlerLoopSpline = RpSplineCreate(7, rpSPLINETYPEOPENLOOPBSPLINE, p);
    }
}

// The camera at the close-up path's point t looking at target.
static void PlaceCloseupCamera(RwCamera* camera, RwV3d* eye, RwV3d* target)
{
    // Without a path SplinePoint leaves the eye at the origin, so the camera is not touched.
    if (!camera || !BowlerLoopSpline)
        return;
    CameraLookAt(camera, eye, target);
    Reoptimise(camera);
}

void BowlerCloseupMoveCamera(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    // The prompt and the skip wait until the letter effect is done. Skipping ends a demo as well,
    // and then jumps straight to the bowler view.
    if (LetterFXDone()) {
        MenuDrawScreenPrompt();
        if (InputCheck(bowler->pad, IM_SPECIALEND, 1)) {
            if (GameMode == GM_DEMO)
                DemoEnd();
            CloseupInterp = 1.0f;
            BowlerCloseupCancel();
            return;
        }
    }
    RwCamera* camera = WorldCamera();
    RwV3d eye = {0.0f, 0.0f, 0.0f};
    switch (CloseupScreenState) {
    case CLOSEUP_WAITING:
        // An error display stops the clock, but the camera is still placed each frame.
        if (!GameErrorDisplay)
            CloseupWaitPeriod += deltaTime;
        SplinePoint(BowlerLoopSpline, 0.0f, &eye);
        PlaceCloseupCamera(camera, &eye, &LookAt1);
        if (CloseupWaitPeriod >= static_cast<float>(AIM_CLOSEUP_WAIT)) {
            CloseupScreenState = CLOSEUP_MOVING;
            CloseupWaitPeriod = 0.0f;
        }
        break;
    case CLOSEUP_MOVING: {
        const bool human = bowler->aiType == AI_HUMAN;
        if (!GameErrorDisplay) {
            // At deltaTime 1 a human's path takes about 143 calls and a computer bowler's about
            // 334.
            CloseupInterp += (human ? 0.007f : 0.003f) * deltaTime;
            if (CloseupInterp > 1.0f)
                CloseupInterp = 1.0f;
        }
        const float t = CloseupInterp;
        SplinePoint(BowlerLoopSpline, t, &eye);
        if (human) {
            // Levels out and swings to the lane's centre line, then tilts down to the bowler view.
            RwV3d target = {LookAt1.x * (1.0f - t), eye.y, LookAt1.z};
            PlaceCloseupCamera(camera, &eye, &target);
            CameraDeltaAngle = kBowlerViewAngle * t;
            if (camera && BowlerLoopSpline) {
                // Combined in front, so the tilt is about the camera's own x axis on top of the
                // look-at direction just set. Halfway it is 7.25 degrees, and at the end it
                // matches the bowler view's 14.5.
                CameraRotate(camera, 1.0f, 0.0f, 0.0f, CameraDeltaAngle, rwCOMBINEPRECONCAT);
                Reoptimise(camera);
            }
        } else {
            PlaceCloseupCamera(camera, &eye, &LookAt1);
        }
        // Tested after the camera is placed, so the end point itself is shown for one frame.
        if (t >= 1.0f) {
            CloseupScreenState = CLOSEUP_DONE;
            CloseupInterp = 0.0f;
        }
        break;
    }
    default:
        break;
    }
}

void BowlerCloseupCancel()
{
    // An intro that has already finished must not pull the camera back, since another view may be
    // using it.
    if (CloseupScreenState == CLOSEUP_DONE)
        return;
    CameraDeltaVector = kBowlerViewPosition;
    CloseupScreenState = CLOSEUP_DONE;
    CameraDeltaAngle = kBowlerViewAngle;
    RwCamera* camera = WorldCamera();
    if (!camera)
        return;
    // The rotation replaces the matrix and the translation is combined after it, so the camera
    // ends exactly at kBowlerViewPosition; the other way round the position would be lost.
    RwMatrixSetIdentity(RwFrameGetMatrix(RwCameraGetFrame(camera)));
    CameraRotate(camera, 1.0f, 0.0f, 0.0f, kBowlerViewAngle, rwCOMBINEREPLACE);
    CameraTranslate(camera, kBowlerViewPosition.x, kBowlerViewPosition.y, kBowlerViewPosition.z, rwCOMBINEPOSTCONCAT);
    Reoptimise(camera);
}

int BowlerCloseupDone() { return CloseupScreenState == CLOSEUP_DONE ? 1 : 0; }

void DestroyBowlerCloseup()
{
    if (BowlerLoopSpline)
        RpSplineDestroy(BowlerLoopSpline);
    BowlerLoopSpline = nullptr;
}

// --- aim line --------------------------------------------------------------------------------

// The ball's record in recorded frame f, or NULL when the frame has none.
static const RefFrame_t* BallRecord(int f)
{
    // A frame stores its records packed, one for each set bit, with the ball behind the pins. With
    // PhysDataIndex 40 and three pin bits set, the ball is record 43.
    const u16 mask = PhysPinsMask[f];
    if (!(mask & PINMASK_BALL))
        return nullptr;
    const int index = PhysDataIndex[f] + std::popcount(static_cast<unsigned>(mask & ~PINMASK_BALL));
    return index >= 0 && index < MAX_PHYS_RECORDS ? &PhysOrientFrame[index] : nullptr;
}

// Walks the recording into band pairs and triangles; the walk stops at the limit, at the end of
// the recording and where the buffers are full.
static void BuildBand(float limitZ)
{
    sPairCount = 0;
    sIndexCount = 0;
    float lastZ = 0.0f;
    const int frames = NumPhysFrames < MAX_PHYS_FRAMES ? NumPhysFrames : MAX_PHYS_FRAMES;
    for (int f = 1; f < frames; f++) {
        const RefFrame_t* r = BallRecord(f);
        if (!r)
            continue;
        const float z = r->position.z;
        // Written as a negated test so that a position that is not a number also ends the walk.
        if (!(z <= limitZ))
            break;
        // Pairs lie more than one physics unit apart, which keeps the band within its buffers and
        // gives each segment a usable direction. A ball that stands still or rolls back adds
        // nothing.
        if (sPairCount > 0 && !(z - lastZ > 1.0f))
            continue;
        if (sPairCount >= AIM_LINE_MAX_PAIRS || (sPairCount > 0 && sIndexCount + 6 > AIM_LINE_MAX_INDICES))
            break;
        const float x = r->position.x;
        // Physics units are four times a world unit, and the two edges lie one unit either side of
        // 4x - 21, the same centring as the arrow: x 5.25 gives -1 and 1.
        VerticesV3d[2 * sPairCount] = {4.0f * x - 22.0f, 0.0f, 4.0f * z};
        VerticesV3d[2 * sPairCount + 1] = {4.0f * x - 20.0f, 0.0f, 4.0f * z};
        if (sPairCount > 0) {
            // k is the first vertex of the previous pair. The second pair has k 0 and adds
            // triangles 2,1,0 and 1,2,3, so n pairs make 6(n - 1) indices.
            const RwUInt16 k = static_cast<RwUInt16>(2 * (sPairCount - 1));
            const RwUInt16 tri[6] = {
                static_cast<RwUInt16>(k + 2), static_cast<RwUInt16>(k + 1), k,
                static_cast<RwUInt16>(k + 1), static_cast<RwUInt16>(k + 2), static_cast<RwUInt16>(k + 3)};
            for (RwUInt16 i : tri)
                Indices[sIndexCount++] = i;
        }
        sPairCount++;
        lastZ = z;
    }
}

static void SetRed(RwIm3DVertex* v, float x, float y, float z)
{
    RwIm3DVertexSetPos(v, x, y, z);
    RwIm3DVertexSetNormal(v, 0.0f, 1.0f, 0.0f);
    RwIm3DVertexSetU(v, 0.0f);
    RwIm3DVertexSetV(v, 0.0f);
    RwIm3DVertexSetRGBA(v, 255, 0, 0, 255);
}

void DrawBallAimLine(_MYBOWLER* bowler)
{
    // Cleared before the early return, so a bowler without a line reports no head; the pair and
    // index counts keep their last values.
    sHeads = 0;
    if (!bowler || bowler->aiType != AI_HUMAN || bowler->ball < 0 || bowler->ball >= NUM_BALLS)
        return;
    // Accuracy 5 gives 36 + 35.25 = 71.25 physics units, drawn as 285 world units.
    sLimitZ = 36.0f + 7.05f * static_cast<float>(bowler->accuracy);

    float aimX = 0.0f, speed = 0.0f, spin = 0.0f;
    SetMeterValues(bowler, 1, &aimX, &speed, &spin);
    // Tenths of a world unit become physics units: a stance of 140 gives 3.5, and an aim value of
    // 200 from there gives a lateral velocity of 1.5.
    const float x = BowlerTranslation.x / 10.0f * 0.25f;
    const float vx = (aimX - BowlerTranslation.x) / 10.0f * 0.25f;
    // BuildBand reads the recording arrays this preview fills, so it must follow directly, before
    // another roll replaces them.
    StartPhysics(x, 0.0f, vx, speed, spin, 0.0f, &aBalls[bowler->ball].physics, GetActiveOilPattern(), THROW_HUMAN);
    BuildBand(sLimitZ);
    if (sPairCount < 2)
        return;

    const float y = 0.05f;
    // The indices are expanded into a plain triangle list, so the vertex buffer needs room for
    // every index. The small height lifts the line off the lane surface at 0.
    for (int i = 0; i < sIndexCount; i++) {
        const RwV3d& p = VerticesV3d[Indices[i]];
        SetRed(&Vertices[i], p.x, y, p.z);
    }
    // Clears the texture an earlier draw may have left, so the vertex colour shows unchanged.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    // A failed transform returns null, and then neither the render nor the matching end call may
    // run.
    if (RwIm3DTransform(Vertices, static_cast<RwUInt32>(sIndexCount), nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA)) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
        RwIm3DEnd();
    }

    // The head points along the band's last segment.
    const RwV3d& last = VerticesV3d[2 * (sPairCount - 1)];
    const RwV3d& before = VerticesV3d[2 * (sPairCount - 2)];
    float dx = last.x - before.x, dz = last.z - before.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 0.0f))
        return;
    dx /= length;
    dz /= length;
    // The last vertex is on the band's left edge, so adding 1 reaches its middle. Straight down
    // the lane the base runs from cx - 3 to cx + 3, three times the band's width, and the tip lies
    // 12 ahead.
    const float cx = last.x + 1.0f, cz = last.z;
    SetRed(&ArrowHeadVertices[0], cx - 3.0f * dz, y, cz + 2.4f * dx);
    SetRed(&ArrowHeadVertices[1], cx + 3.0f * dz, y, cz - 2.4f * dx);
    SetRed(&ArrowHeadVertices[2], cx + 12.0f * dx, y, cz + 12.0f * dz);
    sHeads = 1;
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    if (RwIm3DTransform(ArrowHeadVertices, 3, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA)) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
        RwIm3DEnd();
    }
    // Back-face culling is set outright, not restored from a saved value, so later draws get it
    // whatever was set before.
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLBACK));
}

// The pair and index pointers lead into the static buffers and hold good until the next
// DrawBallAimLine; the head corners are copies and mean something only when heads is 1.
AimLineState AimGetLineState()
{
    AimLineState s{};
    s.pairs = VerticesV3d;
    s.pairCount = sPairCount;
    s.indices = Indices;
    s.indexCount = sIndexCount;
    for (int i = 0; i < 3; i++)
        s.head[i] = *RwIm3DVertexGetPos(&ArrowHeadVertices[i]);
    s.heads = sHeads;
    s.limitZ = sLimitZ;
    return s;
}
