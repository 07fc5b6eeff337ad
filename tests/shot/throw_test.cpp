// One ball on the recording backend with a recording stage: the phases in order for a human and a
// computer, the release values and shot types, the computer's stance, the post-shot frame and the
// end of the roll display, the autostrike, the pause menu by phase, View Replay, Exit Game,
// quitting and the demo skip in each phase, the special scene, the message box and Game Options.
#include "throw_support.h"

#include "GCN/audio.h"
#include "bowler/hanim.h"
#include "match/camera.h"
#include "vi/vi.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace throwtest;

// Adds nothing to ThrowWorld; the empty struct only gives these tests a suite name of their own.
struct Throws : ThrowWorld {};

using Strings = std::vector<std::string>;

}  // namespace

// Three throws share one bowler. Calls() keeps the order of events and Counts() the number of
// each, so both are cleared between throws; otherwise the second and third checks would also see
// the earlier throws.
TEST_F(Throws, HumanPhasesInOrderWithAndWithoutTheIntro)
{
    Hook() = StartWhenAllowed;
    ASSERT_EQ(Play(), 1);
    EXPECT_EQ(Phases(), (Strings{"aim", "approach", "world"}));
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "text"), 1) << "the replay text once, at the release";
    EXPECT_EQ(Count("pre"), 0);
    EXPECT_EQ(pCurrentBowler, b);
    // The quotient is truncated to whole steps and one more frame is allowed for rounding, so this
    // is a lower bound and not an exact length.
    EXPECT_GE(Count("approach"), static_cast<int>(kThrowApproachEnd / kThrowAnimationStep) - 1);

    // A pre-shot callback that shows nothing: no intro. One that shows something: the close-up.
    Calls().clear();
    Counts().clear();
    PreShotResult() = 0;
    ASSERT_EQ(Play(PreShot), 1);
    EXPECT_EQ(Phases(), (Strings{"aim", "approach", "world"}));
    EXPECT_EQ(Count("pre"), 1);

    Calls().clear();
    Counts().clear();
    PreShotResult() = 1;
    ASSERT_EQ(Play(PreShot), 1);
    EXPECT_EQ(Phases(), (Strings{"intro", "aim", "approach", "world"}));
    EXPECT_GT(Count("intro"), AIM_CLOSEUP_WAIT);
    // The distance from the start of the log must be 0, so the callback is the very first entry.
    // If "pre" were missing, find would return the end and the distance would be the log's length,
    // which also fails.
    EXPECT_EQ(std::find(Calls().begin(), Calls().end(), "pre") - Calls().begin(), 0) << "before any frame";
}

// No hook is installed here, so nothing presses a button: the computer's throw has to reach its
// release without input.
TEST_F(Throws, ComputerPhasesHaveNoAimingAndNoMeter)
{
    Computer(b);
    for (int pre : {0, 1}) {
        Calls().clear();
        Counts().clear();
        // The result is 1 in both passes. Only the callback pointer differs, which shows that a
        // null callback by itself is enough to leave out the intro.
        PreShotResult() = 1;
        ASSERT_EQ(Throw(b, PauseSetup, pre ? PreShot : nullptr, nullptr, ReplayText), 1);
        if (pre)
            EXPECT_EQ(Phases(), (Strings{"intro", "approach", "world"}));
        else
            EXPECT_EQ(Phases(), (Strings{"approach", "world"}));
        const MeterState m = MeterGetState();
        EXPECT_EQ(m.powerProgress, 0.0f) << "no meter for a computer";
    }
}

