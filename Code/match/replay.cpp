/*
 * Keeps the starting conditions of a shot rather than its motion, and shows it again by running
 * the physics anew and posing the pins and the ball from the resulting frames. ReplayStore fills
 * the bowler's list, and ReplayRestore turns an entry back into frames, which has to happen before
 * they are posed. Two players share that path: ReplayShowFull, steered by the viewer's controls,
 * and ReplayShowPinAction, which picks notable shots and plays them through once. Both put the oil
 * pattern and the pin visibility flags back afterwards.
 */
#include "match/replay.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/camera.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "standin/standin.h"
#include "text/textstring.h"

#include <algorithm>
#include <cstring>

void (*RenderCallback)(_MYBOWLER* bowler) = nullptr;
// The totalTime at which each control was last used; ReplayMainLoop zeroes them at its start.
float VCRControlActivateTime[VCR_NUM_CONTROLS];

// Lateral column bit of pins 1..10.
static const u8 columntable[10] = {8, 16, 4, 32, 8, 2, 64, 16, 4, 1};

enum { kTextMissing = 247 };
// Ball z that divides the camera buttons: below it they step the ball-roll cameras, from it on the
// pin-view cameras.
constexpr float kPinViewLine = 640.0f;

// The grid a re-run reads and wears; the lane's own pattern is never touched by a re-run.
static OilGrid ReplayOil;
// Playback position in physics frames, with a fraction; exactly 0 means that the viewer ended the
// replay.
static float Frame = 0.0f;
static float PreviousFrame = 0.0f;
// The whole frame the models were last stepped to; ReplayMainLoop walks it towards Frame.
static int CurrentFrameIndex = 0;
static int CurrentReplayIndex = 0;
// The result of the shot the automatic replay evaluated last.
static int PriorPinMask = 0;
// The next pin splash's first particle slot on the tropical stages.
static int Index = 0;

// A null bowler counts as human.
ThrowType ReplayThrowType(const _MYBOWLER* bowler)
{
    const bool computer = bowler && bowler->aiType != 0;
    if (computer)
        return OilDispersion ? THROW_CPU_DISPERSION : THROW_CPU;
    return OilDispersion ? THROW_HUMAN_DISPERSION : THROW_HUMAN;
}

// Appends a shot to the bowler's list. The physics and pins pointers are kept as they are, not
// copied, so what they point to must outlive the entry.
void ReplayStore(_MYBOWLER* bowler, float x, float vx, float speed, float spin, BallPhysicsInfo* physics, BallEnum ball,
                 int standingPins, float* pins, const char16_t* description)
{
    if (!bowler)
        return;
    int count = std::clamp(bowler->replayCount, 0, static_cast<int>(REPLAY_MAX_ENTRIES));
    // A full list drops its oldest entry and moves the rest down one place, so the newest is last.
    // The ranges overlap, hence memmove.
    if (count == REPLAY_MAX_ENTRIES) {
        std::memmove(&bowler->replays[0], &bowler->replays[1], sizeof(ReplayEntry) * (REPLAY_MAX_ENTRIES - 1));
        count = REPLAY_MAX_ENTRIES - 1;
    }
    ReplayEntry& e = bowler->replays[count];
    std::memset(&e, 0, sizeof e);
    if (description) {
        wcscpy(e.description, description);
    } else {
        const char16_t* missing = TextGetString(kTextMissing);
        wcscpy(e.description, missing ? missing : u"Missing Text");
    }
    e.x = x;
    e.vx = vx;
    e.speed = speed;
    e.spin = spin;
    e.physics = physics;
    e.ball = ball;
    e.standingPins = standingPins;
    e.pins = reinterpret_cast<PinPositionTable*>(pins);
    // The smaller of the two sizes limits the copy, so neither the pattern nor the entry is
    // overrun.
    std::memcpy(&e.oil, GetActiveOilPattern(), std::min(static_cast<size_t>(GetOilPatternSize()), sizeof e.oil));
    e.ballOil = GetBallOil();
    e.throwType = ReplayThrowType(bowler);
    // The rack's random turns, so the re-run's pins show the same way round.
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        e.decal[i] = Pins[i].forward;
    bowler->replayCount = count + 1;
}

