// Match cameras. The fixed cameras are tables of rows, one row per group of stages: a start
// rotation (replacing the frame's matrix), an optional rotation about the camera's own axis
// (pre-concatenated), an optional rotation about a world axis (post-concatenated), then the
// position (post-concatenated).
#include "match/camera.h"

#include "shell/debug.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "match/scene.h"
#include "shot/ball.h"

int ApproachCamScheme = 0;
int BallCamScheme = 0;
int PinCamScheme = 0;

CameraCallback ApproachCameraCallbackArray[6] = {CameraApproachOne,  CameraApproachTwo,  CameraApproachThree,
                                                 CameraApproachFour, CameraApproachFive, CameraApproachSix};
CameraCallback PinViewCameraCallbackArray[5] = {CameraPinViewOne, CameraPinViewTwo, CameraPinViewThree,
                                                CameraPinViewFour, CameraPinViewFive};
// 99 lies outside every camera table, so before the first choice the rule against repeating the
// last camera rejects nothing.
int CurrentApproachCamera = 99;
int CurrentBallRollCamera = 99;
int CurrentPinViewCamera = 99;
int CurrentReactionCamera = 99;
CameraCallback ApproachCameraCallback = nullptr;
CameraCallback BallRollCameraCallback = nullptr;
CameraCallback PinViewCameraCallback = nullptr;
CameraCallback ReactionCameraCallback = nullptr;
int BallRoll = 1;

