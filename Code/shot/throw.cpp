// One ball of one bowler, frame by frame, with the in-turn pause menu and the message box.
#include "shot/throw.h"

#include <algorithm>

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "bowler/bowler.h"
#include "bowler/hanim.h"
#include "frontend/autosave.h"
#include "match/camera.h"
#include "match/letterfx.h"
#include "match/replay.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/pausemenu.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rules/statistics.h"
#include "rules/unlockables.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ai.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "shot/meter.h"
#include "shot/pinwindow.h"
#include "shot/reaction.h"
#include "standin/standin.h"
#include "text/textstring.h"
#include "text/widestr.h"

// Plays one ball as a chain of blocking loops, each drawing frames until its phase ends or the
// game is being left. Throw runs set-up, the optional intro, aiming or the computer's choice,
// approach, release, roll display and reaction in that order, and a phase that returns false makes
// it return 0. ThrowRelease simulates the whole shot before the roll display starts, so that
// display plays back a recording whose length and pin hits are already known. Pause-menu callbacks
// receive just an int, so they reach the bowler through pCurrentBowler and report back through
// ReplayShown or the fade state.
_MYBOWLER* pCurrentBowler = nullptr;
int ShowMessage = 0;
MenuStruct Message;
char16_t HeadlineString[THROW_HEADLINE_LENGTH];
char16_t MessageSpace[THROW_MESSAGE_LENGTH];
int ReplayShown = 0;
float TestTrans = 5.0f;

// Borrowed pointer: ThrowSetPinTable stores the address and copies nothing, so the caller must
// keep its table alive while balls are still racked from it.
static PinPositionTable* ThrowPinPositions = nullptr;

enum { kApproachCamSchemes = 7, kBallCamSchemes = 6, kPinCamSchemes = 5 };
static const char16_t* aApproachCamSchemeStrings[kApproachCamSchemes];
static const char16_t* aBallCamSchemeStrings[kBallCamSchemes];
static const char16_t* aPinCamSchemeStrings[kPinCamSchemes];

// Position in each table is the scheme number its toggle edits, so the order must match the camera
// schemes. The ball camera shares the first three texts with the others and then goes its own way.
static const TextStringIndex kApproachCamSchemeTexts[kApproachCamSchemes] = {185, 186, 187, 188, 189, 190, 191};
static const TextStringIndex kBallCamSchemeTexts[kBallCamSchemes] = {185, 186, 187, 192, 193, 194};
static const TextStringIndex kPinCamSchemeTexts[kPinCamSchemes] = {185, 186, 187, 188, 189};

enum {
    kTextGamePaused = 308,
    kTextViewReplay = 311,
    kTextShowStatistics = 312,
    kTextGameOptions = 196,
    kTextExitGame = 80,
    kTextContinue = 79,
    kTextMusic = 147,
    kTextMusicVolume = 148,
    kTextSfxVolume = 149,
    kTextBowlerCamera = 182,
    kTextBallCamera = 183,
    kTextPinCamera = 184,
    kTextDone = 201,
    kTextReallyExit = 134,
    kTextYes = 135,
    kTextNo = 136,
    kTextExitWarning = 181,
};

enum {
    kSfxBallRoll = 5,
    kSfxBallRollId = 8,
    kSfxReplayDone = 2,
    kInputBlockFrames = 30,
    kMaxPhysicsSteps = 1 << 20,  // far more than a recording can hold
};

// --- small helpers --------------------------------------------------------------------------

static int StandingMask(const _MYBOWLER* bowler) { return bowler->standingPins & 0xffff; }

// Racks the bowler's standing pins (each turned at random) and poses the 3-D pins.
static void RackBowlerPins(const _MYBOWLER* bowler)
{
    // StandingMask keeps the low 16 bits, so the cast to short loses none of them. The scene and
    // the physics pins must get the same mask.
    const int mask = StandingMask(bowler);
    SceneSetupPins(static_cast<short>(mask), 1, 0, ThrowGetPinTable());
    ShowNewPhysicsPinSetup(mask);
}

// 1 when the bowler's figure has an animation playing (a character that is not loaded has none:
// its phases run on a clock of their own).
static bool Animated(_MYBOWLER* bowler)
{
    RpHAnimHierarchy* h = GetHierarchy(bowler->clump);
    return h && h->currentAnim && h->currentAnim->pCurrentAnim;
}