// Puts the stored turns on the freshly racked pins and on their frame-0 records.
static void ApplyDecals(const ReplayEntry& e)
{
    // Records are packed: a pin absent from the mask has none. With slots 0 and 2 present, they
    // use the first and second record, so the counter moves only for pins that are present.
    int record = PhysDataIndex[0];
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        if (!(PhysPinsMask[0] & PinSlotBit(i)))
            continue;
        Pins[i].forward = e.decal[i];
        if (record < MAX_PHYS_RECORDS)
            PhysOrientFrame[record].forward = e.decal[i];
        record++;
    }
}

// Rebuilds the physics frames of an entry and returns 1; a null bowler or an index outside the
// list returns 0 with nothing changed. The run is completed here in one go, so playback can then
// move freely in both directions.
int ReplayRestore(_MYBOWLER* bowler, int index)
{
    if (!bowler || index < 0 || index >= std::min(bowler->replayCount, static_cast<int>(REPLAY_MAX_ENTRIES)))
        return 0;
    ReplayEntry& e = bowler->replays[index];
    SceneSetupPins(static_cast<short>(e.standingPins & 0xffff), 1, 0, e.pins ? &e.pins->pin[0].x : nullptr);
    // Must follow the racking, whose turns it replaces, and precede the run.
    ApplyDecals(e);
    ShowNewPhysicsPinSetup(e.standingPins);
    std::memcpy(&ReplayOil, &e.oil, sizeof ReplayOil);
    // The ball's oil is live game state: it is swapped for the stored amount during the run and
    // put back after it.
    const u16 liveOil = GetBallOil();
    SetBallOil(e.ballOil);
    int more = StartPhysics(e.x, 0.0f, e.vx, e.speed, e.spin, 0.0f, e.physics, &ReplayOil, e.throwType);
    InterpolateBallRollFrames();
    // Each call advances the simulation until it reports that nothing is left to do.
    if (more)
        while (RunPhysics()) {}
    SetBallOil(liveOil);
    SetPinSoundFrames(e.standingPins);
    return 1;
}

int ReplayIsReplayValid(_MYBOWLER* bowler) { return bowler && bowler->replayCount > 0 ? 1 : 0; }

static float WorldY(RwFrame* frame) { return frame ? RwFrameGetMatrix(frame)->pos.y : 0.0f; }

// A model that has just gone below the water line starts a burst of spray (no sound here).
static void Splash(RwFrame* frame, float before, bool ball)
{
    if (!frame)
        return;
    const RwV3d& p = RwFrameGetMatrix(frame)->pos;
    // Only a downward crossing between two poses counts, so a model already under water, or rising
    // when played backwards, starts nothing.
    if (!(before > kSplashWaterLine && p.y <= kSplashWaterLine))
        return;
    RwV3d at = {p.x, -20.0f, p.z};
    // Pins take slots 0, 50, 100 and so on up to 500, then start again at 0; 550 is kept for the
    // ball.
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

// Poses the objects recorded in frame f; `shown` (may be NULL) gets each pin's flag set.
static void PoseFrame(int f, bool splashes, int* shown)
{
    // Frames outside the recorded run are ignored, leaving the models in their last pose.
    if (f < 0 || f >= NumPhysFrames || f >= MAX_PHYS_FRAMES)
        return;
    int record = PhysDataIndex[f];
    const u16 mask = PhysPinsMask[f];
    for (int k = 0; k <= NUM_PIN_SLOTS; k++) {
        // Slot 0 is bit 14 and later slots go downwards; the one extra turn after the pins is the
        // ball.
        if (!(mask & (1u << (14 - k))))
            continue;
        if (record >= MAX_PHYS_RECORDS)
            break;
        RefFrame_t* pose = &PhysOrientFrame[record++];
        if (k < NUM_PIN_SLOTS) {
            RwFrame* frame = RealPins[k] ? RpAtomicGetFrame(RealPins[k]) : nullptr;
            // The height has to be read before the new pose overwrites it, or Splash could not see
            // the crossing.
            const float before = WorldY(frame);
            PhysicsPosition(RealPins[k], pose, 0, 1);
            PhysicsPosition(ReflectedPins[k], pose, 1, 1);
            if (shown)
                shown[k] = 1;
            if (splashes)
                Splash(frame, before, false);
        } else {
            RwFrame* frame = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
            const float before = WorldY(frame);
            PhysicsPositionClump(BowlingBall, pose, 0, 0);
            PhysicsPositionClump(ReflectedBowlingBall, pose, 1, 0);
            if (splashes)
                Splash(frame, before, true);
        }
    }
}

// Poses frame 0 and shows just the pins recorded there: all flags are cleared first and PoseFrame
// sets those it finds. Splashes are off, since racking is no fall.
void ReplaySetupPins()
{
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        RefPinsToRender[i] = 1;
        PinsToRender[i] = 0;
    }
    PoseFrame(0, false, PinsToRender);
    TurnOnOffReflectedPins();
}