namespace {

// Draws before a redraw loop gives up and takes its fallback.
constexpr int kMaxRedraws = 64;
// The ball's z at which the pin view takes over.
constexpr float kPinViewLine = 640.0f;

// Stage sets as bit masks (bit n = stage n).
constexpr unsigned S(int a) { return 1u << a; }
// Stages are listed in pairs: S(6, 7) is 64 | 128 = 192, which matches CurrentLevel 6 or 7.
constexpr unsigned S(int a, int b) { return S(a) | S(b); }
constexpr unsigned kAll = 0xFFFFu;
constexpr unsigned kIndoor = S(0, 1);

// NEAR_NONE leaves the clip plane as it is, so a distance set by another row stays in force until
// some code sets it again. NEAR_WORLD acts on WorldPointer's camera and NEAR_GIVEN on the camera
// passed in.
enum NearClip { NEAR_NONE, NEAR_WORLD, NEAR_GIVEN };

// One placement, with its fields in the order PlaceFixed applies them. Angles are in degrees. A
// zero axis switches its rotation off, so an angle given with a zero axis has no effect.
struct CameraRow {
    unsigned stages;
    RwV3d startAxis;  // (0, 0, 0): the identity
    float start;
    RwV3d localAxis;  // (0, 0, 0): none
    float local;
    RwV3d worldAxis;  // (0, 0, 0): none
    float world;
    RwV3d pos;
    NearClip nearClip;
    float nearValue;
};

constexpr RwV3d kNone = {0, 0, 0};
constexpr RwV3d kX = {1, 0, 0};
constexpr RwV3d kY = {0, 1, 0};
constexpr RwV3d kZ = {0, 0, 1};

// Rows: start Y (or X) angle, then local, then world, then position.
constexpr CameraRow Row(unsigned stages, RwV3d startAxis, float start, RwV3d pos)
{
    // A plain row has no optional rotation and leaves the near plane alone. Local, World and Near
    // each take a row by value and return a changed copy, so the nesting order in the tables does
    // not matter: PlaceFixed fixes the order of application.
    return {stages, startAxis, start, kNone, 0, kNone, 0, pos, NEAR_NONE, 0};
}
constexpr CameraRow Local(CameraRow r, RwV3d axis, float angle)
{
    r.localAxis = axis;
    r.local = angle;
    return r;
}
constexpr CameraRow World(CameraRow r, RwV3d axis, float angle)
{
    r.worldAxis = axis;
    r.world = angle;
    return r;
}
constexpr CameraRow Near(CameraRow r, NearClip which, float value)
{
    r.nearClip = which;
    r.nearValue = value;
    return r;
}

// kA1 holds stages 0, 1 and 8 to 11, kA2 holds 2 to 5, 12 and 13. With the rows for 6, 7 and 14,
// 15 they cover all 16 stages once.
constexpr unsigned kA1 = S(0, 1) | S(8, 9) | S(10, 11);
constexpr unsigned kA2 = S(2, 3) | S(4, 5) | S(12, 13);

// A turn of about 90 degrees about y swings the view from +z to +x, so from x = -200 or beyond
// this camera looks across the lane.
const CameraRow kApproachOne[] = {
    World(Row(kA1, kY, 98, {-200, 100, -20}), {0.1f, 0, 1}, -20),
    Row(kA2, kY, 92, {-280, 50, -60}),
    Local(Row(S(6, 7), kY, 92, {-280, 90, -60}), kX, 16),
    World(Row(S(14, 15), kY, 85, {-240, 120, -80}), kZ, -22),
};
// Mirror of kApproachOne: the x position, the y angle and the tilt change sign. 268 is the same
// turn as -92.
const CameraRow kApproachTwo[] = {
    World(Row(kA1, kY, -98, {200, 100, -20}), {-0.1f, 0, 1}, 20),
    Row(kA2, kY, 268, {280, 50, -60}),
    Local(Row(S(6, 7), kY, 268, {280, 90, -60}), kX, 16),
    World(Row(S(14, 15), kY, -85, {240, 120, -80}), kZ, 22),
};
const CameraRow kApproachThree[] = {Row(kAll, kY, 180, {0, 30, 115})};
const CameraRow kApproachFour[] = {
    Row(S(0, 1) | S(2, 3) | S(8, 9) | S(12, 13), kY, 135, {-160, 25, 160}),
    Row(S(4, 5), kY, 150, {-110, 25, 160}),
    World(Local(Row(S(6, 7), kY, 120, {-180, 50, 85}), kZ, -3), kZ, -5),
    World(Local(Row(S(10, 11), kY, 120, {-180, 110, 80}), kZ, -20), kZ, -25),
    World(Local(Row(S(14, 15), kY, 130, {-180, 110, 160}), kZ, -20), kZ, -25),
};
// Opposite side to kApproachFour, with angles written either way round: 225 equals -135 and 240
// equals -120. Stages 4 and 5 share the first row here instead of having their own.
const CameraRow kApproachFive[] = {
    Row(S(0, 1) | S(2, 3) | S(4, 5) | S(8, 9) | S(12, 13), kY, 225, {160, 25, 160}),
    World(Local(Row(S(6, 7), kY, 240, {180, 50, 75}), kZ, 2), kZ, 6),
    World(Local(Row(S(10, 11), kY, -120, {180, 110, 80}), kZ, 20), kZ, 25),
    World(Local(Row(S(14, 15), kY, -130, {180, 110, 160}), kZ, 20), kZ, 25),
};
// Pitch only: from 180 up and 250 behind the origin the camera tips 37 degrees about x and keeps
// looking along +z.
const CameraRow kApproachSix[] = {Near(Row(kAll, kX, 37, {0, 180, -250}), NEAR_WORLD, 150)};

constexpr unsigned kR1 = S(0, 1) | S(2, 3) | S(4, 5) | S(8, 9) | S(12, 13) | S(14, 15);
constexpr unsigned kR2 = S(2, 3) | S(4, 5) | S(12, 13) | S(14, 15);

const CameraRow kReactionOne[] = {
    Row(kR1, kY, 155, {-100, 25, 100}),
    Local(Row(S(6, 7), kY, 145, {-135, 75, 105}), kX, 16),
    World(Row(S(10, 11), kY, 180, {0, 80, 40}), kX, -20),
};
const CameraRow kReactionTwo[] = {
    World(Row(S(0, 1) | S(10, 11), kY, 110, {-200, 100, -20}), {0.4f, 0, 1}, -22),
    Row(kR2, kY, 92, {-280, 50, -60}),
    Local(Row(S(6, 7), kY, 92, {-280, 90, -60}), kX, 16),
    Row(S(8, 9), kY, 46, {-160, 30, -280}),
};
const CameraRow kReactionThree[] = {
    World(Row(S(0, 1) | S(10, 11), kY, -110, {200, 100, -20}), {-0.5f, 0, 1}, 22),
    Row(kR2, kY, -94, {280, 50, -60}),
    Local(Row(S(6, 7), kY, 92, {-280, 90, -60}), kX, 16),
    Row(S(8, 9), kY, -35, {130, 30, -280}),
};
const CameraRow kReactionFour[] = {Row(kAll, kY, 180, {0, 30, 115})};

constexpr unsigned kP05 = S(0, 1) | S(2, 3) | S(4, 5);

// The zero axis makes PlaceFixed start from the identity, which looks straight along +z.
const CameraRow kPinViewOne[] = {Row(kAll, kNone, 0, {0, 14, 640})};
// The first and last rows place the camera identically. They are separate because stages 0 and 1
// also need their own near clip distance.
const CameraRow kPinViewTwo[] = {
    Near(Row(kIndoor, kX, 59.5f, {0, 100, 685}), NEAR_GIVEN, 87),
    Row(S(2, 3), kX, 35, {0, 70, 650}),
    Row(kAll & ~(kIndoor | S(2, 3)), kX, 59.5f, {0, 100, 685}),
};
const CameraRow kPinViewThree[] = {
    Row(kP05, kY, 35, {-70, 20, 640}),
    Local(Row(S(6, 7), kY, 37, {-70, 25, 650}), kX, 3),
    Near(Local(Row(S(8, 9), kY, 40, {-60, 35, 670}), kX, 16), NEAR_WORLD, 45),
    Local(Row(S(10, 11), kY, 40, {-60, 35, 670}), kX, 16),
    Local(Row(S(12, 13), kY, 32, {-50, 65, 660}), kX, 30),
    Local(Row(S(14, 15), kY, 40, {-60, 45, 670}), kX, 20),
};
const CameraRow kPinViewFour[] = {
    Row(kP05, kY, -35, {70, 20, 640}),
    Local(Row(S(6, 7), kY, -37, {70, 25, 650}), kX, 3),
    Near(Local(Row(S(8, 9), kY, -40, {60, 35, 670}), kX, 16), NEAR_WORLD, 45),
    Local(Row(S(10, 11), kY, -40, {60, 35, 670}), kX, 16),
    Local(Row(S(12, 13), kY, -32, {50, 65, 660}), kX, 30),
    Local(Row(S(14, 15), kY, -40, {60, 45, 670}), kX, 20),
};
// Placed past the switch line at z 640 and turned by 180 degrees, so this view looks back along
// -z.
const CameraRow kPinViewFive[] = {
    Local(Row(kP05 | S(8, 9) | S(10, 11) | S(14, 15), kY, 180, {0, 35, 820}), kX, 19.5f),
    Local(Row(S(6, 7), kY, 180, {0, 32, 805}), kX, 19.75f),
    Near(Local(Row(S(12, 13), kY, 180, {0, 40, 825}), kX, 20), NEAR_WORLD, 45),
};

bool IsAxis(const RwV3d& a) { return a.x != 0 || a.y != 0 || a.z != 0; }

// The stage's row; a stage outside every row (not a real stage) takes the first.
template <size_t N> const CameraRow& RowFor(const CameraRow (&rows)[N])
{
    // The first matching row wins. The range test comes before S(), because shifting by a negative
    // count or by the width of the type is undefined in C++.
    for (const CameraRow& r : rows)
        if (CurrentLevel >= 0 && CurrentLevel < 16 && (r.stages & S(CurrentLevel)))
            return r;
    return rows[0];
}

// A missing camera is skipped without a message. For NEAR_WORLD the camera argument is ignored,
// even when it differs from the world's own camera.
void SetNear(RwCamera* camera, NearClip which, float value)
{
    if (which == NEAR_GIVEN) {
        if (camera)
            RwCameraSetNearClipPlane(camera, value);
    } else if (which == NEAR_WORLD) {
        if (WorldPointer && WorldPointer->camera)
            RwCameraSetNearClipPlane(WorldPointer->camera, value);
    }
}

// Rebuilds the whole placement from the table on each call, so it can run every frame and follows
// a change of CurrentLevel at once. The near plane is set before the frame test, so it is applied
// even when no frame is found.
template <size_t N> void PlaceFixed(RwCamera* camera, const CameraRow (&rows)[N])
{
    const CameraRow& r = RowFor(rows);
    SetNear(camera, r.nearClip, r.nearValue);
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame)
        return;
    // The first step has to replace the matrix. The steps after it combine with what is there, so
    // without a fresh start the rotations and the position would add up from frame to frame.
    if (IsAxis(r.startAxis))
        RwFrameRotate(frame, &r.startAxis, r.start, rwCOMBINEREPLACE);
    else
        RwFrameSetIdentity(frame);
    if (IsAxis(r.localAxis))
        RwFrameRotate(frame, &r.localAxis, r.local, rwCOMBINEPRECONCAT);
    if (IsAxis(r.worldAxis))
        RwFrameRotate(frame, &r.worldAxis, r.world, rwCOMBINEPOSTCONCAT);
    // Translating last and in world axes makes pos the final eye position, untouched by the
    // rotations before it.
    RwFrameTranslate(frame, &r.pos, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
}

// The current ball's frame position; false without a ball.
bool BallPosition(RwV3d* out)
{
    RwFrame* frame = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    if (!frame)
        return false;
    *out = *RwMatrixGetPos(RwFrameGetMatrix(frame));
    return true;
}

// Ball-roll camera looking from eye at target, both offsets from the ball when relative.
void BallRollLookAt(RwCamera* camera, RwV3d eye, bool eyeRelative, RwV3d target, bool targetRelative)
{
    // Without a ball the camera keeps its last placement. eye and target are copies, so adding the
    // ball's position does not change the caller's values.
    RwV3d b;
    if (!BallPosition(&b))
        return;
    if (eyeRelative)
        RwV3dAdd(&eye, &eye, &b);
    if (targetRelative)
        RwV3dAdd(&target, &target, &b);
    RwV3d up = {0, -1, 0};
    RwCameraLookAt(camera, &eye, &target, &up);
}

// A random index in 0..n-1 drawn until rejected() is false; after kMaxRedraws draws the first
// index that passes stands in.
template <typename Reject> int DrawIndex(int n, Reject rejected)
{
    // One draw here and at most 63 in the loop bound the time spent. If the last draw is still
    // rejected, the scan takes the lowest index that passes: with n = 4 and index 0 rejected it
    // gives 1. The scan stops at n - 1 without testing it, so the result is always within 0..n-1.
    int index = RandNum(n);
    for (int tries = 1; rejected(index) && tries < kMaxRedraws; tries++)
        index = RandNum(n);
    if (rejected(index))
        for (index = 0; index < n - 1 && rejected(index); index++) {}
    return index;
}

bool Restricted(int index) { return index == 4 && (CurrentLevel == 0 || CurrentLevel == 1); }

// An index outside 0..4 is reported and mapped to CameraBallRollOne. Only the callback is
// replaced, the caller's stored index stays as it was.
CameraCallback BallRollByIndex(int index, const char* who)
{
    static const CameraCallback kBallRoll[5] = {CameraBallRollOne, CameraBallRollTwo, CameraBallRollThree,
                                                CameraBallRollFour, CameraBallRollFive};
    if (index >= 0 && index < 5)
        return kBallRoll[index];
    DPRINTF("%s selected invalid camera #%d\n", who, index);
    return CameraBallRollOne;
}

}  // namespace