TEST_F(Throws, ReleaseValuesAndTheFourShotTypes)
{
    struct Case {
        bool computer;
        int oil;
        ThrowType type;
    };
    // The cases pair human or computer with oil dispersion on or off. The same bowler is reused,
    // so each pass sets its kind again before throwing.
    for (const Case& c : {Case{false, 0, THROW_HUMAN}, Case{false, 1, THROW_HUMAN_DISPERSION},
                          Case{true, 1, THROW_CPU_DISPERSION}, Case{true, 0, THROW_CPU}}) {
        SCOPED_TRACE(std::to_string(c.computer) + " oil " + std::to_string(c.oil));
        if (c.computer)
            Computer(b);
        else
            Human(b);
        OilDispersion = c.oil;
        Hook() = StartWhenAllowed;
        ASSERT_EQ(Play(), 1);
        EXPECT_EQ(whichthrow, c.type);
        ASSERT_GE(b->replayCount, 1);
        // The newest shot is the last entry, at replayCount - 1. The assertion above keeps that
        // index from becoming -1 when nothing was stored.
        const ReplayEntry& e = b->replays[b->replayCount - 1];
        if (c.computer) {
            // A computer's release is checked against fixed numbers and its ball against the AI
            // table, whereas a human's expected values are recomputed from the aim and the meter
            // and its ball comes from aBalls.
            EXPECT_FLOAT_EQ(e.x, 6.5f);
            EXPECT_FLOAT_EQ(e.vx, -0.35f);
            EXPECT_EQ(e.physics, &aAIBallData[0]);
        } else {
            float aim = 0, speed = 0, spin = 0;
            // The meter and BowlerTranslation still hold this throw's values, so this must run
            // before the next pass. The sideways speed is the distance from bowler to aim divided
            // by 40: a bowler at 20 with the aim at 60 would give x = 0.5 and vx = 1.0.
            SetMeterValues(b, 0, &aim, &speed, &spin);  // the lines the approach left
            EXPECT_FLOAT_EQ(e.x, BowlerTranslation.x / 40.0f);
            EXPECT_NEAR(e.vx, (aim - BowlerTranslation.x) / 40.0f, 1e-6f);
            EXPECT_FLOAT_EQ(e.speed, speed);
            EXPECT_FLOAT_EQ(e.spin, spin);
            EXPECT_EQ(e.physics, &aBalls[b->ball].physics);
        }
        // The replay entry keeps the pins that stood when the ball was released, not those left
        // after it.
        EXPECT_EQ(e.standingPins, FULL_RACK);
    }
}

TEST_F(Throws, ComputerStanceFollowsTheChosenStartButNeverBelowFour)
{
    Computer(b);
    // 6.5 is used as it is, while 2.0 is raised to 4, so the second pass expects a shift of (4 -
    // TestTrans) * CoordScale.
    for (float x : {6.5f, 2.0f}) {
        SCOPED_TRACE(x);
        ComputerTable(x, 0.0f);
        float seen = 0;
        Hook() = [&](const std::string& view, int n) {
            // Only the first approach frame is read, as later frames could include movement of the
            // approach itself.
            if (view == "approach" && n == 1)
                seen = RwFrameGetMatrix(RpClumpGetFrame(b->clump))->pos.x;
        };
        Counts().clear();
        ASSERT_EQ(Play(), 1);
        // Resetting the bowler and its aim after the throw gives the normal stance as a reference.
        // Subtracting it leaves just the shift caused by the chosen start.
        ResetBowler(b);
        InitializeBowlerAim(b);
        const float stance = RwFrameGetMatrix(RpClumpGetFrame(b->clump))->pos.x;
        EXPECT_NEAR(seen - stance, (std::max(x, 4.0f) - TestTrans) * CoordScale, 1e-3f);
    }
}