// The ball model's world z (0 without a ball).
static float BallWorldZ()
{
    RwFrame* frame = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    return frame ? RwFrameGetMatrix(frame)->pos.z : 0.0f;
}

// Shows another entry from its first frame.
static void SwitchEntry(_MYBOWLER* bowler, int index)
{
    // The index must already be valid. The frame index goes back to 0 to match the pose that
    // ReplaySetupPins leaves; the caller moves the playback position itself.
    CurrentReplayIndex = index;
    SetBall(bowler->replays[index].ball);
    ReplayRestore(bowler, index);
    ReplaySetupPins();
    CurrentFrameIndex = 0;
}

// Turns the controls into the next playback position. Without input the position stands still.
// Held controls add up, so forward and reverse cancel out. The clamps at the end keep the result
// at 1 or more, which leaves 0 free as the signal to stop.
float ReplayControl(_MYBOWLER* bowler, float frame)
{
    // Kept for ReplayGetFrameDelta, which reports the movement of this step.
    PreviousFrame = frame;
    const PadID pad = bowler ? bowler->pad : PAD_ANY;
    auto used = [](int slot) { VCRControlActivateTime[slot] = totalTime; };
    if (InputCheck(pad, IM_REPLAYEND, 1)) {
        used(VCR_END);
        return 0.0f;
    }
    if (InputCheck(pad, IM_REPLAYRESET, 1)) {
        frame = 1.0f;
        used(VCR_RESET);
    }
    if (InputCheck(pad, IM_REPLAYREVERSE, 1)) {
        frame -= 2.0f * deltaTime;
        used(VCR_REVERSE);
    }
    if (InputCheck(pad, IM_REPLAYSLOWREVERSE, 1)) {
        frame -= 0.66f * deltaTime;
        used(VCR_SLOWREVERSE);
    }
    if (InputCheck(pad, IM_REPLAYSLOWFORWARD, 1)) {
        frame += 0.66f * deltaTime;
        used(VCR_SLOWFORWARD);
    }
    if (InputCheck(pad, IM_REPLAYFORWARD, 1)) {
        frame += 2.0f * deltaTime;
        used(VCR_FORWARD);
    }
    // Direction comes from the sign of the stick value: with deltaTime 1, a value of 100 moves
    // about 2.77 frames forward and -100 about 2.61 back.
    if (s8* s = InputCheck(pad, IM_REPLAYANALOGFORWARD, 1))
        frame += deltaTime / 12.0f + static_cast<float>(*s) * 0.026902888f;
    if (s8* s = InputCheck(pad, IM_REPLAYANALOGREVERSE, 1))
        frame += deltaTime / 12.0f + static_cast<float>(*s) * 0.026902888f;
    if (InputCheck(pad, IM_REPLAYCAMERADECREASE, 1)) {
        if (BallWorldZ() < kPinViewLine)
            BallRollCameraPrevious();
        else
            PinViewCameraPrevious();
        used(VCR_CAMERADECREASE);
    }
    if (InputCheck(pad, IM_REPLAYCAMERAINCREASE, 1)) {
        if (BallWorldZ() < kPinViewLine)
            BallRollCameraNext();
        else
            PinViewCameraNext();
        used(VCR_CAMERAINCREASE);
    }
    const int count = bowler ? std::min(bowler->replayCount, static_cast<int>(REPLAY_MAX_ENTRIES)) : 0;
    if (InputCheck(pad, IM_REPLAYPREVIOUS, 1)) {
        if (count > 0) {
            // Adding count before the subtraction keeps the remainder from going negative: entry 0
            // of 5 steps to (0 + 5 - 1) % 5 = 4.
            SwitchEntry(bowler, (CurrentReplayIndex + count - 1) % count);
            frame = 1.0f;
        }
        used(VCR_PREVIOUS);
    }
    if (InputCheck(pad, IM_REPLAYNEXT, 1)) {
        if (count > 0) {
            SwitchEntry(bowler, (CurrentReplayIndex + 1) % count);
            frame = 1.0f;
        }
        used(VCR_NEXT);
    }
    const float last = static_cast<float>(NumPhysFrames - 5);
    // The upper limit comes first so that the lower one wins in a very short run: with 4 frames
    // the last is -1, and the result is still 1, not an accidental end.
    if (frame >= last)
        frame = last;
    if (frame < 1.0f)
        frame = 1.0f;
    return frame;
}

