// Controller layer and logical inputs driven through the scripted source and the keyboard.
#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "GCN/pad.h"
#include "os/os.h"
#include "pad/pad.h"
#include "pad/padscript.h"
#include "pc/pcevents.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "menu/menu.h"
#include "vi/vi.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test starts at a fresh presented-frame origin: script frames are relative to it.
class ScriptedPads : public ::testing::Test {
public:
    // Present count at the time of Load. With an origin of 120, the script line "1 2 A" is loaded
    // as "121 2 A".
    u32 origin = 0;
    void Load(const std::string& script)
    {
        // The previous source is shut down before the new script goes in, and PadInit runs after
        // it is loaded.
        PADShutdown();
        origin = VIGetPresentCount();
        // Shift the script's frames so that frame 1 is the next presented frame.
        std::string shifted;
        size_t pos = 0;
        while (pos < script.size()) {
            size_t nl = script.find('\n', pos);
            std::string line = script.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? script.size() : nl + 1;
            size_t sp = line.find_first_not_of(" \t");
            // Blank and comment lines are copied unchanged, so line numbers in parse errors still
            // match the test's text.
            if (sp == std::string::npos || line[sp] == '#') {
                shifted += line + "\n";
                continue;
            }
            size_t end = line.find_first_of(" \t", sp);
            // A script line must start with a number followed by a space or tab: std::stol throws
            // on other text, and substr throws when nothing follows the number.
            long f = std::stol(line.substr(sp, end - sp));
            shifted += std::to_string(f + origin) + line.substr(end) + "\n";
        }
        ASSERT_TRUE(PADLoadScript(shifted.c_str(), "test"));
        PadInit();
        // A block left over from an earlier test would make the queries answer null.
        InputBlocked = 0;
    }
    // One displayed frame: present, then sample.
    void Frame()
    {
        // Presenting moves the frame count on and sampling then reads the script at that count, so
        // the first Frame after Load sees script frame 1. Swapping the two would sample one frame
        // behind.
        VIFramePresented(nullptr);
        PadCycle();
    }
    void TearDown() override { PADShutdown(); }
};

TEST_F(ScriptedPads, PressOnThirdControllerIsConsumedByTheFirstQuery)
{
    Load("1 2 A\n");
    Frame();
    // A last argument of 1 consumes the press, while 0 just looks at it. The result points into
    // the answering controller's own record.
    s8* cell = InputCheck(PADID_ALL, IM_MENUBUTTONACTIVATE, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell, &LocalPads[2].current[PAD_A]);
    EXPECT_EQ(*cell, 127);
    // Devices are bit masks: script port 2 is reported as 1 << 2 = 4.
    EXPECT_EQ(InputLastDevice(), 4);
    EXPECT_EQ(InputLastButton(), PAD_A);
    EXPECT_EQ(InputCheck(PADID_ALL, IM_MENUBUTTONACTIVATE, 1), nullptr);
    EXPECT_EQ(InputLastDevice(), 0);
    EXPECT_EQ(InputLastButton(), PAD_NOBUTTON);
    // Still held: only that controller answers the any-input query.
    EXPECT_EQ(InputCheck(PADID_1 | PADID_2 | PADID_4, IM_ANYINPUT, 0), nullptr);
    EXPECT_NE(InputCheck(PADID_3, IM_ANYINPUT, 0), nullptr);
}

TEST_F(ScriptedPads, AnyInputSeesADeflectedAxisOnAnAskedControllerOnly)
{
    Load("1 3 cstick=0,-100\n");
    Frame();
    EXPECT_NE(InputCheck(PADID_4, IM_ANYINPUT, 0), nullptr);
    EXPECT_EQ(InputCheck(PADID_1 | PADID_2 | PADID_3, IM_ANYINPUT, 0), nullptr);
    // C-stick y is negated: pushed down reads positive.
    EXPECT_GT(LocalPads[3].current[PAD_CSTICKY], 0);
}

TEST_F(ScriptedPads, StickPastHalfWayUpFiresOncePerCrossing)
{
    // Raw stick y, positive up; the cell is negated and dead-zoned.
    const int raw[] = {0, 30, 60, 90, 127, 127, 90, 40, 20, 127, 127};
    std::string script;
    // Script frames start at 1, so index i is played on frame i + 1.
    for (int i = 0; i < 11; i++)
        script += std::to_string(i + 1) + " 0 stick=0," + std::to_string(raw[i]) + "\n";
    Load(script);
    std::vector<int> fired;
    for (int i = 0; i < 11; i++) {
        Frame();
        if (InputCheck(PADID_ALL, IM_MENUSELECTIONUP, 1))
            fired.push_back(i);
    }
    EXPECT_EQ(fired, (std::vector<int>{3, 9}));
}