TEST_F(Throws, PostShotFrameTable)
{
    struct Case {
        int lastHit, backWall, pastEnd, frames, hasCallback, expected;
    };
    // Zero stands for an event that did not happen. In the first row 300 + 120 = 420 is returned
    // although the wall and end frames are set too; in the second 800 + 120 = 920 exceeds 900 - 6,
    // so 894 is returned. The third row returns the wall's 500 and not the later 600.
    const Case cases[] = {
        {300, 500, 600, 900, 1, 420}, {800, 0, 0, 900, 1, 894},  // a pin hit: + 120, capped at N - 6
        {0, 500, 600, 900, 1, 500},                              // the back wall
        {0, 0, 610, 900, 1, 610},                                // past the end
        {300, 500, 600, 900, 0, 0},                              // no callback: never
    };
    for (const Case& c : cases) {
        FrameLastPinHit = c.lastHit;
        FrameBallHitsBackWall = c.backWall;
        FrameBallPastEnd = c.pastEnd;
        NumPhysFrames = c.frames;
        EXPECT_EQ(ThrowPostShotFrame(c.hasCallback), c.expected) << c.lastHit << " " << c.backWall;
    }
}

TEST_F(Throws, PostShotCallbackAtItsFrameAndTheMessageEndsTheRoll)
{
    // A callback that starts nothing: the roll display runs to the end of the recording.
    Hook() = StartWhenAllowed;
    PostShotResult() = 0;
    ASSERT_EQ(Play(nullptr, PostShot), 1);
    // The recorded event frames are globals that still describe the throw just played, so the
    // expected frame can be computed afterwards. It has to be read before another throw replaces
    // them.
    const int post = ThrowPostShotFrame(1);
    ASSERT_GT(post, 10);
    EXPECT_EQ(Count("post"), 1);
    EXPECT_GE(PostShotFrameSeen(), static_cast<float>(post));
    // The display position is a float and need not land exactly on the whole frame. For a
    // post-shot frame of 420, anything from 420 up to but not including 422 passes.
    EXPECT_LT(PostShotFrameSeen(), static_cast<float>(post) + 2.0f);
    EXPECT_FLOAT_EQ(DisplayBallPathFrame, static_cast<float>(NumPhysFrames - 2));

    // One whose message is already done when it returns: the display ends on that pass.
    Counts().clear();
    PostShotResult() = 1;
    ASSERT_EQ(Play(nullptr, PostShot), 1);
    EXPECT_EQ(Count("post"), 1);
    // The position did not advance after the callback saw it, so the display ended on that same
    // pass, and the next check proves that this was before the recording ran out.
    EXPECT_FLOAT_EQ(DisplayBallPathFrame, PostShotFrameSeen());
    EXPECT_LT(DisplayBallPathFrame, static_cast<float>(NumPhysFrames - 2));

    // A letter message that outlasts the roll keeps the display up until it is done.
    Counts().clear();
    // The callback below is passed as a plain function pointer and so cannot capture. A static
    // lets it signal the hook, and the separate assignment resets it if the test runs more than
    // once in a process.
    static int started;
    started = 0;
    int drawnAfterDone = 0, drawnWithMessage = 0;
    Hook() = [&](const std::string& view, int n) {
        StartWhenAllowed(view, n);
        if (view == "world" && started) {
            // Adds 1 for a roll frame drawn when the message is already done. The total must stay
            // 0, while the other counter proves that frames were drawn with the message up.
            drawnAfterDone += LetterFXDone();
            drawnWithMessage++;
        }
    };
    ASSERT_EQ(Throw(
                  b, PauseSetup, nullptr,
                  [](_MYBOWLER*) {
                      InitializeLetterFX(u"SPLIT", 0);
                      started = 1;
                      return LetterFXDone() ? 0 : 1;
                  },
                  ReplayText),
              1);
    // Without this the zero expected for drawnAfterDone could pass simply because no frame was
    // drawn after the message started.
    EXPECT_GT(drawnWithMessage, 1);
    EXPECT_EQ(LetterFXDone(), 1);
    EXPECT_EQ(drawnAfterDone, 0) << "no pass is drawn once the message is done";

    // Without a post-shot callback nothing is asked.
    Counts().clear();
    ASSERT_EQ(Play(), 1);
    EXPECT_EQ(Count("post"), 0);
}