void ReplayMainLoop(_MYBOWLER* bowler)
{
    Frame = 1.0f;
    for (float& t : VCRControlActivateTime)
        t = 0.0f;
    const bool tropical = CurrentLevel == 4 || CurrentLevel == 5;
    for (;;) {
        // While an error is displayed the position is frozen but the scene is still drawn.
        if (!GameErrorDisplay)
            Frame = ReplayControl(bowler, Frame);
        // The exact comparison works because ReplayControl returns a literal 0 to end and at least
        // 1 otherwise.
        if (Frame == 0.0f) {
            RenderCallback = nullptr;
            return;
        }
        // Before the crash the pins stand as racked, also when playing backwards.
        if (Frame < static_cast<float>(FramePinCrash))
            ReplaySetupPins();
        const int n = static_cast<int>(Frame);
        // Steps through the frames between instead of jumping: from 100 to 103 it poses 101, 102
        // and 103. A pin whose record ends on the way is thus left at its last recorded place, and
        // no water crossing is missed.
        while (CurrentFrameIndex != n) {
            CurrentFrameIndex += n > CurrentFrameIndex ? 1 : -1;
            PoseFrame(CurrentFrameIndex, tropical, nullptr);
        }
        TurnOnOffReflectedPins();
        RenderSceneWorld(bowler, 1);
        RenderEnd(WorldPointer, 1);
        if (ApplicationQuitting == 1)
            return;
    }
}

// Plays an entry under the viewer's control and returns when it is ended or the application quits.
// What the replay changes is saved first and restored last.
void ReplayShowFull(_MYBOWLER* bowler, int index)
{
    if (!bowler || index < 0 || index >= std::min(bowler->replayCount, static_cast<int>(REPLAY_MAX_ENTRIES)))
        return;
    SaveActiveOilPattern();
    CurrentReplayIndex = index;
    CurrentFrameIndex = 0;
    Frame = PreviousFrame = 1.0f;
    SetBall(bowler->replays[index].ball);
    int saved[NUM_PIN_SLOTS];
    // Saved before ReplaySetupPins overwrites the flags.
    std::memcpy(saved, PinsToRender, sizeof saved);
    RenderCallback = ReplayRenderVCROverlay;
    ReplayRestore(bowler, index);
    ReplaySetupPins();
    ReplayMainLoop(bowler);
    RenderCallback = nullptr;
    std::memcpy(PinsToRender, saved, sizeof saved);
    // The entries shown may have used other balls than the bowler's present one.
    SetBall(bowler->ball);
    RestoreActiveOilPattern();
}

// Begins 120 frames before the crash, but not before the start: a crash at 300 gives 180, one at
// 80 gives 0.
float ReplayShortStartFrame() { return std::max(0.0f, static_cast<float>(FramePinCrash) - 120.0f); }

