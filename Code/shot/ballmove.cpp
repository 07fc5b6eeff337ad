/*
 * Plays back a recorded roll: each call of displayBallPath poses the ball and pins for the current
 * frame, renders the scene, advances the frame counter and then fires the sounds whose frames were
 * passed. Poses are packed: PhysDataIndex gives a frame's first record, and PhysPinsMask tells
 * which of the fifteen slots have one, from bit 14 for pin slot 0 down to bit 0 for the ball.
 * SetPinSoundFrames works out the pin cues from the finished recording, so it must run before
 * playback reaches them. InitDisplayBallPath rewinds the counter, while the splash state carries
 * over from one roll to the next.
 */
#include "shot/ballmove.h"

#include "GCN/gcn.h"
#include "match/camera.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "shot/ball.h"
#include "standin/standin.h"

int RefPinsToRender[NUM_PIN_SLOTS];

// Kept as a float so that steps scaled by deltaTime don't lose their fractions; it is truncated to
// pick the recorded frame.
float DisplayBallPathFrame = 0;
int FramePinCrash = 0;
int FrameLastPinHit = 0;
int FrameExtraPinHit = 0;
int NumPinsHit = 0;
SFXENUM pPinCrashSfx = 0;
SFXENUM pExtraPinSfx = 0;

// displayBallPath's persistent state: the record being posed, the splash sound rotation, the
// time of the last splash sound and the next pin splash's first particle slot.
static int ObjectIndex = 0;
static int SplashIndex = 0;
static float LastSplashTime = 0;
static int Index = 0;

// One recorded unit is 4 inches and x is shifted by -21, so a recorded x of 5.25 lands at world 0.
// Recorded y points down: -1 becomes 4 inches up, or 4 inches below the floor for the mirror.
void PhysicsPoseMatrix(const RefFrame_t* pose, int reflected, RwMatrix* m)
{
    const Vector_t& p = pose->position;
    const Vector_t& a = pose->up;
    const Vector_t& f = pose->forward;
    if (reflected) {
        // Up and at come out as true mirror images of the normal pose, but right is negated as
        // well. This keeps the matrix a rotation; a real reflection would turn the triangles
        // inside out.
        m->right = {-f.x, -f.y, -f.z};
        m->up = {-a.x, -a.y, -a.z};
        m->pos = {(4.0f * p.x + 40.0f) - 61.0f, 4.0f * p.y, 4.0f * p.z};
    } else {
        m->right = {f.x, -f.y, f.z};
        m->up = {-a.x, a.y, -a.z};
        m->pos = {(4.0f * p.x + 40.0f) - 61.0f, -(4.0f * p.y), 4.0f * p.z};
    }
    const RwV3d& r = m->right;
    const RwV3d& u = m->up;
    // Right cross up, so at completes a right-handed basis in both cases.
    m->at = {r.y * u.z - r.z * u.y, r.z * u.x - r.x * u.z, r.x * u.y - r.y * u.x};
}

static void Pose(RwFrame* frame, const RefFrame_t* pose, int reflected)
{
    if (!frame || !pose)
        return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    PhysicsPoseMatrix(pose, reflected, m);
    // The matrix was written in place, so RenderWare must first recompute its flags and then be
    // told that the frame's objects moved.
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

void PhysicsPosition(RpAtomic* atomic, RefFrame_t* pose, int reflected, int)
{
    if (atomic)
        Pose(RpAtomicGetFrame(atomic), pose, reflected);
}

void PhysicsPositionClump(RpClump* clump, RefFrame_t* pose, int reflected, int)
{
    if (clump)
        Pose(RpClumpGetFrame(clump), pose, reflected);
}

void TurnOnOffReflectedPins()
{
    for (int& r : RefPinsToRender)
        r = 1;
}

// Takes records from the start of PhysOrientFrame in slot order, and a slot missing from the mask
// uses up none. Mask 0x5000 gives record 0 to slot 0 and record 1 to slot 2.
void ShowNewPhysicsPinSetup(int mask)
{
    int n = 0;
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        if (!(mask & (1 << (14 - i))))
            continue;
        if (n < MAX_PHYS_RECORDS) {
            PhysicsPosition(RealPins[i], &PhysOrientFrame[n], 0, 1);
            PhysicsPosition(ReflectedPins[i], &PhysOrientFrame[n], 1, 1);
        }
        n++;
    }
    TurnOnOffReflectedPins();
}

void SetPinSoundFrames(int)
{
    NumPinsHit = 0;
    FrameLastPinHit = 0;
    // Starts 100 frames past the recording, so with no pin hit the crash cue lies beyond playback
    // and never fires.
    FramePinCrash = NumPhysFrames + 100;
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        // An activation frame of 0 means the pin was never set moving.
        int a = FramePinActivates[i];
        if (!a)
            continue;
        NumPinsHit++;
        if (a < FramePinCrash)
            FramePinCrash = a;
        if (a > FrameLastPinHit)
            FrameLastPinHit = a;
    }
    int m = FramePinCrash;
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        if (FramePinActivates[i] > m)
            m = FramePinActivates[i];
    // A second crash needs the last pin to start at least 120 frames after the first. With the
    // first at 200, a last at 310 puts the cue past the end, where it never plays; a last at 330
    // plays it at 330.
    if (m < FramePinCrash + 120) {
        FrameExtraPinHit = NumPhysFrames + 45;
    } else {
        FrameExtraPinHit = m;
        pExtraPinSfx = 3;
    }
    if (NumPinsHit == 1)
        pPinCrashSfx = 9;
    else if (NumPinsHit >= 2 && NumPinsHit <= 4)
        pPinCrashSfx = 8;
    else if (NumPinsHit >= 5 && NumPinsHit <= 8)
        pPinCrashSfx = 10;
    else if (NumPinsHit >= 9)
        pPinCrashSfx = 4;
}