// The approach and the reaction advance only while this is true. Their loops go on drawing and
// running the menu while play is held, so a pause freezes the animation without stopping the
// frames.
static bool PlayRuns() { return FadeGetState() != FADE_OUT && !PauseMenuIsPaused() && !GameErrorDisplay; }

// Called once a frame by the intro, aiming, approach, roll and reaction loops, which keep control
// until their phase ends.
static void FrameServices()
{
    AutoSaveHandle(nullptr);
    MemCardUpdate();
}

// The pause menu as the player will find it when opening it this frame.
static void BuildPauseMenu(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup, int rollDisplay)
{
    // The menu is rebuilt every frame until it is opened. Once paused it must be left alone, or
    // the menu the player is using would be replaced under them.
    if (PauseMenuIsPaused())
        return;
    PauseMenuCreate(TextGetString(kTextGamePaused));
    if (!rollDisplay && ReplayIsReplayValid(bowler))
        PauseMenuInsertItem(TextGetString(kTextViewReplay), ThrowShowReplay);
    // The flag is inverted here: during the roll display the mode gets 0, because the ball has
    // already been thrown.
    if (pauseSetup)
        pauseSetup(rollDisplay ? 0 : 1);
    if (bowler->aiType == AI_HUMAN)
        PauseMenuInsertItem(TextGetString(kTextShowStatistics), ThrowShowStatistics);
    PauseMenuInsertItem(TextGetString(kTextGameOptions), ThrowAudioSetup);
    PauseMenuInsertItem(TextGetString(kTextExitGame), ThrowConfirmExit);
    PauseMenuInsertItem(TextGetString(kTextContinue), PauseMenuEnd);
}

// A frame drawn but not shown: its camera update is closed without presenting it.
static void DropFrame() { RenderEnd(WorldPointer, 0); }

// A completed fade-out: the frame in progress is dropped and the loading screen drawn.
static void LeaveGame()
{
    DropFrame();
    SceneRenderLoading(WorldPointer ? WorldPointer->camera : nullptr);
}

// The attract demo's prompt and its skip (a fade-out that ends the demo).
static void DemoPrompt(_MYBOWLER* bowler)
{
    if (GameMode != GM_DEMO)
        return;
    MenuDrawScreenPrompt();
    if (InputCheck(bowler->pad, IM_SPECIALEND, 1)) {
        // This only starts the fade. The loop that called goes on drawing until FadeComplete
        // reports the end, and leaves then.
        FadeSetState(FADE_OUT);
        DemoEnd();
    }
}

enum FrameOutcome { kFrameGoOn = 0, kFrameLeave = 1 };

// The common end of frame of the aiming, the approach and the reaction; kFrameLeave when the call
// returns 0. The approach puts the demo prompt between the fade test and the showing.
static FrameOutcome EndOfFrame(_MYBOWLER* bowler, bool demoPrompt)
{
    // Tested before anything is shown, because LeaveGame closes the open frame itself and the
    // frame must not be closed twice.
    if (FadeComplete()) {
        LeaveGame();
        return kFrameLeave;
    }
    if (demoPrompt)
        DemoPrompt(bowler);
    // ThrowShowReplay has already presented this frame and opened an empty one in its place. That
    // empty frame is closed unseen, otherwise it would flash up after the replay.
    if (ReplayShown) {
        ReplayShown = 0;
        DropFrame();
    } else {
        RenderEnd(WorldPointer, 1);
    }
    return ApplicationQuitting ? kFrameLeave : kFrameGoOn;
}

// --- the phases -----------------------------------------------------------------------------

static void SetUp(_MYBOWLER* bowler)
{
    SetBall(bowler->ball);
    // Set before any phase builds a pause menu, since the View Replay item works on this bowler.
    pCurrentBowler = bowler;
    RackBowlerPins(bowler);
    ResetBowler(bowler);
    InitializeBowlerAim(bowler);
    InitializeAim();
    InitSpinMeter(bowler);
    PinWindowUpdate();
}