void CameraApproachOne(RwCamera* camera) { PlaceFixed(camera, kApproachOne); }
void CameraApproachTwo(RwCamera* camera) { PlaceFixed(camera, kApproachTwo); }
void CameraApproachThree(RwCamera* camera) { PlaceFixed(camera, kApproachThree); }
void CameraApproachFour(RwCamera* camera) { PlaceFixed(camera, kApproachFour); }
void CameraApproachFive(RwCamera* camera) { PlaceFixed(camera, kApproachFive); }
void CameraApproachSix(RwCamera* camera) { PlaceFixed(camera, kApproachSix); }

void CameraReactionOne(RwCamera* camera) { PlaceFixed(camera, kReactionOne); }
void CameraReactionTwo(RwCamera* camera) { PlaceFixed(camera, kReactionTwo); }
void CameraReactionThree(RwCamera* camera) { PlaceFixed(camera, kReactionThree); }
void CameraReactionFour(RwCamera* camera) { PlaceFixed(camera, kReactionFour); }

void CameraPinViewOne(RwCamera* camera) { PlaceFixed(camera, kPinViewOne); }
void CameraPinViewTwo(RwCamera* camera) { PlaceFixed(camera, kPinViewTwo); }
void CameraPinViewThree(RwCamera* camera) { PlaceFixed(camera, kPinViewThree); }
void CameraPinViewFour(RwCamera* camera) { PlaceFixed(camera, kPinViewFour); }
void CameraPinViewFive(RwCamera* camera) { PlaceFixed(camera, kPinViewFive); }