TEST_F(ScriptedPads, BlockedQueriesAnswerNullAndLeaveThePressPending)
{
    Load("1 0 B\n");
    Frame();
    ASSERT_NE(InputCheck(PADID_ALL, IM_MENUCANCEL, 0), nullptr);
    // The loop below never calls Frame, so the pad record stays as sampled on frame 1 and the
    // countdown has to be done by hand.
    InputBlock(30);
    int blockedFrames = 0;
    while (InputBlocked > 0) {
        EXPECT_EQ(InputCheck(PADID_ALL, IM_MENUCANCEL, 1), nullptr);
        EXPECT_EQ(InputLastDevice(), 1);  // unchanged by a blocked query
        InputBlocked--;                   // what each displayed frame does
        blockedFrames++;
    }
    EXPECT_EQ(blockedFrames, 30);
    EXPECT_NE(InputCheck(PADID_ALL, IM_MENUCANCEL, 1), nullptr);
}

// Frames (1-based) on which a menu sees the input while it repeats with (rate, delay).
static std::vector<int> RepeatFrames(ScriptedPads* t, int frames, u8 rate, u8 delay)
{
    std::vector<int> hits;
    for (int f = 1; f <= frames; f++) {
        t->Frame();
        if (InputCheck(PADID_ALL, IM_MENUSELECTIONDOWN, 1)) {
            hits.push_back(f);
            // Called again after every hit, right after the query it applies to; the frames
            // between hits depend on these two numbers.
            InputRepeat(rate, delay);
        }
    }
    return hits;
}

// Adds nothing to the fixture; it reports the repeat tests under a suite name of their own.
class Repeat : public ScriptedPads {};

TEST_F(Repeat, FirstAfterDelayPlusOneThenEveryRatePlusOne)
{
    Load("1 1 down\n80 1 -\n90 1 down\n");
    // With rate 10 and delay 30, the hit on frame 1 is followed by 1 + 31 = 32, then by steps of
    // 11 up to 76. The release on 80 comes before the next one, due on 87. The new press hits at
    // once on 90 and goes on in steps of 11.
    EXPECT_EQ(RepeatFrames(this, 115, 10, 30), (std::vector<int>{1, 32, 43, 54, 65, 76, 90, 101, 112}));
}

TEST_F(Repeat, DelaysBeyondEightBitsCount)
{
    Load("1 0 down\n");
    // 1 + 201 = 202, then steps of 101 give 303 and 404; the next, 505, lies beyond the 420 frames
    // played.
    EXPECT_EQ(RepeatFrames(this, 420, 100, 200), (std::vector<int>{1, 202, 303, 404}));
}

TEST_F(Repeat, RepeatsAStickHeldPastHalfWay)
{
    Load("1 0 stick=0,-127\n");
    // 1 + 16 = 17, then every third frame up to 38; 41 would be past the end.
    EXPECT_EQ(RepeatFrames(this, 40, 2, 15), (std::vector<int>{1, 17, 20, 23, 26, 29, 32, 35, 38}));
}

TEST_F(ScriptedPads, UnpluggedControllerLosesItsRecord)
{
    Load("1 1 A stick=100,0\n3 1 unplug\n");
    Frame();
    EXPECT_TRUE(LocalPads[1].connected);
    EXPECT_EQ(LocalPads[1].current[PAD_A], 127);
    // Frame 2 has no script line and keeps the earlier state; the second call reaches the unplug
    // on frame 3.
    Frame();
    Frame();
    EXPECT_FALSE(LocalPads[1].connected);
    // Every cell has to drop to zero, the held A and the deflected stick included, or a missing
    // controller would go on answering queries.
    for (int b = 0; b < PAD_NUMBUTTONS; b++)
        EXPECT_EQ(LocalPads[1].current[b], 0) << b;
    EXPECT_EQ(InputCheck(PADID_2, IM_ANYINPUT, 0), nullptr);
    // Ports 2 and 4 never answered.
    EXPECT_FALSE(LocalPads[2].connected);
    // Port 0 counts as connected although the script has no line for it.
    EXPECT_TRUE(LocalPads[0].connected);
}

// The debug sink is a plain function with no context argument, so captured lines collect here.
// Tests clear it before installing Capture.
static std::vector<std::string> gLines;
static void Capture(const char* line) { gLines.push_back(line); }