// The close-up intro while the pre-shot message shows; false when the program quits.
static bool Intro(_MYBOWLER* bowler)
{
    const int mask = StandingMask(bowler);
    InputBlock(kInputBlockFrames);
    BowlerSetAnimation(bowler, ANIM_IDLE2);
    InitializeBowlerCloseup(bowler);
    // The camera is placed once before the loop so that the first frame is already drawn from the
    // close-up.
    BowlerCloseupMoveCamera(bowler);
    // Both the lettering and the close-up have to finish; whichever is shorter waits for the
    // other.
    while (!LetterFXDone() || !BowlerCloseupDone()) {
        RenderSceneAim(bowler, mask, 0.0f);
        if (ShowMessage)
            MenuDraw(&Message, 0);
        FadeComplete();  // advanced only: a completed fade-out is acted on by the next phase
        RenderEnd(WorldPointer, 1);
        BowlerCloseupMoveCamera(bowler);
        FrameServices();
        // Quitting returns from inside the loop, so it repeats the clean-up of the normal exit:
        // the message is cleared and the close-up destroyed.
        if (ApplicationQuitting) {
            ShowMessage = 0;
            DestroyBowlerCloseup();
            return false;
        }
    }
    DestroyBowlerCloseup();
    // The intro has no exit of its own for a demo that is ending. It starts the fade-out here, and
    // the next phase leaves when the fade completes.
    if (DemoIsShuttingDown())
        FadeSetState(FADE_OUT);
    ShowMessage = 0;
    return true;
}

// Runs until AimMovePointer reports that the player has settled the aim; false when the game is
// being left.
static bool Aiming(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup)
{
    const int mask = StandingMask(bowler);
    BowlerSetAnimation(bowler, ANIM_IDLE2);
    for (int i = 0; i < 2; i++) {
        RenderStart(WorldPointer, 0);
        RenderEnd(WorldPointer, 0);
    }
    InputBlock(kInputBlockFrames);
    float slide = 0.0f;
    int done = 0;
    do {
        BuildPauseMenu(bowler, pauseSetup, 0);
        // The last argument goes from 0 to 1 as slide goes from 0 to 45: a slide of 9 gives 0.2.
        RenderSceneAim(bowler, mask, slide / static_cast<float>(THROW_AIM_SLIDE_FRAMES));
        if (!GameErrorDisplay)
            PauseMenuSelection(bowler);
        // Still called while paused or during an error display, but with 0 as its second argument,
        // so the pointer is told that play is held.
        done = AimMovePointer(bowler, !PauseMenuIsPaused() && !GameErrorDisplay);
        FrameServices();
        if (EndOfFrame(bowler, false) == kFrameLeave)
            return false;
        // Advances by elapsed time and stops exactly at 45, so the fraction never passes 1: at 44
        // with a deltaTime of 2 the result is 45, not 46.
        if (slide < static_cast<float>(THROW_AIM_SLIDE_FRAMES))
            slide = std::min(slide + deltaTime, static_cast<float>(THROW_AIM_SLIDE_FRAMES));
    } while (!done);
    return true;
}