// Ends 240 frames after the last pin was set moving or the ball passed the end, whichever is
// later, within the recorded run. With the ball at 400 and a pin at 450 this is 690; if the run
// has 600 frames, it is 595.
int ReplayShortEndFrame()
{
    int latest = FrameBallPastEnd;
    for (int a : FramePinActivates)
        latest = std::max(latest, a);
    latest = std::max(latest, 0);
    return std::min(NumPhysFrames - 5, latest + 240);
}

// Plays the chosen stretch once, advancing half a frame per unit of deltaTime. It ends at the last
// frame, on a completed fade, on a key outside the demo, or when the application quits.
void ReplayShortMainLoop(_MYBOWLER* bowler)
{
    float f = ReplayShortStartFrame();
    const int end = ReplayShortEndFrame();
    _BSPWorld* bundle = WorldPointer;
    for (;;) {
        PoseFrame(static_cast<int>(f), false, nullptr);
        TurnOnOffReflectedPins();
        if (FadeComplete() != 0)
            return;
        RwCamera* worldCamera = bundle ? bundle->camera : nullptr;
        RwCamera* split = bundle ? bundle->splitCamera : nullptr;
        // The split view needs both the camera's consent and a split camera; otherwise the scene
        // is drawn as usual.
        if (CameraUpdateBallRollCamera(worldCamera, 1) == 0 || !split) {
            RenderSceneWorld(bowler, 1);
            MenuDrawScreenPrompt();
            RenderEnd(WorldPointer, 1);
        } else {
            RenderSceneWorldMultiplePinViews(bowler, 1);
            // The split camera stands in as the bundle's camera so that RenderEnd works on it; the
            // world camera must be put back before the next pass reads it.
            bundle->camera = split;
            RwCameraBeginUpdate(split);
            MenuDrawScreenPrompt();
            if (RenderCallback)
                RenderCallback(bowler);
            RenderEnd(bundle, 1);
            bundle->camera = worldCamera;
        }
        if (InputCheck(bowler ? bowler->pad : PAD_ANY, IM_SPECIALEND, 1)) {
            // In the demo the key only starts the fade, and the loop keeps drawing until
            // FadeComplete reports the end.
            if (GameMode != GM_DEMO)
                return;
            FadeSetState(FADE_OUT);
            DemoEnd();
        }
        f += 0.5f * deltaTime;
        if (static_cast<int>(f) >= end || ApplicationQuitting == 1)
            return;
    }
}

static bool ScoringMode() { return GameMode == GM_OPENPLAY || GameMode == GM_TOURNEY || GameMode == GM_DEMO; }

// Removes from the world and destroys the split view's cameras.
static void DestroySplitCameras(_BSPWorld* bundle)
{
    // Taken by reference so that the bundle's own pointers are cleared and a second call finds
    // nothing to do.
    for (RwCamera*& c : bundle->subCamera) {
        if (!c)
            continue;
        // A camera has to leave its world before it is destroyed, or the world would keep a dead
        // pointer.
        if (bundle->world && RwCameraGetWorld(c))
            RpWorldRemoveCamera(bundle->world, c);
        CameraDestroy(c);
        c = nullptr;
    }
    if (bundle->splitCamera) {
        CameraDestroy(bundle->splitCamera);
        bundle->splitCamera = nullptr;
    }
}

// Decides whether a shot deserves the automatic replay. The result is the mask of pins left
// standing, 0 when all are down, and span is the number of frames from the first pin crash to the
// last hit. Practice is excluded, and so are computer bowlers outside the demo.
int ReplayPinActionWanted(const _MYBOWLER* bowler, int result, int span)
{
    if (!bowler || GameMode == GM_PRACTICE || (bowler->aiType != 0 && GameMode != GM_DEMO))
        return 0;
    // a. a first ball of frames 1 to 10 left a split
    if (ScoringMode() && IsSplit(result) && bowler->ballInFrame == 1 && bowler->scoreCell <= 9)
        return 1;
    // b. the shot evaluated before left a split and this one cleared the pins
    if (ScoringMode() && IsSplit(PriorPinMask) && result == 0)
        return 1;
    // c. every pin down, the last one falling more than 70 frames after the first
    if (span > 70 && result == 0)
        return 1;
    // d. every pin left standing was hit and wobbled
    if (result != 0) {
        // A start frame of 0 means the pin never wobbled; one such pin among those standing is
        // enough to refuse.
        for (int i = 0; i < NUM_PIN_SLOTS; i++)
            if ((result & PinSlotBit(i)) && FramePinStartWobble[i] == 0)
                return 0;
        return 1;
    }
    return 0;
}