// The controller-removed check: a bowler's controller that is not connected stops time behind a
// modal message until A is released on that controller.
TEST_F(ScriptedPads, RemovedControllerHoldsTheGameUntilAIsReleasedOnIt)
{
    Load("3 0 A\n4 0 -\n5 1 -\n6 1 A\n7 1 -\n");
    // Bowlers on PADID_ALL are not tied to one controller, so bowler 0, set next, is the one whose
    // missing pad raises the message.
    for (_MYBOWLER& b : Bowlers)
        b.pad = PADID_ALL;
    Bowlers[0].pad = PADID_2;
    PadSetConnectionChecking(1);
    Frame();
    EXPECT_EQ(GameErrorDisplay, 1);
    EXPECT_EQ(GameErrorTimeOut, 0.0f);
    EXPECT_EQ(std::u16string(ControllerMessage),
              u"PLEASE REINSERT CONTROLLER INTO CONTROLLER PORT 2 AND PRESS \x08V TO CONTINUE.");
    EXPECT_EQ(deltaTime, 0.0f);
    // A released on another controller, and the controller coming back, do not answer it.
    for (int f = 2; f <= 5; f++) {
        Frame();
        EXPECT_EQ(GameErrorDisplay, 1) << f;
    }
    Frame();  // A pressed on port 2
    EXPECT_EQ(GameErrorDisplay, 1);
    Frame();  // and released
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(deltaTime, 1.0f);
    // A was down on frame 6, yet the previous state must read zero once the message is dismissed.
    EXPECT_EQ(LocalPads[1].previous[PAD_A], 0);
    Frame();
    EXPECT_EQ(GameErrorDisplay, 0);

    gLines.clear();
    DebugSetSink(Capture);
    // 3 combines two controller bits and names no single controller; the check logs it and puts
    // the bowler back on PADID_ALL instead of raising the message.
    Bowlers[0].pad = 3;
    Frame();
    DebugSetSink(nullptr);
    // Checking is global state, so it is switched off before the ASSERT below can leave the test
    // early.
    PadSetConnectionChecking(0);
    EXPECT_EQ(Bowlers[0].pad, PADID_ALL);
    ASSERT_FALSE(gLines.empty());
    EXPECT_EQ(gLines[0], "PadEnforceConnection():  Bad controller ID (3) removed!\n");
    EXPECT_EQ(GameErrorDisplay, 0);
}

TEST(Glyphs, CodesOfInputsAndButtons)
{
    // The variant chooses between glyphs of one input: IM_MENUSELECTIONUP gives 0x52 with 1 and
    // 0x50 with 0. Up and down share 0x52 in variant 1.
    struct Case {
        int input, variant, glyph;
    } cases[] = {
        {IM_MENUSELECTIONUP, 1, 0x52},   {IM_MENUSELECTIONUP, 0, 0x50},    {IM_MENUSELECTIONDOWN, 1, 0x52},
        {IM_MENUSELECTIONLEFT, 1, 0x55}, {IM_MENUSELECTIONRIGHT, 0, 0x54}, {IM_MENUBUTTONACTIVATE, 0, 0x56},
        {IM_MENUCANCEL, 1, 0x5D},        {IM_SCREENSHOT, 0, 0x5B},         {IM_REPLAYANALOGFORWARD, 0, 0x47},
        {IM_PAUSEGAME, 0, 0x5C},         {IM_STRIKECHEAT, 0, 0x5A},        {IM_SPINDECREASE, 0, 0x51},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputGetButtonFontIndex(c.input, c.variant), c.glyph) << c.input << "/" << c.variant;
    EXPECT_EQ(PadGetButtonFontIndex(PAD_CSTICKY, 0), 0x4B);
    EXPECT_EQ(PadGetButtonFontIndex(PAD_STICKY, 1), 0x44);

    gLines.clear();
    DebugSetSink(Capture);
    // Values without a glyph come back as 0x20, a space, so text built from them stays printable.
    EXPECT_EQ(PadGetButtonFontIndex(PAD_ANYBUTTON, 0), 0x20);
    EXPECT_EQ(PadGetButtonFontIndex(16, 0), 0x20);
    EXPECT_EQ(InputGetButtonFontIndex(IM_NUMINPUTS, 0), 0x20);
    EXPECT_EQ(InputCheck(PADID_ALL, -1, 1), nullptr);
    DebugSetSink(nullptr);
    // Four bad calls leave three lines, because pad value 16 gets its space without a warning. The
    // count is asserted first so that the indexing below stays in range.
    ASSERT_EQ(gLines.size(), 3u);
    EXPECT_EQ(gLines[0], "PadGetButtonFontIndex():  WARNING: Unprintable pad value -2 passed in.\n");
    EXPECT_EQ(gLines[1], "InputGetMap():  Query 46 is not covered!\n");
    EXPECT_EQ(gLines[2], "InputGetMap():  Query -1 is not covered!\n");
}