TEST_F(Throws, AutostrikeOnlyWithItsUnlock)
{
    // A gutter ball down the edge leaves pins standing.
    auto gutter = [](const std::string& view, int n) {
        // Aim and bowler are moved to the same sideways position before the start is pressed, so
        // the ball is released at the edge rather than towards the pins.
        if (view == "aim") {
            mAimX = 5.0f;
            BowlerTranslation.x = 5.0f;
            StartWhenAllowed(view, n);
        }
        // The button is pressed on every roll frame in both passes, which leaves the unlock flag
        // as the only difference between them.
        if (view == "world")
            Press(PAD_L);
    };
    for (int unlocked : {0, 1}) {
        SCOPED_TRACE(unlocked);
        Unlocked[UNLOCK_AUTOSTRIKE] = unlocked;
        Hook() = gutter;
        ASSERT_EQ(Play(), 1);
        // A mask of 0 means that no pin is left standing, which a ball down the edge can reach
        // only through the autostrike.
        if (unlocked)
            EXPECT_EQ(GetPhysicsResultMask(), 0);
        else
            EXPECT_NE(GetPhysicsResultMask(), 0) << "pins stand after the gutter ball";
    }
    // A computer bowler never has the unlock.
    Computer(b);
    ComputerTable(0.2f, 0.0f);
    Unlocked[UNLOCK_AUTOSTRIKE] = 1;
    // A computer has no aim phase, so only the button press in this hook takes effect; the ball's
    // path comes from the computer table instead.
    Hook() = gutter;
    ASSERT_EQ(Play(), 1);
    EXPECT_NE(GetPhysicsResultMask(), 0);
}