void InitDisplayBallPath()
{
    TurnOnOffReflectedPins();
    // Playback skips the first ten recorded frames, and cues at frame 10 or earlier stay silent
    // because a cue must lie after the previous position.
    DisplayBallPathFrame = 10.0f;
    CameraSelectBallRollCamera();
}

static float WorldY(RwFrame* frame) { return frame ? RwFrameGetMatrix(frame)->pos.y : 0.0f; }

// A model that has just gone below the water line: a splash sound (at most one per five frames)
// and a burst of particles.
static void Splash(RwFrame* frame, float before, bool ball, int* soundsThisCall)
{
    if (!frame)
        return;
    const RwV3d& p = RwFrameGetMatrix(frame)->pos;
    // True only on the frame that crosses the line: going from -25 to -27 splashes, going on from
    // -27 to -29 does not.
    if (!(before > kSplashWaterLine && p.y <= kSplashWaterLine))
        return;
    // Only the sound is held back by the timer; the particles below burst at every crossing.
    // Sounds 11 to 14 take turns.
    if (totalTime - LastSplashTime > 5.0f) {
        PlaySFX(11 + SplashIndex, 18 + *soundsThisCall, 4096, 1.0f, 1.0f);
        (*soundsThisCall)++;
        SplashIndex = (SplashIndex + 1) % 4;
        LastSplashTime = totalTime;
    }
    RwV3d at = {p.x, -20.0f, p.z};
    // Pins step through slots 0, 50 and so on up to 500, then wrap, so no pin burst starts at the
    // ball's slot 550.
    int slot = ball ? 550 : Index;
    if (CurrentLevel == 4)
        ParticleSmokeGenerateTropical(slot, &at);
    else
        ParticleSmokeGenerateTropicalNight(slot, &at);
    if (!ball) {
        Index += 50;
        if (Index > 549)
            Index = 0;
    }
}

// Fires a cue when the shown frame passed it: prev < frame <= cur (a frame of 0 never fires).
static bool Passed(int frame, int prev, int cur) { return frame != 0 && prev < frame && frame <= cur; }

int displayBallPath(_MYBOWLER* bowler, int hold)
{
    const int last = NumPhysFrames - 2;
    if (NumPhysFrames < 12 || NumPhysFrames > MAX_PHYS_FRAMES) {
        // Too short to show (the playback starts at frame 10): end at once.
        TurnOnOffReflectedPins();
        RenderSceneWorld(bowler, 0);
        return 1;
    }
    int f = static_cast<int>(DisplayBallPathFrame);
    if (f < 0)
        f = 0;
    if (f > last)
        f = last;
    ObjectIndex = PhysDataIndex[f];
    const bool tropical = CurrentLevel == 4 || CurrentLevel == 5;
    int splashSounds = 0;
    for (int k = 0; k < 15; k++) {
        // A slot without a record is skipped without advancing ObjectIndex, and its model keeps
        // its last pose.
        if (!(PhysPinsMask[f] & (1 << (14 - k))))
            continue;
        if (ObjectIndex >= MAX_PHYS_RECORDS)
            break;
        RefFrame_t* pose = &PhysOrientFrame[ObjectIndex];
        if (k < NUM_PIN_SLOTS) {
            RwFrame* frame = RealPins[k] ? RpAtomicGetFrame(RealPins[k]) : nullptr;
            // The height must be read before posing, since Splash compares it with the new one.
            float before = WorldY(frame);
            PhysicsPosition(RealPins[k], pose, 0, 1);
            PhysicsPosition(ReflectedPins[k], pose, 1, 1);
            if (tropical)
                Splash(frame, before, false, &splashSounds);
        } else {
            RwFrame* frame = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
            float before = WorldY(frame);
            PhysicsPositionClump(BowlingBall, pose, 0, 0);
            PhysicsPositionClump(ReflectedBowlingBall, pose, 1, 0);
            if (tropical)
                Splash(frame, before, true, &splashSounds);
        }
        ObjectIndex++;
    }
    TurnOnOffReflectedPins();
    RenderSceneWorld(bowler, 0);
    // The old position is taken before the step and the new one after it, so each cue falls in one
    // interval only. From 10 to 12, frames 11 and 12 fire. While stopped the two are equal, so
    // nothing repeats.
    int prev = static_cast<int>(DisplayBallPathFrame);
    bool stopped = PauseMenuIsPaused() || GameErrorDisplay || hold || FadeGetState() == FADE_OUT;
    if (!stopped && prev < last)
        DisplayBallPathFrame += 2.0f * deltaTime;
    // Holds the counter on the last shown frame, so further calls keep drawing it and keep
    // returning 1.
    if (static_cast<int>(DisplayBallPathFrame) > last)
        DisplayBallPathFrame = static_cast<float>(last);
    int cur = static_cast<int>(DisplayBallPathFrame);
    if (!tropical && Passed(FrameBallHitGutter, prev, cur))
        PlaySFX(7, 8, 4096, 1.0f, 1.0f);
    if (!tropical && Passed(FrameBallHitsBackWall, prev, cur))
        PlaySFX(6, 9, 4096, 1.0f, 1.0f);
    // Sound 7 is the gutter sound started above under the same id, 8.
    if (Passed(FrameBallPastEnd, prev, cur)) {
        StopSFX(5, 8);
        StopSFX(7, 8);
    }
    if (Passed(FramePinCrash, prev, cur))
        PlaySFX(pPinCrashSfx, 10, 4096, 1.0f, 1.0f);
    if (Passed(FrameExtraPinHit, prev, cur))
        PlaySFX(pExtraPinSfx, 11, 4096, 1.0f, 1.0f);
    return cur >= last ? 1 : 0;
}