TEST(Clamp, DeadZoneAndFullScale)
{
    struct Case {
        int raw, out;
    } cases[] = {{0, 0}, {12, 0}, {-12, 0}, {13, 1}, {120, 127}, {127, 127}, {-127, -127}, {-128, -127}};
    for (const Case& c : cases)
        EXPECT_EQ(PADClampAxis(c.raw), c.out) << c.raw;
    PADStatus s[4] = {};
    s[0].stickY = -128;
    s[0].triggerLeft = 10;
    s[0].triggerRight = 255;
    s[1].err = PAD_ERR_NO_CONTROLLER;
    s[1].stickX = 5;
    PADClamp(s);
    EXPECT_EQ(s[0].stickY, -127);
    EXPECT_EQ(s[0].triggerLeft, 0);
    EXPECT_EQ(s[0].triggerRight, 255);
    EXPECT_EQ(s[1].stickX, 5);  // absent ports are left alone
}

TEST(Script, ParseErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 0 A\n1 4 A\n", "2: bad port \"4\" (0-3)"},
        {"x 0 A\n", "1: bad frame \"x\""},
        {"5 0 jump\n", "1: unknown button \"jump\""},
        {"5 0 stick=200,0\n", "1: bad value \"stick=200,0\""},
        {"5 0\n", "1: expected a state after the port (\"-\" for none)"},
    };
    for (const Case& c : cases) {
        PadScript s;
        std::string err;
        EXPECT_FALSE(PadScriptParse(c.text, &s, &err)) << c.text;
        EXPECT_EQ(err, c.error);
    }
    PadScript s;
    std::string err;
    // Covers lower-case button names, a trailing comment, an empty line, and a line for another
    // port whose frame is earlier than the one before it.
    ASSERT_TRUE(PadScriptParse("# comment\n10 1 a START l # trailing\n\n2 0 -\n", &s, &err)) << err;
    PADStatus st;
    // Before its first line takes effect on frame 10, a port reads as having no controller.
    PadScriptState(s, 9, 1, &st);
    EXPECT_EQ(st.err, PAD_ERR_NO_CONTROLLER);
    PadScriptState(s, 10, 1, &st);
    EXPECT_EQ(st.err, PAD_ERR_NONE);
    EXPECT_EQ(st.button, PAD_BUTTON_A | PAD_BUTTON_START | PAD_TRIGGER_L);
    // The digital trigger name also pulls the analog value to full.
    EXPECT_EQ(st.triggerLeft, 255);
}

// The keyboard drives port 0 through host key events (what a window delivers).
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops whatever source an earlier test left, so that port 0 listens to the keyboard.
        PADShutdown();
        // The event queue is all these tests need from SDL; no window is opened.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        PadInit();
        InputBlocked = 0;
    }
    void TearDown() override
    {
        PADShutdown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // Queues the event without acting on it: the key takes effect at the next Frame. Just the
    // scancode is filled in, not the key symbol.
    void Key(SDL_Scancode sc, bool down)
    {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = sc;
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
    }
    void Frame()
    {
        // Events are pumped before sampling, or a key would show up one frame late.
        PCPumpEvents();
        PadCycle();
    }
};

TEST_F(Keyboard, KeysDriveTheMenuInputsOnPortOne)
{
    Key(SDL_SCANCODE_RETURN, true);
    Frame();
    EXPECT_NE(InputCheck(PADID_ALL, IM_MENUBUTTONACTIVATE, 1), nullptr);
    EXPECT_EQ(InputLastDevice(), 1);
    // The release and the next press are queued together and handled by the same pump, so one
    // sample sees Return up and W down.
    Key(SDL_SCANCODE_RETURN, false);
    Key(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_STICKY], -127);
    EXPECT_NE(InputCheck(PADID_ALL, IM_MENUSELECTIONUP, 1), nullptr);
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_A], 0);
    EXPECT_EQ(LocalPads[0].current[PAD_STICKY], 0);
    EXPECT_NE(InputCheck(PADID_ALL, IM_MENUCANCEL, 1), nullptr);
}

TEST_F(Keyboard, ResetKeyActsAsTheResetButton)
{
    Key(SDL_SCANCODE_F12, true);
    Frame();
    // The reset state follows the key as a level: true while F12 is down, false once its release
    // is pumped.
    EXPECT_TRUE(OSGetResetButtonState());
    Key(SDL_SCANCODE_F12, false);
    Frame();
    EXPECT_FALSE(OSGetResetButtonState());
}

TEST_F(Keyboard, StartXBHeldTogether)
{
    // P, X and Escape stand for START, X and B. All three are queued before a single Frame, so the
    // one sample must hold them together.
    Key(SDL_SCANCODE_P, true);
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_EQ(LocalPads[0].current[PAD_START], 127);
    EXPECT_EQ(LocalPads[0].current[PAD_X], 127);
    EXPECT_EQ(LocalPads[0].current[PAD_B], 127);
}

}  // namespace