TEST_F(Throws, PauseMenuRowsByPhaseAndBowler)
{
    b->replayCount = 1;  // a stored shot
    std::map<std::string, std::vector<std::u16string>> rows;
    Hook() = [&](const std::string& view, int n) {
        // The rows are taken at the 40th frame of each view, before the start can be pressed, so
        // each phase leaves one snapshot under its own name.
        if (n == 40)
            rows[view] = PauseRows();
        StartWhenAllowed(view, n);
    };
    ReactionTestSetChooser(NoReaction);
    ASSERT_EQ(Play(), 1);
    // The full list holds for aiming and approach. The roll drops 311, and a computer's approach
    // further down drops 312 instead.
    const std::vector<std::u16string> full = {T(308), T(311), T(312), T(196), T(80), T(79)};
    // The mode's items come from the setup callback (which inserts nothing here).
    EXPECT_EQ(rows["aim"], full);
    EXPECT_EQ(rows["approach"], full);
    EXPECT_EQ(rows["world"], (std::vector<std::u16string>{T(308), T(312), T(196), T(80), T(79)}));
    EXPECT_GT(Count("setup1"), 0);
    EXPECT_GT(Count("setup0"), 0) << "the roll display asks with 0";
    // Every setup during the roll was with 0, every other with 1.
    int phase = 0;
    // The phase flips at the first roll frame and never flips back, so this walk is valid only for
    // a log that holds a single throw.
    for (const std::string& c : Calls()) {
        if (c == "world")
            phase = 1;
        if (phase == 0)
            EXPECT_NE(c, "setup0");
        else
            EXPECT_NE(c, "setup1");
    }

    Computer(b);
    b->replayCount = 1;
    // The hook is still installed and writes into this map, so the human's rows must go before the
    // computer's throw or a missing snapshot would go unnoticed.
    rows.clear();
    Counts().clear();
    ASSERT_EQ(Throw(b, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(rows["approach"], (std::vector<std::u16string>{T(308), T(311), T(196), T(80), T(79)}))
        << "no statistics for a computer, no mode items without a setup callback";
}

TEST_F(Throws, ViewReplayReracksTheSamePinsAndThatFrameIsNotShown)
{
    ReplayStore(b, 5.2f, 0.0f, 75.0f, -0.3f, &aBalls[0].physics, 0, FULL_RACK, nullptr, u"Frame 1");
    // Slots count from 0, so bits 6 and 9 are pins 7 and 10. The stored shot uses a full rack, so
    // the two racks differ and a failure to restore this one would show.
    b->standingPins = PinSlotBit(6) | PinSlotBit(9);  // the 7-10 split
    u32 before = 0, after = 0;
    int replayFrames = 0;
    Hook() = [&](const std::string& view, int n) {
        // The replay draws its roll frames while the aim count is still 40; by the real roll that
        // count has moved on, so this press cannot cut the real roll short. It is repeated on
        // every second frame because early presses may be blocked.
        if (view == "world" && Count("aim") == 40 && Count("world") % 2 == 0)
            PressWhenShown("B");  // the replay's end control (the menu blocks input a while)
        if (view != "aim")
            return;
        if (n == 40) {
            PauseMenuActive = 1;
            PausePad = PADID_1;
            MenuSetActiveItem(&PauseMenu, 0);  // View Replay
            Press(PAD_A);
            before = VIGetPresentCount();
        } else if (n == 41) {
            after = VIGetPresentCount();
            // Sampled on the first aim frame after the replay, so the count holds the replay's
            // frames only and not those of the throw that follows.
            replayFrames = Count("world");
            EXPECT_EQ(GetPhysicsResultMask(), PinSlotBit(6) | PinSlotBit(9));
            PauseMenuEnd(0);
        } else if (n > 41) {
            StartWhenAllowed(view, n);
        }
    };
    ASSERT_EQ(Play(), 1);
    EXPECT_EQ(Phases(), (Strings{"aim", "world", "aim", "approach", "world"})) << "the replay drew its frames";
    // The frame before the replay and the replay's own frames were shown; the frame it ran in was not.
    ASSERT_GT(replayFrames, 0);
    // With 60 replay frames the difference must be 61: aim frame 40 plus the replay. A result of
    // 62 would mean that the pass which ran the replay was shown as well.
    EXPECT_EQ(after - before, 1u + static_cast<u32>(replayFrames));
    EXPECT_EQ(ReplayShown, 0);
}

TEST_F(Throws, ExitGameLeavesAfterTheFade)
{
    Hook() = [](const std::string& view, int n) {
        // The menu's callback is called directly in the middle of aiming, so this part tests
        // leaving the throw and not moving through the menu.
        if (view == "aim" && n == 40)
            ThrowExitGame(0);
    };
    // Throw returns 0 when the player leaves before the ball is finished and 1 when it was played
    // to its end.
    EXPECT_EQ(Play(), 0);
    EXPECT_EQ(Phases(), (Strings{"aim"}));
    EXPECT_GT(Count("aim"), 40) << "the fade runs first";
    EXPECT_EQ(PauseMenuActive, 0);

    // The confirmation: "Really Exit?" with Yes and No, No selected.
    ThrowConfirmExit(0);
    EXPECT_EQ(std::u16string(PauseSubMenu.headline), T(134));
    EXPECT_EQ(std::u16string(PauseSubMenu.message), T(181));
    ASSERT_EQ(PauseSubMenu.itemCount, 2);
    EXPECT_EQ(PauseSubMenu.items[0].callback, ThrowExitGame);
    EXPECT_EQ(PauseSubMenu.items[1].callback, PauseMenuEnd);
    EXPECT_EQ(PauseSubMenu.activeItem, 1);
    // The submenu flag is a global, so it is cleared by hand to keep the open confirmation from
    // reaching later code.
    PauseSubMenuActive = 0;
}

TEST_F(Throws, QuittingInEachPhaseEndsTheCall)
{
    ReactionInitialize();
    for (const std::string phase : {"intro", "aim", "approach", "world", "reaction"}) {
        SCOPED_TRACE(phase);
        Calls().clear();
        Counts().clear();
        // The previous pass left the flag set; without the reset the next throw would end before
        // it reached its own phase.
        ApplicationQuitting = 0;
        // A fixed choice of reaction guarantees that the last pass has a reaction phase to quit
        // from.
        ReactionTestSetChooser([](_MYBOWLER*) { return static_cast<int>(ANIM_FISTPUMP); });
        Hook() = [&](const std::string& view, int n) {
            StartWhenAllowed(view, n);
            if (view == phase && n == 35)
                ApplicationQuitting = 1;
        };
        PreShotResult() = 1;
        EXPECT_EQ(Play(PreShot), 0);
        EXPECT_EQ(Phases().back(), phase);
        // The flag is set while frame 35 is drawn and no 36th may follow: quitting ends the phase
        // at once, with no fade.
        EXPECT_EQ(Count(phase), 35);
        EXPECT_EQ(ShowMessage, 0);
    }
    ApplicationQuitting = 0;
    // A load may still be running, so it is waited for before the reactions are destroyed. The
    // tests that initialize reactions keep this order.
    ReactionWaitForLoad();
    ReactionDestroy();
}

TEST_F(Throws, ReactionsEndAtTheirEndTheBackFlipAt45AndOnTheSkip)
{
    ReactionInitialize();
    struct Case {
        int type;
        bool skip;
    };
    for (const Case& c : {Case{ANIM_BFLIP, false}, Case{ANIM_FISTPUMP, false}, Case{ANIM_FISTPUMP, true}}) {
        SCOPED_TRACE(c.type);
        // The chooser lambda captures nothing, so it reads the type from a static. The assignment
        // is separate because a static's initializer would run only for the first case.
        static int type;
        type = c.type;
        ReactionTestSetChooser([](_MYBOWLER*) { return type; });
        float last = 0, duration = 0;
        Hook() = [&](const std::string& view, int n) {
            StartWhenAllowed(view, n);
            if (view != "reaction")
                return;
            RpHAnimHierarchy* h = GetHierarchy(b->clump);
            // Overwritten on each reaction frame, so after the throw it holds the progress on the
            // last one drawn. The duration must be read here too, since the bowler is back on the
            // approach animation once Play returns.
            last = GetHAnimProgress(b->clump);
            duration = h->currentAnim->pCurrentAnim->duration;
            if (c.skip && n == 40)
                PressWhenShown();
        };
        Counts().clear();
        ASSERT_EQ(Play(), 1);
        ASSERT_GT(Count("reaction"), 0);
        if (c.skip) {
            // The press is read after frame 40 has been shown, so exactly 40 frames are drawn.
            EXPECT_EQ(Count("reaction"), 40);
        } else if (c.type == ANIM_BFLIP) {
            // If the clip were shorter than the cut, reaching its natural end would look the same
            // as being cut, and the next check would prove nothing.
            ASSERT_GT(duration, kThrowBackFlipEnd) << "the back flip runs longer than its cut";
            EXPECT_NEAR(last, kThrowBackFlipEnd, 2 * kThrowAnimationStep);
        } else {
            EXPECT_NEAR(last, duration, 2 * kThrowAnimationStep);
        }
        EXPECT_EQ(b->animation, ANIM_APPROACH) << "cleaned up";
    }
    ReactionWaitForLoad();
    ReactionDestroy();
}

TEST_F(Throws, DemoSkipInTheApproachTheRollAndTheReaction)
{
    ReactionInitialize();
    GameMode = GM_DEMO;
    Computer(b);
    for (const std::string phase : {"approach", "world", "reaction"}) {
        SCOPED_TRACE(phase);
        Calls().clear();
        Counts().clear();
        StandinTraceClear();
        // The previous skip ended in a completed fade-out, which stays in force. Without this
        // reset the next pass would begin on a black screen and could end without drawing its
        // fade.
        FadeStatus = FADE_IDLE;
        FadeValue = 0.0f;
        ReactionTestSetChooser([](_MYBOWLER*) { return static_cast<int>(ANIM_DANCE1); });
        Hook() = [&](const std::string& view, int n) {
            if (view == phase && n == 35) {
                if (view == "reaction")
                    PressWhenShown();  // read after the frame is shown
                else
                    Press(PAD_A);
            }
        };
        EXPECT_EQ(Play(), 0);
        EXPECT_EQ(Phases().back(), phase) << "the phase goes on until the fade-out completes";
        // The skip comes at frame 35, so more than 40 frames show that the phase kept drawing
        // during the fade-out instead of stopping at the press.
        EXPECT_GT(Count(phase), 40);
        EXPECT_EQ(DemoIsShuttingDown(), 1);
        const std::vector<std::string>& trace = StandinTraceLog();
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "DemoEnd"), 1);
        DemoInit();  // clears the shutting-down flag
    }
    ReactionWaitForLoad();
    ReactionDestroy();
}