// Fills the shot through BallRollAI, then moves the figure sideways to match. The figure is reset
// first so that the shift starts from the normal stance.
static void ComputerChoice(_MYBOWLER* bowler, ThrowShotValues* shot)
{
    BallRollAI(static_cast<short>(StandingMask(bowler)), shot->x, shot->vx, shot->speed, shot->spin, shot->aiBall,
               bowler->aiType, bowler->cpuSkill);
    ResetBowler(bowler);
    InitializeBowlerAim(bowler);
    // Without a loaded character there is no clump to move, but the shot values are still good and
    // the ball is played.
    if (RwFrame* frame = bowler->clump ? RpClumpGetFrame(bowler->clump) : nullptr) {
        // Only the figure is held at x 4 or above; shot->x goes to the release unchanged. With
        // TestTrans at 5, x = 6 shifts by 1 * CoordScale, while x = 3 counts as 4 and shifts by -1
        // * CoordScale.
        const RwV3d across = {(std::max(shot->x, 4.0f) - TestTrans) * CoordScale, 0.0f, 0.0f};
        // Post-concatenation applies the shift after the frame's existing transform, so it runs
        // along the parent's axes whichever way the figure is turned.
        RwFrameTranslate(frame, &across, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
    }
}

// Plays the run-up until the animation ends or reaches kThrowApproachEnd. A human's meters are
// handled during it, and ThrowRelease reads them afterwards.
static bool Approach(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup)
{
    const bool human = bowler->aiType == AI_HUMAN;
    BowlerSetAnimation(bowler, ANIM_APPROACH);
    InitMeter();
    CameraSelectApproachCamera();
    InputBlock(kInputBlockFrames);
    float clock = 0.0f;  // animation seconds, for a figure without an animation
    int ended = 0;
    do {
        BuildPauseMenu(bowler, pauseSetup, 0);
        if (PlayRuns()) {
            if (human)
                HandleMeter(bowler);
            // At a deltaTime of 1 a step is 0.025, so the 3.95 cut-off comes after about 158
            // frames.
            const float step = deltaTime * kThrowAnimationStep;
            ended = UpdateBowlerAnimation(bowler, step);
            clock += step;
            // The clock advances alongside the animation but decides only when the figure has
            // none; without it, a missing character would leave the end to UpdateBowlerAnimation
            // alone.
            const float progress = Animated(bowler) ? GetHAnimProgress(bowler->clump) : clock;
            if (progress >= kThrowApproachEnd)
                ended = 1;
        }
        RenderSceneBowlerApproach(bowler);
        if (!GameErrorDisplay)
            PauseMenuSelection(bowler);
        FrameServices();
        if (EndOfFrame(bowler, true) == kFrameLeave)
            return false;
    } while (!ended);
    return true;
}

// A ball number outside 0 to NUM_BALLS - 1 falls back to ball 0. The result points into aBalls and
// is not a copy.
static BallPhysicsInfo* HumanBallPhysics(const _MYBOWLER* bowler)
{
    const int ball = bowler->ball >= 0 && bowler->ball < NUM_BALLS ? bowler->ball : 0;
    return &aBalls[ball].physics;
}

// The shot is passed by value, so the human's values filled in here stay local. The order matters:
// the starting values feed the replay entry and the simulation, and everything after the
// simulation reads its recording.
int ThrowRelease(_MYBOWLER* bowler, ThrowShotValues shot, ThrowMessageCallback postShot,
                 ThrowReplayTextCallback replayText)
{
    const int mask = StandingMask(bowler);
    BallPhysicsInfo* physics = nullptr;
    ThrowType type;
    if (bowler->aiType != AI_HUMAN) {
        // Only an aiBall of exactly 1 picks the second entry; any other value uses the first,
        // which keeps the index in range.
        physics = &aAIBallData[shot.aiBall == 1 ? 1 : 0];
        type = OilDispersion ? THROW_CPU_DISPERSION : THROW_CPU;
    } else {
        float aimX = 0.0f;
        SetMeterValues(bowler, 0, &aimX, &shot.speed, &shot.spin);
        // The stance gives the start and the aim gives the sideways speed, both scaled by 0.25 /
        // 10. With the bowler at 10 and the aim at 30, x is 0.25 and vx is 0.5, so x + vx is 0.75,
        // the aim point on the same scale.
        shot.vx = (aimX - BowlerTranslation.x) / 10.0f * 0.25f;
        shot.x = BowlerTranslation.x / 10.0f * 0.25f;
        physics = HumanBallPhysics(bowler);
        type = OilDispersion ? THROW_HUMAN_DISPERSION : THROW_HUMAN;
    }
    const char16_t* text = replayText ? replayText(bowler) : nullptr;
    // Stores the same starting values, ball and pin table that the simulation is about to use,
    // together with the pins standing before the ball.
    ReplayStore(bowler, shot.x, shot.vx, shot.speed, shot.spin, physics, bowler->ball, bowler->standingPins,
                ThrowGetPinTable(), text);
    const int pinPhase =
        StartPhysics(shot.x, 0.0f, shot.vx, shot.speed, shot.spin, 0.0f, physics, GetActiveOilPattern(), type);
    InterpolateBallRollFrames();
    // Runs the pin phase to its end at once, with no drawing. The step limit guarantees that the
    // loop ends even if RunPhysics never returns 0.
    if (pinPhase)
        for (int step = 0; step < kMaxPhysicsSteps && RunPhysics(); step++) {}

    PlaySFX(kSfxBallRoll, kSfxBallRollId, 4096, 1.0f, 1.0f);
    SetPinSoundFrames(mask);
    InitDisplayBallPath();
    // Asked for once the simulation is complete, so the chooser can go by the shot's result while
    // the roll has yet to be shown.
    ReactionDetermine(bowler);

    return ThrowPostShotFrame(postShot != nullptr);
}

// Valid only after the simulation, whose frame numbers it reads; 0 in those means the event did
// not happen. With the last pin hit at 200, a recording of 400 frames gives 320, and one of 300
// frames gives 294, because the margin wins over the delay.
int ThrowPostShotFrame(int hasPostShot)
{
    if (!hasPostShot)
        return 0;
    if (FrameLastPinHit != 0)
        return std::min(FrameLastPinHit + THROW_POST_SHOT_DELAY, NumPhysFrames - THROW_POST_SHOT_MARGIN);
    if (FrameBallHitsBackWall != 0)
        return FrameBallHitsBackWall;
    return FrameBallPastEnd;
}

// Ends when the playback and the lettering are both done, or earlier when the post-shot callback
// started a message and its lettering is done. Every way out clears ShowMessage, so the box does
// not carry over into the next phase.
static bool RollDisplay(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup, ThrowMessageCallback postShot, int postFrame)
{
    InputBlock(kInputBlockFrames);
    int started = 0;
    for (;;) {
        // displayBallPath leaves a frame open even when it reports the end, so that frame is
        // dropped before the loop is left. This test comes ahead of the post-shot check, which is
        // why the post-shot frame after a pin hit is kept short of the recording's end.
        if (displayBallPath(bowler, 0) && LetterFXDone()) {
            DropFrame();
            break;
        }
        BuildPauseMenu(bowler, pauseSetup, 1);
        FrameServices();
        // The playback position is a float and may step over the exact frame, so the test is
        // "reached or passed": 320 fires at 320.9. Clearing postFrame keeps the callback to one
        // call.
        if (postFrame != 0 && static_cast<float>(postFrame) <= DisplayBallPathFrame) {
            postFrame = 0;
            started = postShot ? postShot(bowler) : 0;
        }
        if (started && LetterFXDone()) {
            DropFrame();
            break;
        }
        PauseMenuSelection(bowler);
        if (ShowMessage)
            MenuDraw(&Message, 0);
        // The pins were simulated before the roll began, so this changes the result and not the
        // recording being played.
        if (InputCheck(bowler->pad, IM_STRIKECHEAT, 0) && UnlockableIsUnlocked(UNLOCK_AUTOSTRIKE, bowler))
            SetPhysicsResult(1);
        if (FadeComplete()) {
            ShowMessage = 0;
            LeaveGame();
            return false;
        }
        DemoPrompt(bowler);
        RenderEnd(WorldPointer, 1);
        if (ApplicationQuitting) {
            ShowMessage = 0;
            return false;
        }
    }
    ShowMessage = 0;
    return true;
}

static bool Reaction(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup)
{
    // No reaction counts as played to the end; returning false would tell Throw that the game is
    // being left.
    if (!ReactionSetup(bowler))
        return true;
    InputBlock(kInputBlockFrames);
    for (;;) {
        BuildPauseMenu(bowler, pauseSetup, 0);
        FrameServices();
        RenderSceneBowlerReaction(bowler);
        PauseMenuSelection(bowler);
        if (EndOfFrame(bowler, false) == kFrameLeave)
            return false;
        if (PlayRuns()) {
            int ended = UpdateBowlerAnimation(bowler, deltaTime * kThrowAnimationStep);
            // A figure with no animation has nothing to wait for, so the phase ends at the first
            // frame in which play runs.
            if (!Animated(bowler))
                ended = 1;
            else if (bowler->animation == ANIM_BFLIP && GetHAnimProgress(bowler->clump) >= kThrowBackFlipEnd)
                ended = 1;
            if (ended)
                break;
        }
        // Outside the demo this skips only the reaction. In the demo it starts the fade-out, and
        // the loop goes on until EndOfFrame sees the fade complete.
        if (InputCheck(bowler->pad, IM_SPECIALEND, 1)) {
            if (GameMode != GM_DEMO)
                break;
            FadeSetState(FADE_OUT);
            DemoEnd();
        }
    }
    return true;
}

int Throw(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup, ThrowMessageCallback preShot, ThrowMessageCallback postShot,
          ThrowReplayTextCallback replayText)
{
    // No bowler counts as a played ball, because 0 is reserved for leaving the game.
    if (!bowler)
        return 1;
    SetUp(bowler);
    // The intro runs only when the callback started a message, and only quitting during it ends
    // the ball here.
    if (preShot && preShot(bowler) && !Intro(bowler))
        return 0;

    // A human's values stay at zero until ThrowRelease works them out from the aim and the meters.
    ThrowShotValues shot = {0.0f, 0.0f, 0.0f, 0.0f, 0};
    if (bowler->aiType == AI_HUMAN) {
        if (!Aiming(bowler, pauseSetup))
            return 0;
    } else {
        ComputerChoice(bowler, &shot);
    }
    if (!Approach(bowler, pauseSetup))
        return 0;
    const int postFrame = ThrowRelease(bowler, shot, postShot, replayText);
    // Leaving here needs no ReactionCleanup: the load may have been requested, but ReactionSetup
    // has not yet put the bowler into a reaction.
    if (!RollDisplay(bowler, pauseSetup, postShot, postFrame))
        return 0;
    const bool played = Reaction(bowler, pauseSetup);
    // The reaction's animation is given back on every way out, so leaving the game keeps none.
    ReactionCleanup(bowler);
    return played ? 1 : 0;
}

// Racks what the physics says is left standing, then draws the special scene until it finishes, is
// skipped or the game is left. Without a bowler the pins are still racked and the scene started,
// but no frames are drawn here.
void ThrowHandleSpecial(_MYBOWLER* bowler, ThrowPauseSetup pauseSetup)
{
    const short result = GetPhysicsResultMask();
    SceneSetupPins(result, 0, 0, ThrowGetPinTable());
    ShowNewPhysicsPinSetup(result);
    SceneStartSpecial();
    if (!bowler)
        return;
    while (SceneShowingSpecial() == 1) {
        BuildPauseMenu(bowler, pauseSetup, 0);
        RenderSceneSpecial(bowler);
        PauseMenuSelection(bowler);
        if (FadeComplete()) {
            LeaveGame();
            return;
        }
        RenderEnd(WorldPointer, 1);
        if (ApplicationQuitting)
            return;
        if (FadeGetState() != FADE_OUT && !PauseMenuIsPaused())
            UpdateBowlerAnimation(bowler, deltaTime * kThrowAnimationStep);
        if (InputCheck(bowler->pad, IM_SPECIALEND, 1)) {
            // The scene has to be told it was cut short, since leaving this loop alone does not
            // stop it.
            SceneCancelSpecial();
            return;
        }
    }
}

// Takes effect the next time pins are racked; pins already standing are not moved.
void ThrowSetPinTable(float* table) { ThrowPinPositions = reinterpret_cast<PinPositionTable*>(table); }
float* ThrowGetPinTable() { return reinterpret_cast<float*>(ThrowPinPositions); }

// --- the message box ----------------------------------------------------------------------

void ThrowSetMessage(const char16_t* headline, const char16_t* text, float x, float y)
{
    // The texts go into global buffers because the box is drawn for many frames after this call.
    // There is one set of buffers, so a new message replaces the previous one.
    wcscpy(HeadlineString, headline ? headline : u"");
    MenuInitialize(&Message);
    // A local copy, so the changes below do not reach the pause menu's own style.
    MenuStyleInfoStruct style = PauseMenuStyle;
    style.topBottomInset *= 0.75f;
    style.background1.alpha = 192;
    style.backgroundTexture = PauseCard;
    MenuSetStyle(&Message, &style);
    MenuSetHeadline(&Message, headline ? HeadlineString : nullptr);
    MenuSetMinWidth(&Message, 0.75f);
    ShowMessage = 1;
    wcscpy(MessageSpace, text ? text : u"");
    MenuSetMessage(&Message, MessageSpace);
    // Must come after the style, headline and text, because the size depends on them. A box 200
    // wide centred on x = 320 starts at 220.
    MenuSetPosition(&Message, x - MenuGetWidth(&Message) * 0.5f, y - MenuGetHeight(&Message) * 0.5f);
    Message.disabled = 1;
    MenuSetActiveItem(&Message, -1);
}

// --- pause-menu items ---------------------------------------------------------------------

void ThrowShowReplay(int)
{
    _MYBOWLER* bowler = pCurrentBowler;
    if (!bowler || !ReplayIsReplayValid(bowler))
        return;
    // This runs from the pause menu in the middle of a frame. That frame is finished first because
    // the replay draws frames of its own, and a new one is opened afterwards so that the calling
    // loop still has one to close.
    RenderEnd(WorldPointer, 1);
    ReplayShowFull(bowler, bowler->replayCount - 1);
    RenderStart(WorldPointer, 0);
    PlaySFX(kSfxReplayDone, AUDIO_NO_ID, 0, 0.0f, 0.0f);
    // The replay leaves the pins as it played them, so the bowler's own rack is set up again.
    RackBowlerPins(bowler);
    ReplayShown = 1;
}

void ThrowShowStatistics(int) { PauseMenuSetScreen(ScoreShowStatistics); }

// Both arrays must hold at least n entries. The pointers from TextGetString are stored as they
// are, without copying the text.
static void FillNames(const char16_t** names, const TextStringIndex* texts, int n)
{
    for (int i = 0; i < n; i++)
        names[i] = TextGetString(texts[i]);
}

void ThrowAudioSetup(int)
{
    // Filled again at each opening, so the names follow the current text. The arrays are static
    // because the menu goes on using them after this function returns.
    FillNames(aApproachCamSchemeStrings, kApproachCamSchemeTexts, kApproachCamSchemes);
    FillNames(aBallCamSchemeStrings, kBallCamSchemeTexts, kBallCamSchemes);
    FillNames(aPinCamSchemeStrings, kPinCamSchemeTexts, kPinCamSchemes);
    PauseSubMenuCreate(TextGetString(kTextGameOptions), 0.555f);
    // The items are given the addresses of the settings and change them directly. The music and
    // volume items share one callback, which applies the new values to the stream.
    PauseSubMenuInsertItemToggle(TextGetString(kTextMusic), &MusicScheme, 2, aMusicSchemeStrings, ThrowSetMusicVolume);
    PauseSubMenuInsertItemInteger(TextGetString(kTextMusicVolume), &MusicVolume, 0, 20, ThrowSetMusicVolume);
    PauseSubMenuInsertItemInteger(TextGetString(kTextSfxVolume), &EffectVolume, 0, 20, ThrowSetMusicVolume);
    PauseSubMenuInsertItemToggle(TextGetString(kTextBowlerCamera), &ApproachCamScheme, kApproachCamSchemes,
                                 aApproachCamSchemeStrings, nullptr);
    PauseSubMenuInsertItemToggle(TextGetString(kTextBallCamera), &BallCamScheme, kBallCamSchemes, aBallCamSchemeStrings,
                                 nullptr);
    PauseSubMenuInsertItemToggle(TextGetString(kTextPinCamera), &PinCamScheme, kPinCamSchemes, aPinCamSchemeStrings,
                                 nullptr);
    PauseSubMenuInsertItem(TextGetString(kTextDone), SaveAudioOptions);
    PauseSubMenuActivate(0);
}

// The settings were already changed in place by the menu items, so closing the sub-menu copies
// nothing back.
void SaveAudioOptions(int) { PauseSubMenuEnd(0); }
void ThrowSetMusicVolume(int) { StreamSetVolume(); }

void ThrowConfirmExit(int)
{
    PauseSubMenuCreate(TextGetString(kTextReallyExit), 0.5f);
    PauseSubMenuSetMessage(TextGetString(kTextExitWarning));
    PauseSubMenuInsertItem(TextGetString(kTextYes), ThrowExitGame);
    PauseSubMenuInsertItem(TextGetString(kTextNo), PauseMenuEnd);
    PauseSubMenuActivate(1);
}

void ThrowExitGame(int)
{
    // The pause is ended before the fade starts. The running phase then leaves through
    // FadeComplete, which is how Throw comes to return 0.
    PauseMenuEnd(0);
    FadeSetState(FADE_OUT);
}

// The names are null until ThrowAudioSetup has run once; a number other than 0, 1 or 2 gives a
// null list.
const char16_t* const* ThrowCameraSchemeNames(int which)
{
    switch (which) {
    case 0:
        return aApproachCamSchemeStrings;
    case 1:
        return aBallCamSchemeStrings;
    case 2:
        return aPinCamSchemeStrings;
    default:
        return nullptr;
    }
}