void ReplayShowPinAction(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    const int span = FrameLastPinHit - FramePinCrash;
    // Cut to 16 bits, so that the tests against 0 see just the mask.
    const int result = static_cast<u16>(GetPhysicsResultMask());
    if (bowler->aiType != 0 && GameMode != GM_DEMO)
        return;
    DPRINTF("Replay Action Frames: %d\n", span);
    int saved[NUM_PIN_SLOTS];
    std::memcpy(saved, PinsToRender, sizeof saved);
    // Has to be decided before PriorPinMask is overwritten at the end, since one rule compares
    // this shot with the one before.
    const bool show = ReplayPinActionWanted(bowler, result, span) != 0;
    _BSPWorld* bundle = WorldPointer;
    if (show && bundle && bowler->replayCount > 0) {
        void (*savedCallback)(_MYBOWLER*) = RenderCallback;
        // A full-screen camera that cannot be made only loses the split view.
        bundle->splitCamera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
        // The three part views are required: if one cannot be made, those already stored in the
        // bundle are destroyed and no replay is shown.
        for (int k = 0; k < 3; k++) {
            RwCamera* c = CameraCreate(0, 0, 1);
            if (!c) {
                DPRINTF("ReplayShowPinAction():  Failed to create replay subcamera %d.\n", k);
                DestroySplitCameras(bundle);
                return;
            }
            RwCameraSetNearClipPlane(c, 1.0f);
            RwCameraSetFarClipPlane(c, 30000.0f);
            if (bundle->world)
                RpWorldAddCamera(bundle->world, c);
            bundle->subCamera[k] = c;
        }
        UpdateSubRasters();
        DPRINTF("Showing auto-replay\n");
        RenderCallback = ReplayRenderReplaySign;
        SaveActiveOilPattern();
        // The newest entry is the last in the list, which is the shot just bowled if it has been
        // stored already.
        ReplayRestore(bowler, std::min(bowler->replayCount, static_cast<int>(REPLAY_MAX_ENTRIES)) - 1);
        ReplaySetupPins();
        ReplayShortMainLoop(bowler);
        RestoreActiveOilPattern();
        DestroySplitCameras(bundle);
        RenderCallback = savedCallback;
    }
    std::memcpy(PinsToRender, saved, sizeof saved);
    // Recorded whether or not a replay was shown, so the next shot can be recognised as clearing a
    // split.
    PriorPinMask = result;
}

// Follows the full replay; the short one counts in a local variable and does not move it.
float ReplayGetFrame() { return Frame; }
float ReplayGetFrameDelta() { return Frame - PreviousFrame; }
int ReplayGetCurrentIndex() { return CurrentReplayIndex; }
int ReplayGetPriorPinMask() { return PriorPinMask; }
void ReplaySetPriorPinMask(int mask) { PriorPinMask = mask; }

// Tells whether the standing pins leave a gap between lateral columns. Pins 7 and 10 give columns
// 64 and 1, together 65; 65 & 66 is 64, so it is a split. Pins 2 and 5 give 16 and 8, shifted down
// to 3; 3 & 4 is 0, so it is not.
int IsSplit(int standingPins)
{
    // Bit 14 is pin 1: with the head pin standing there is no split.
    if (standingPins & 0x4000)
        return 0;
    unsigned int columns = 0;
    for (int k = 0; k < 10; k++)
        if (standingPins & (1 << (14 - k)))
            columns |= columntable[k];
    // Without a column bit the shifting loop below would never end.
    if (columns == 0)
        return 0;
    while ((columns & 1u) == 0)
        columns >>= 1;
    // One unbroken run of columns is a block of low bits.
    return (columns & (columns + 1u)) != 0 ? 1 : 0;
}