TEST_F(Throws, NoCallbacksAndAnUnloadedCharacterStillThrow)
{
    Human(b);
    b->clump = nullptr;  // the character is not loaded: nothing of it is drawn
    Hook() = StartWhenAllowed;
    EXPECT_EQ(Throw(b, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Phases(), (Strings{"aim", "approach", "world"}));
    const int approach = Count("approach");
    // The approach takes as many frames without a character as with one, within two, so its length
    // cannot depend on a loaded clump.
    EXPECT_NEAR(approach, kThrowApproachEnd / kThrowAnimationStep, 2);
    EXPECT_EQ(Count("setup1") + Count("setup0"), 0);
    // With no text callback the stored replay still gets a description, a fixed placeholder
    // instead of a null or empty string.
    EXPECT_EQ(std::u16string(b->replays[b->replayCount - 1].description), u"Missing Text");

    Computer(b);
    b->clump = nullptr;
    EXPECT_EQ(Throw(b, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Throw(nullptr, nullptr, nullptr, nullptr, nullptr), 1) << "no bowler: nothing to play";
}

TEST_F(Throws, HandleSpecialOnlyReracksTheResult)
{
    // Two pins are left standing, slots 0 and 4, so the loop at the end can check both values: 1
    // for these and 0 for the others.
    const short result = static_cast<short>(PinSlotBit(0) | PinSlotBit(4));
    SceneSetupPins(result, 0, 0, nullptr);
    const u32 presented = VIGetPresentCount();
    ThrowHandleSpecial(b, PauseSetup);
    EXPECT_EQ(VIGetPresentCount(), presented);
    EXPECT_TRUE(Calls().empty()) << "no frame, no pause setup";
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        EXPECT_EQ(PinsToRender[i], (result & PinSlotBit(i)) ? 1 : 0) << i;
}

TEST_F(Throws, MessageBoxIsCentredDisabledAndBounded)
{
    // Both texts are longer than their buffers, so each must be cut to the buffer length minus
    // one, leaving room for the terminator.
    std::u16string longHeadline(100, u'H'), longText(300, u'm');
    ThrowSetMessage(longHeadline.c_str(), longText.c_str(), 0.5f, 0.66f);
    EXPECT_EQ(ShowMessage, 1);
    EXPECT_EQ(std::u16string(HeadlineString), std::u16string(THROW_HEADLINE_LENGTH - 1, u'H'));
    EXPECT_EQ(std::u16string(MessageSpace), std::u16string(THROW_MESSAGE_LENGTH - 1, u'm'));
    // The menu points at the shared buffers and not at the caller's strings, so the caller's text
    // need not outlive the call, but the next message overwrites what the box shows.
    EXPECT_EQ(Message.headline, HeadlineString);
    EXPECT_EQ(Message.message, MessageSpace);
    EXPECT_EQ(Message.disabled, 1);
    EXPECT_EQ(Message.activeItem, -1);
    EXPECT_GE(Message.width, 0.75f);
    // The position passed in is the centre of the box, while the menu stores its corner: a width
    // of 0.75 centred on 0.5 puts x at 0.125.
    EXPECT_NEAR(Message.x + Message.width / 2, 0.5f, 1e-5f);
    EXPECT_NEAR(Message.y + Message.height / 2, 0.66f, 1e-5f);
    EXPECT_FLOAT_EQ(Message.style.topBottomInset, PauseMenuStyle.topBottomInset * 0.75f);
    EXPECT_EQ(Message.style.background1.alpha, 192);

    ThrowSetMessage(nullptr, nullptr, 0.5f, 0.5f);
    EXPECT_EQ(HeadlineString[0], 0);
    EXPECT_EQ(MessageSpace[0], 0);

    // The box shows through the intro and is gone after it.
    ThrowSetMessage(u"Skins", u"This shot is worth $10.", 0.5f, 0.66f);
    int shownInIntro = 0;
    Hook() = [&](const std::string& view, int n) {
        if (view == "intro")
            shownInIntro += ShowMessage;
        StartWhenAllowed(view, n);
    };
    PreShotResult() = 1;
    ASSERT_EQ(Play(PreShot), 1);
    // The flag adds 1 per intro frame, so equal totals mean that the box was up on every one of
    // them.
    EXPECT_EQ(shownInIntro, Count("intro"));
    EXPECT_EQ(ShowMessage, 0);
}

TEST_F(Throws, GameOptionsAndPinTable)
{
    ThrowAudioSetup(0);
    EXPECT_EQ(PauseSubMenuActive, 1);
    EXPECT_EQ(std::u16string(PauseSubMenu.headline), T(196));
    ASSERT_EQ(PauseSubMenu.itemCount, 7);
    const int labels[7] = {147, 148, 149, 182, 183, 184, 201};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(std::u16string(PauseSubMenu.items[i].label), T(labels[i])) << i;
    // The rows hold the addresses of the option globals, so the menu edits the settings in place.
    EXPECT_EQ(PauseSubMenu.items[0].value, &MusicScheme);
    EXPECT_EQ(PauseSubMenu.items[1].value, &MusicVolume);
    EXPECT_EQ(PauseSubMenu.items[1].max, 20);
    EXPECT_EQ(PauseSubMenu.items[2].value, &EffectVolume);
    EXPECT_EQ(PauseSubMenu.items[3].value, &ApproachCamScheme);
    EXPECT_EQ(PauseSubMenu.items[3].max, 7);
    EXPECT_EQ(PauseSubMenu.items[4].max, 6);
    EXPECT_EQ(PauseSubMenu.items[5].max, 5);
    EXPECT_EQ(PauseSubMenu.items[0].callback, ThrowSetMusicVolume);
    EXPECT_EQ(PauseSubMenu.items[3].callback, nullptr);
    EXPECT_EQ(PauseSubMenu.items[6].callback, SaveAudioOptions);
    EXPECT_EQ(PauseSubMenu.activeItem, 0);
    EXPECT_GE(PauseSubMenu.minWidth, 0.555f);
    EXPECT_EQ(std::u16string(ThrowCameraSchemeNames(1)[3]), u"High Center");
    EXPECT_EQ(std::u16string(ThrowCameraSchemeNames(2)[4]), u"Overhead");
    EXPECT_EQ(std::u16string(ThrowCameraSchemeNames(0)[6]), u"Right Angle");
    SaveAudioOptions(0);
    EXPECT_EQ(PauseSubMenuActive, 0);

    ThrowShowStatistics(0);
    EXPECT_NE(ScreenFunctionCallback, nullptr);
    // The callback is a global, and clearing it keeps the statistics screen from being run by
    // later code.
    ScreenFunctionCallback = nullptr;

    // The setter keeps the pointer and the getter returns that same address, so the table has to
    // outlive its use; null removes it.
    static float table[NUM_PIN_SLOTS * 3] = {};
    ThrowSetPinTable(table);
    EXPECT_EQ(ThrowGetPinTable(), table);
    ThrowSetPinTable(nullptr);
    EXPECT_EQ(ThrowGetPinTable(), nullptr);
}