// The eye is a fixed point and only the target follows the ball, so the camera stands still and
// turns as the ball goes by. The stage groups change just the standing point.
void CameraBallRollOne(RwCamera* camera)
{
    RwV3d eye = {-90, 25, -20};
    if (CurrentLevel >= 6 && CurrentLevel <= 9)
        eye = {-70, 40, -20};
    else if (CurrentLevel == 10 || CurrentLevel == 11)
        eye = {-100, 40, 15};
    else if (CurrentLevel == 14 || CurrentLevel == 15)
        eye = {-70, 60, -20};
    BallRollLookAt(camera, eye, false, {0, 0, 0}, true);
}

// Same method as CameraBallRollOne from the positive x side, though not an exact mirror: stages 6
// to 9 use x 60 and y 20 against -70 and 40.
void CameraBallRollTwo(RwCamera* camera)
{
    RwV3d eye = {100, 25, -20};
    if (CurrentLevel >= 6 && CurrentLevel <= 9)
        eye = {60, 20, -20};
    else if (CurrentLevel == 10 || CurrentLevel == 11)
        eye = {100, 40, 15};
    else if (CurrentLevel == 14 || CurrentLevel == 15)
        eye = {70, 60, -20};
    BallRollLookAt(camera, eye, false, {0, 0, 0}, true);
}

void CameraBallRollThree(RwCamera* camera) { BallRollLookAt(camera, {0, 75, -20}, false, {0, 0, 0}, true); }
// Here the eye moves with the ball, 60 above and 60 behind it, since the ball travels towards +z.
void CameraBallRollFour(RwCamera* camera) { BallRollLookAt(camera, {0, 60, -60}, true, {0, 0, 0}, true); }
// A low chase view from 6 above and 24 behind. The target lies 20 ahead of the ball, so the camera
// looks down the lane rather than at the ball itself.
void CameraBallRollFive(RwCamera* camera) { BallRollLookAt(camera, {0, 6, -24}, true, {0, -1, 20}, true); }

// A valid option maps straight to an index and may repeat the last camera. Otherwise the draw
// avoids the last approach camera, and also index 2 after reaction camera 3, because
// kApproachThree and kReactionFour hold the same placement and the view would not change. The -1
// in kFixed is never read, as option 0 goes to the draw.
void CameraSelectApproachCamera()
{
    // Option 1..6 -> camera index.
    static const int kFixed[7] = {-1, 1, 0, 2, 5, 4, 3};
    int index;
    if (ApproachCamScheme >= 1 && ApproachCamScheme <= 6)
        index = kFixed[ApproachCamScheme];
    else
        index =
            DrawIndex(6, [](int i) { return i == CurrentApproachCamera || (i == 2 && CurrentReactionCamera == 3); });
    CurrentApproachCamera = index;
    ApproachCameraCallback = ApproachCameraCallbackArray[index];
}

void CameraSelectBallRollCamera()
{
    // Option 1..5 -> camera index.
    static const int kFixed[6] = {-1, 1, 0, 2, 3, 4};
    // The no-repeat rule applies to the random draw only. A fixed option gives the same camera on
    // every throw.
    if (BallCamScheme >= 1 && BallCamScheme <= 5)
        CurrentBallRollCamera = kFixed[BallCamScheme];
    else
        CurrentBallRollCamera = DrawIndex(5, [](int i) { return i == CurrentBallRollCamera; });
    BallRollCameraCallback = BallRollByIndex(CurrentBallRollCamera, "CameraSelectBallRollCamera");
}

void CameraSelectPinViewCamera()
{
    // Option 1..4 -> camera index; index 4 is only ever drawn.
    static const int kFixed[5] = {-1, 3, 2, 0, 1};
    // The options lead only to indices 0 to 3, so they cannot reach the restricted index 4. The
    // draw has to test for it.
    if (PinCamScheme >= 1 && PinCamScheme <= 4)
        CurrentPinViewCamera = kFixed[PinCamScheme];
    else
        CurrentPinViewCamera = DrawIndex(5, [](int i) { return i == CurrentPinViewCamera || Restricted(i); });
    PinViewCameraCallback = PinViewCameraCallbackArray[CurrentPinViewCamera];
}

void CameraSelectReactionCamera()
{
    static const CameraCallback kReaction[4] = {CameraReactionOne, CameraReactionTwo, CameraReactionThree,
                                                CameraReactionFour};
    // DrawIndex stays within 0..3, so the else branch below is a guard for a changed table or
    // count.
    CurrentReactionCamera = DrawIndex(4, [](int i) { return i == CurrentReactionCamera; });
    if (CurrentReactionCamera >= 0 && CurrentReactionCamera < 4) {
        ReactionCameraCallback = kReaction[CurrentReactionCamera];
    } else {
        DPRINTF("CameraSelectReactionCamera selected invalid camera #%d\n", CurrentReactionCamera);
        ReactionCameraCallback = CameraReactionOne;
    }
}

void CameraUpdateApproachCamera(RwCamera* camera)
{
    if (ApproachCameraCallback)
        ApproachCameraCallback(camera);
}

void CameraUpdateReactionCamera(RwCamera* camera)
{
    if (ReactionCameraCallback)
        ReactionCameraCallback(camera);
}

// Compares the ball's z with kPinViewLine: at 639.9 the ball-roll camera runs and the result is 0,
// at 640.0 the pin view runs and the result is 1. Without a ball no camera is moved and the result
// is 0.
int CameraUpdateBallRollCamera(RwCamera* camera, int inReplay)
{
    RwV3d b;
    if (!BallPosition(&b))
        return 0;
    if (b.z < kPinViewLine) {
        // Each frame short of the line arms the switch again, so the next roll gets a new pin
        // view.
        BallRoll = 1;
        if (BallRollCameraCallback)
            BallRollCameraCallback(camera);
        return 0;
    }
    // Clearing BallRoll makes the choice happen once per crossing, otherwise a random view would
    // change every frame. In a replay nothing is chosen, so the view picked during the throw or
    // through the replay controls stays.
    if (!inReplay && BallRoll == 1) {
        BallRoll = 0;
        CameraSelectPinViewCamera();
    }
    if (PinViewCameraCallback)
        PinViewCameraCallback(camera);
    return 1;
}

int GetApproachCameraNumber() { return CurrentApproachCamera; }
int GetBallRollCameraNumber() { return CurrentBallRollCamera; }
int GetPinCameraNumber() { return CurrentPinViewCamera; }

// Wraps from 4 to 0. Unlike the pin view, no ball-roll index is restricted by stage.
void BallRollCameraNext()
{
    if (++CurrentBallRollCamera > 4)
        CurrentBallRollCamera = 0;
    BallRollCameraCallback = BallRollByIndex(CurrentBallRollCamera, "BallRollCameraNext");
}

void BallRollCameraPrevious()
{
    if (--CurrentBallRollCamera < 0)
        CurrentBallRollCamera = 4;
    BallRollCameraCallback = BallRollByIndex(CurrentBallRollCamera, "BallRollCameraPrevious");
}

void PinViewCameraNext()
{
    // At most one step is skipped: index 4 is the only restricted one.
    do
        CurrentPinViewCamera = (CurrentPinViewCamera + 1) % 5;
    while (Restricted(CurrentPinViewCamera));
    PinViewCameraCallback = PinViewCameraCallbackArray[CurrentPinViewCamera];
}

// Adding 4 modulo 5 steps back by one without going negative: 0 gives 4. On stages 0 and 1 that is
// restricted, so the loop runs again and gives 3.
void PinViewCameraPrevious()
{
    do
        CurrentPinViewCamera = (CurrentPinViewCamera + 4) % 5;
    while (Restricted(CurrentPinViewCamera));
    PinViewCameraCallback = PinViewCameraCallbackArray[CurrentPinViewCamera];
}

void ApproachCameraNext()
{
    CurrentApproachCamera = (CurrentApproachCamera + 1) % 6;
    ApproachCameraCallback = ApproachCameraCallbackArray[CurrentApproachCamera];
}

void ApproachCameraPrevious()
{
    // Adding 5 modulo 6 is one step back, so 0 gives 5.
    CurrentApproachCamera = (CurrentApproachCamera + 5) % 6;
    ApproachCameraCallback = ApproachCameraCallbackArray[CurrentApproachCamera];
}

int CameraRestrictedPinViewCamera(int index) { return Restricted(index) ? 1 : 0; }

void CameraLookAt(RwCamera* camera, RwV3d* eye, RwV3d* target)
{
    RwV3d up = {0, -1, 0};
    RwCameraLookAt(camera, eye, target, &up);
}

// Builds the axes with two cross products. For at (0, 0, 1) and up (0, -1, 0), right = at x up =
// (1, 0, 0) and newUp = at x right = (0, 1, 0). That is why the up argument points down while the
// finished camera is upright.
void RwCameraLookAt(RwCamera* camera, RwV3d* eye, RwV3d* target, RwV3d* up)
{
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame || !eye || !target)
        return;
    RwV3d worldUp = up ? *up : RwV3d{0, -1, 0};
    RwV3d at, right, newUp;
    RwV3dSub(&at, target, eye);
    // Both length tests come before the normalizing and before any write to the matrix, so a
    // degenerate view leaves the old placement whole.
    if (RwV3dLength(&at) == 0)
        return;
    RwV3dNormalize(&at, &at);
    RwV3dCrossProduct(&right, &at, &worldUp);
    if (RwV3dLength(&right) == 0)
        return;
    RwV3dNormalize(&right, &right);
    RwV3dCrossProduct(&newUp, &at, &right);
    RwV3dNormalize(&newUp, &newUp);
    RwMatrix* m = RwFrameGetMatrix(frame);
    m->right = right;
    m->up = newUp;
    m->at = at;
    m->pos = *eye;
    // The fields were written directly, so RenderWare has to be told that the matrix changed, and
    // then that the frame did, before attached objects use it.
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
    RwMatrixOptimize(m, nullptr);
}

// Unlike RwCameraLookAt, up is the real upward direction here. The part of it that lies along at
// is subtracted, which leaves newUp perpendicular to the view: up (0, 1, 0) with at (0, 0, 1)
// gives newUp (0, 1, 0) and right (1, 0, 0). Only the matrix is written, so a matrix that belongs
// to a frame still needs a frame update by the caller.
void MatrixLookAt(RwMatrix* m, RwV3d* eye, RwV3d* target, RwV3d* up)
{
    if (!m || !eye || !target || !up)
        return;
    RwV3d at, newUp, right, along;
    RwV3dSub(&at, target, eye);
    RwV3dNormalize(&at, &at);
    RwV3dScale(&along, &at, RwV3dDotProduct(up, &at));
    RwV3dSub(&newUp, up, &along);
    RwV3dNormalize(&newUp, &newUp);
    RwV3dCrossProduct(&right, &newUp, &at);
    m->right = right;
    m->up = newUp;
    m->at = at;
    m->pos = *eye;
    RwMatrixUpdate(m);
}

RwCamera* CameraControlGetCamera() { return nullptr; }
RwCamera* CameraRead(char*) { return nullptr; }
