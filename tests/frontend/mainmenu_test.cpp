// The main menu on the recording backend with the generated disc, a card folder and the
// front-end sound bank, frame by frame as the shell runs it (Render, then Handle unless Render
// returned 1): the backdrop, the options, the roster rules, the idle countdown, and the card
// boxes of the options on card fixtures.
#include "GCN/audio.h"
#include "GCN/cardutil.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "archive/fucuse.h"
#include "ax/ai.h"
#include "ax/mix.h"
#include "bowler/bowler.h"
#include "card/card_fixture.h"
#include "engine/engine_fixture.h"
#include "frontend/mainmenu.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "os/os.h"
#include "pad/pad.h"
#include "rules/demo.h"
#include "rules/unlockables.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "support/fontload.h"
#include "text/font.h"
#include "text/textstring.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tests call the menu's own functions on freshly reset globals, then check those globals, the
// shared error box and the files left on the test card. Pad input goes through Script and Press,
// which tie it to the present count, while Answer skips the pad and runs a box button's callback
// directly. Card work that waits behind a box is moved on by Passes, without drawing. sLog gathers
// the debug lines of the running test; SetUp empties it and installs the sink before the menu
// loads, and TearDown removes the sink first.
std::vector<std::string> sLog;

// A null text becomes an empty string, because building a u16string from a null pointer is
// undefined.
std::u16string Str(const char16_t* t) { return t ? std::u16string(t) : std::u16string(); }

class MainMenuTest : public cardtest::CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        TestMountDisc();
        // The font comes from an archive in memory: here the first argument is the array itself
        // and the last is 1, while the disc archive below is opened by name with 0.
        FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
        Font_Load(FONT_ARIALBD);
        FUCClose();
        Font_SetLanguage(LANGUAGE_ENGLISH);
        AIHostSetOutputEnabled(FALSE);
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
        // The options test relies on these six starting values: they are what a cancel has to
        // bring back.
        MusicScheme = 1;
        MusicVolume = 15;
        EffectVolume = 15;
        AutoSaveStatus = 0;
        BigHeadMode = 0;
        OilDispersion = 1;
        AudioInit();
        AudioLoadSFX(-1);
        AudioLoadStream(-1, 0);
        UnlockableInit();
        BowlerClearAll();
        GameErrorMenuDeactivate(0);
        MemorycardSetKillBoxOff();
        CurrentCallback = nullptr;
        DelayedWriteCount = -1;
        CardInsertedLastFrame = 1;  // the card counts as seen: no settings question on the first pass
        GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
        MemCardInit();
        FadeSetState(FADE_IDLE);
        FadeSetSpeed(8);
        InputBlocked = 0;
        DemoCountdownReset();
        deltaTime = 1.0f;
        GameMode = GM_MAINMENU;
        sLog.clear();
        // The lambda captures nothing, so the log it writes to has to live outside the fixture. It
        // is installed before the menu loads so that failed reads during loading are logged too.
        DebugSetSink([](const char* line) { sLog.push_back(line); });
        Script("");

        MenuWorldInit();
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        MainMenuLoadTextures();
        MainMenuLoadGeometry();
        FUCClose();
        MainMenuInit();
        // MainMenuInit starts a fade-in; setting the fade idle lets the tests begin on a settled
        // screen.
        FadeSetState(FADE_IDLE);
    }

    void TearDown() override
    {
        DebugSetSink(nullptr);
        DelayedWriteCount = -1;
        CardUtilShutdown();
        GameErrorMenuDeactivate(0);
        MainMenuDestroy();
        PADShutdown();
        CleanupSound();
        Font_UnloadAll();
        TestUnmountDisc();
        StopEngine();
        BowlerClearAll();
        CardTest::TearDown();
    }

    // Controller 1 follows `lines` ("FRAME STATE", frames counted from the next one shown).
    void Script(const std::string& lines)
    {
        // The old script is dropped first, so each call replaces the input and nothing is left of
        // the previous presses.
        PADShutdown();
        const u32 base = VIGetPresentCount();
        // Controller 1 is port 0 in the script. It starts released at the current present count,
        // which is also all that an empty `lines` leaves in force.
        std::string script = std::to_string(base) + " 0 -\n";
        size_t pos = 0;
        while (pos < lines.size()) {
            // The last line may lack its newline: the rest of the text is then taken and pos moves
            // to the end, which stops the loop.
            size_t nl = lines.find('\n', pos);
            const std::string line = lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? lines.size() : nl + 1;
            const size_t space = line.find(' ');
            // Blank lines and lines without a state are skipped, so std::stoul is not given an
            // empty string.
            if (space == std::string::npos)
                continue;
            // The substring keeps its leading space: at a present count of 100, "2 A" becomes "102
            // 0 A".
            script += std::to_string(base + std::stoul(line.substr(0, space))) + " 0" + line.substr(space) + "\n";
        }
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(PADLoadScript(script.c_str(), "mainmenu"));
    }

    // One frame as the shell runs it; the result of MainMenuRender.
    int Frame()
    {
        const int done = MainMenuRender();
        // A result of 1 means the screen is being left, so no more input is handled for it.
        if (!done)
            MainMenuHandle();
        return done;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            Frame();
    }
    // Presses a button on the next frame and lets the input block run out.
    void Press(const char* button)
    {
        // The button is down for one frame, from 2 to 3, so a row moves by one step however many
        // frames follow.
        Script(std::string("2 ") + button + "\n3 -\n");
        Frames(32);
    }

    // Empty when no box is up, whatever message GameErrorMenu still holds, so a match with a text
    // also proves that the box is showing.
    std::u16string Box() const { return GameErrorDisplay ? Str(GameErrorMenu.message) : u""; }
    std::vector<std::u16string> Buttons() const
    {
        std::vector<std::u16string> labels;
        for (int i = 0; GameErrorDisplay && i < GameErrorMenu.itemCount; i++)
            labels.push_back(Str(GameErrorMenu.items[i].label));
        return labels;
    }
    // Runs the action of the box's button with that label.
    void Answer(const std::u16string& label)
    {
        // The button is found by its label because the order differs between boxes: the new-save
        // question lists YES first, the format question NO first.
        for (int i = 0; i < GameErrorMenu.itemCount; i++)
            if (Str(GameErrorMenu.items[i].label) == label) {
                ASSERT_NE(GameErrorMenu.items[i].callback, nullptr) << "no action";
                GameErrorMenu.items[i].callback(i);
                // The callback may have put another box into GameErrorMenu, often with a label of
                // the same name, so going on with the loop could run a second action.
                return;
            }
        FAIL() << "no button";
    }
    void Passes(int n)
    {
        for (int i = 0; i < n; i++)
            MemCardUpdate();
    }
    // A sound SETTINGS file on the card.
    void WriteSettings()
    {
        MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
        // The flush finishes the write here, so the test starts with the file already on the card
        // and needs no passes for it.
        MemCardFlushDelayedWrite();
        CurrentCallback = nullptr;
    }
    // The options open with Autosave switched on by the player.
    void SwitchAutosaveOn()
    {
        // The options must open before the switch changes, because opening them records the values
        // that a cancel restores.
        MainMenuSetOptions(0);
        // The callback acts on the value it finds and does not flip it, so the new value has to be
        // set first, as the menu row would do.
        AutoSaveStatus = 1;
        AutoSaveToggleCallback(OPTIONS_AUTOSAVE);
    }
};

}  // namespace

TEST_F(MainMenuTest, WorldLoadsAndStartState)
{
    EXPECT_NE(IntroWorld.world, nullptr);
    ASSERT_NE(IntroWorld.camera, nullptr);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(IntroWorld.camera), 10000.0f);
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(IntroWorld.camera), 1.0f);
    EXPECT_NE(IntroWorld.ambient, nullptr);
    EXPECT_NE(IntroWorld.directional, nullptr);
    EXPECT_EQ(WorldPointer, IntroWorldPointer);
    for (RwTexture* t : {BackgroundTile, BoxCornerTexture, BoxLineTexture})
        EXPECT_NE(t, nullptr);
    EXPECT_NE(MainMenuRaster, nullptr);
    EXPECT_NE(AddBowlerObject, nullptr);
    EXPECT_NE(SignHighPart, nullptr);
    EXPECT_NE(SignPole1, nullptr);
    EXPECT_EQ(MainMenuMode, MAINMENU_GAMEMODES);
    EXPECT_EQ(GCMemCardInitialized, 1);
    EXPECT_EQ(MenuGetItemCount(&MainMenu), 7);
    EXPECT_EQ(MenuGetItemCount(&OptionsMenu), 8);
    EXPECT_EQ(MenuGetItemCount(&AddBowlerMenu), 6);
    EXPECT_EQ(BigHeadButtonIndex, OPTIONS_BIGHEAD);
    // The width follows from the contents, so the position is checked by the menu's centre and not
    // by its left edge.
    EXPECT_NEAR(MainMenu.x + MainMenu.width / 2, 0.72f, 1e-5f);
    EXPECT_FLOAT_EQ(MainMenu.y, 0.12f);
    EXPECT_GE(OptionsMenu.width, 0.45f);
    // The sign's pole stands where it was placed; the sign head turns one degree per frame.
    const RwMatrix* pole = RwFrameGetMatrix(RpClumpGetFrame(SignPole1));
    EXPECT_FLOAT_EQ(pole->pos.x, 75.0f);
    EXPECT_FLOAT_EQ(pole->pos.y, 150.0f);
    EXPECT_FLOAT_EQ(pole->pos.z, -580.0f);
    const RwV3d right0 = RwFrameGetMatrix(RpClumpGetFrame(SignHighPart))->right;
    deltaTime = 1.0f;
    Frames(90);
    const RwV3d right1 = RwFrameGetMatrix(RpClumpGetFrame(SignHighPart))->right;
    // The sign head is scaled by 0.54, so both vectors have that length; dividing by its square
    // turns the dot product into the cosine of the angle between them.
    const float dot = (right0.x * right1.x + right0.y * right1.y + right0.z * right1.z) / (0.54f * 0.54f);
    EXPECT_NEAR(dot, 0.0f, 1e-3f);  // 90 frames, a quarter turn
    // The log covers SetUp as well, so a world, texture or model that failed to load with such a
    // message fails the test here.
    EXPECT_TRUE(std::none_of(sLog.begin(), sLog.end(), [](const std::string& l) {
        return l.find("cannot") != std::string::npos || l.find("Unable") != std::string::npos;
    })) << (sLog.empty() ? "" : sLog.front());
}

TEST_F(MainMenuTest, BackdropScrollsOncePerFrameAndOneTilePerFiftyFrames)
{
    deltaTime = 1.0f;
    UVAdd = 0.3f;
    // A new totalTime is what marks a new frame for the scroll; a second call at the same time
    // draws without moving the tiles.
    totalTime += 1.0f;
    RenderMainMenuBackgroundTiles(nullptr, BackgroundTile, 255);
    RenderMainMenuBackgroundTiles(nullptr, BackgroundTile, 128);  // the fade plane in the same frame
    // One step of 0.02 for the two calls; if both had scrolled, this would be 0.34.
    EXPECT_NEAR(UVAdd, 0.32f, 1e-5f);
    // Together with the step above this makes fifty steps of 0.02, so 0.3 grows by 1.0 and wraps
    // back to 0.3.
    for (int i = 0; i < 49; i++) {
        totalTime += 1.0f;
        RenderMainMenuBackgroundTiles(nullptr, BackgroundTile, 255);
    }
    EXPECT_NEAR(UVAdd, 0.3f, 1e-4f);  // a whole tile, wrapped
    // The quad: texture coordinates ten tiles across, the given alpha, depth writing back on.
    RwTraceClear();
    totalTime += 1.0f;
    // 2-D drawing needs a camera update around it, which the menu's render function would
    // otherwise provide.
    ASSERT_TRUE(RwCameraBeginUpdate(IntroWorld.camera));
    RenderMainMenuBackgroundTiles(nullptr, BackgroundTile, 77);
    RwCameraEndUpdate(IntroWorld.camera);
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    const RwTraceRecord* quad = nullptr;
    for (RwInt32 i = 0; i < n; i++)
        if (r[i].kind == rwTRACEIM2D)
            quad = &r[i];
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->colour.alpha, 77);
    // Two triangles of three vertices each.
    ASSERT_EQ(quad->numLogged, 6);
    float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
    for (int i = 0; i < quad->numLogged; i++) {
        u0 = std::min(u0, quad->uv[i].u);
        u1 = std::max(u1, quad->uv[i].u);
        v0 = std::min(v0, quad->uv[i].v);
        v1 = std::max(v1, quad->uv[i].v);
    }
    EXPECT_NEAR(u1 - u0, 10.0f, 1e-4f);
    EXPECT_NEAR(v1 - v0, 10.0f, 1e-4f);
    // The quad starts at the scroll value after this frame's step, with v negated, so the tiles
    // move along a diagonal.
    EXPECT_NEAR(u0, UVAdd, 1e-5f);
    EXPECT_NEAR(v0, -UVAdd, 1e-5f);
    // Starts as FALSE, so the check passes only when the render state really reads back as on.
    RwBool z = FALSE;
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &z);
    EXPECT_TRUE(z);
}

TEST_F(MainMenuTest, OptionsCancelRestoresAllSixAndTheVolumeAtOnce)
{
    // The values in force now are the ones a cancel returns to; the changes below come after that
    // point.
    MainMenuSetOptions(0);
    Frames(2);
    MusicScheme = 0;
    EffectVolume = 3;
    AutoSaveStatus = 1;
    OilDispersion = 0;
    // Music Volume down three steps with the stick's digital pad, applied as it changes.
    OptionsMenu.activeItem = OPTIONS_MUSICVOLUME;
    for (int i = 0; i < 3; i++)
        Press("Left");
    // Three presses of one step each: 15 - 3 = 12.
    EXPECT_EQ(MusicVolume, 12);
    MusicScheme = 1;
    StreamSetVolume();
    ASSERT_NE(MusicChannel1, nullptr);
    EXPECT_EQ(MIXGetFader(MusicChannel1), AudioFader(12, MusicVolMultiplier));
    Press("B");
    EXPECT_EQ(MainMenuMode, MAINMENU_GAMEMODES);
    EXPECT_EQ(MusicVolume, 15);
    EXPECT_EQ(MusicScheme, 1);
    EXPECT_EQ(EffectVolume, 15);
    EXPECT_EQ(AutoSaveStatus, 0);
    EXPECT_EQ(BigHeadMode, 0);
    EXPECT_EQ(OilDispersion, 1);
    // StreamSetVolume is not called by the test after the cancel, so the fader at 15 shows that
    // the cancel applied the restored volume itself.
    EXPECT_EQ(MIXGetFader(MusicChannel1), AudioFader(15, MusicVolMultiplier));

    // "Done" keeps the new values (auto-save off: nothing is written).
    MainMenuSetOptions(0);
    MusicVolume = 7;
    OilDispersion = 0;
    MainMenuSetMainMenu(OPTIONS_DONE);
    EXPECT_FALSE(GameErrorDisplay);
    Frames(1);
    EXPECT_EQ(MainMenuMode, MAINMENU_GAMEMODES);
    EXPECT_EQ(MusicVolume, 7);
    EXPECT_EQ(OilDispersion, 0);
    EXPECT_EQ(MIXGetFader(MusicChannel1), AudioFader(7, MusicVolMultiplier));
    // An empty result means that the card holds no such file.
    EXPECT_TRUE(HostFileOf("SETTINGS").empty());
}

TEST_F(MainMenuTest, LockedBigHeadRowCannotChangeAndShowsItsHint)
{
    ASSERT_FALSE(UnlockableIsUnlocked(UNLOCK_BIG_HEAD, nullptr));
    MainMenuSetOptions(0);
    OptionsMenu.activeItem = BigHeadButtonIndex;
    Frames(1);
    EXPECT_TRUE(OptionsMenu.items[BigHeadButtonIndex].prohibited);
    // The hint's width and height depend on its text, so its centre is checked: a quarter across
    // and halfway down.
    EXPECT_NEAR(UnlockableHelpMenu.x + UnlockableHelpMenu.width / 2, 0.25f, 1e-5f);  // centred there
    EXPECT_NEAR(UnlockableHelpMenu.y + UnlockableHelpMenu.height / 2, 0.5f, 1e-5f);
    EXPECT_GE(UnlockableHelpMenu.width, 0.4f);
    for (const char* b : {"A", "Right", "Left"})
        Press(b);
    EXPECT_EQ(BigHeadMode, 0);

    // Unlocked, the row works.
    Unlocked[UNLOCK_BIG_HEAD] = 1;
    MainMenuInit();
    MainMenuSetOptions(0);
    OptionsMenu.activeItem = BigHeadButtonIndex;
    Press("Right");
    EXPECT_EQ(BigHeadMode, 1);
}

TEST_F(MainMenuTest, RosterRulesGreyTheSetupRows)
{
    // The table covers the rules that grey a row: four bowlers fill the roster and block both
    // kinds of adding as well as loading, Golf and Practice take no computer players, and editing
    // or removing needs at least one bowler.
    struct Case {
        int gameState, humans, cpus;
        bool add, load, addCpu, edit, remove;  // allowed
    } cases[] = {
        {GM_OPENPLAY, 0, 0, true, true, true, false, false}, {GM_OPENPLAY, 1, 0, true, true, true, true, true},
        {GM_GOLF, 1, 0, true, true, false, true, true},      {GM_PRACTICE, 0, 0, true, true, false, false, false},
        {GM_SKINS, 3, 1, false, false, false, true, true},   {GM_TOURNEY, 2, 1, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        BowlerClearAll();
        // Humans come first, then computer players: with 3 and 1, bowlers 0 to 2 are human and
        // bowler 3 is not.
        for (int i = 0; i < c.humans + c.cpus; i++)
            BowlerAdd(nullptr, BOWLER_BOB, i < c.humans ? AI_HUMAN : static_cast<AIType>(1), -1, -1);
        MainMenuGameState = c.gameState;
        MainMenuMode = MAINMENU_SETUP;
        // The rows are greyed while the frame runs, so the new roster and game show only after
        // one.
        Frames(1);
        // Indexed by row, so the order has to match SETUP_ADD to SETUP_PLAY. The last entry is
        // Play, which stays allowed even with an empty roster.
        const bool allowed[] = {c.add, c.load, c.addCpu, c.edit, c.remove, true};
        for (int row = SETUP_ADD; row <= SETUP_PLAY; row++)
            EXPECT_EQ(AddBowlerMenu.items[row].prohibited == 0, allowed[row])
                << "game " << c.gameState << ", " << c.humans + c.cpus << " bowlers, row " << row;
    }
}

TEST_F(MainMenuTest, IdleCountdownStartsTheDemoOnlyInTheGameModeMenu)
{
    deltaTime = 1.0f;
    // Other states never start it.
    MainMenuMode = MAINMENU_OPTIONS;
    // Longer than the 1802 or so idle frames that start the demo below, so a countdown running in
    // the options would show.
    Frames(1900);
    EXPECT_EQ(GameMode, GM_MAINMENU);
    EXPECT_NE(FadeGetState(), FADE_OUT);

    MainMenuMode = MAINMENU_GAMEMODES;
    // Starts the count afresh, so the frames spent in the options do not shorten the wait measured
    // here.
    DemoCountdownReset();
    Script("1000 Up\n1001 -\n");
    Frames(1900);
    EXPECT_EQ(GameMode, GM_MAINMENU);  // the press at 1000 started the count again
    // About 900 frames have passed since the press; these bring it to about 1802, which is past
    // the countdown.
    Frames(902);
    EXPECT_EQ(GameMode, GM_DEMO);
    EXPECT_EQ(FadeGetState(), FADE_OUT);
    int frames = 0;
    // Frame returns 1 once the fade-out is complete. The limit of 100 turns a fade that does not
    // end into a failed check and not a hang.
    while (!Frame() && frames < 100)
        frames++;
    EXPECT_LT(frames, 100);  // the fade-out completes and the screen is left
}

TEST_F(MainMenuTest, GameModeChoiceFadesIntoTheBowlerSetup)
{
    MainMenu.activeItem = 4;  // Golf Mode
    // Script and not Press, because Press runs 32 frames and ignores their results, so it could
    // run on past the frame that leaves the screen.
    Script("2 A\n3 -\n");
    int frames = 0;
    while (!Frame() && frames < 100)
        frames++;
    EXPECT_EQ(MainMenuGameState, GM_GOLF);
    EXPECT_EQ(MainMenuMode, MAINMENU_SETUP);
    EXPECT_EQ(FadeMode, 0);
    MainMenuInit();  // the shell enters the screen again
    EXPECT_EQ(FadeGetState(), FADE_IN);
    Frames(1);
    // Golf takes no computer players, so the row is greyed even though the roster is still empty.
    EXPECT_TRUE(AddBowlerMenu.items[SETUP_ADDCPU].prohibited);

    // "Play Game" goes on to stage select with the tile fade and remembers the controller.
    Script("");
    // The first press may still be blocking input, and the "A" below would then be ignored.
    InputBlocked = 0;
    AddBowlerMenu.activeItem = SETUP_PLAY;
    Script("2 A\n3 -\n");
    frames = 0;
    while (!Frame() && frames < 100)
        frames++;
    EXPECT_EQ(GameMode, GM_STAGESELECT);
    EXPECT_EQ(FadeMode, 1);
    EXPECT_EQ(LastMainMenuButton, PADID_1);
    // The fade mode is global and would otherwise carry over into later tests.
    FadeSetBGTileMode(0);

    // No menu has this number, so the frame falls through to the error message looked for below.
    MainMenuMode = 99;
    Frames(1);
    EXPECT_NE(std::find(sLog.begin(), sLog.end(), "MainMenuRender():  ILLEGAL MENU MODE!\n"), sLog.end());
}

TEST_F(MainMenuTest, AutosaveRowNeedsACard)
{
    Frames(1);
    EXPECT_FALSE(OptionsMenu.items[OPTIONS_AUTOSAVE].prohibited);
    CARDTestPull();
    Frames(1);
    EXPECT_TRUE(OptionsMenu.items[OPTIONS_AUTOSAVE].prohibited);
    CARDTestSetSlot(CARD_TEST_SLOT_OTHER);  // something is in the slot
    Frames(1);
    // The row asks only for something in the slot; what is wrong with it is told by a box once
    // Autosave is switched on.
    EXPECT_FALSE(OptionsMenu.items[OPTIONS_AUTOSAVE].prohibited);
}

// --- the card boxes ----------------------------------------------------------------------------

TEST_F(MainMenuTest, AutosaveOnWithSoundSettingsRaisesNoBox)
{
    WriteSettings();
    SwitchAutosaveOn();
    EXPECT_FALSE(GameErrorDisplay);
    EXPECT_EQ(AutoSaveStatus, 1);
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0);
}

TEST_F(MainMenuTest, EmptyCardAsksForANewSave)
{
    SwitchAutosaveOn();
    EXPECT_EQ(Box(), u"No data on Memory Card. Create new save game?");
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"YES", u"NO"}));
    // Set while the question is open and cleared again by the answer.
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 1);
    Answer(u"NO");
    EXPECT_FALSE(GameErrorDisplay);
    EXPECT_EQ(AutoSaveStatus, 0);
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0);

    // "NO" put Autosave back to 0, so the same switch can be made again and raises the same
    // question.
    SwitchAutosaveOn();
    Answer(u"YES");
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Saving");
    EXPECT_TRUE(HostFileOf("SETTINGS").empty());  // the write waits behind the box
    Passes(10);
    EXPECT_FALSE(HostFileOf("SETTINGS").empty());
    EXPECT_EQ(AutoSaveStatus, 1);
    // Despite the name, 1 is the result for a sound file, as it is after each successful save in
    // these tests.
    EXPECT_EQ(MemoryIsSettingsCorrupt(), 1);
}

TEST_F(MainMenuTest, CardProblemBoxesWhenAutosaveIsSwitchedOn)
{
    struct Case {
        const char* what;
        void (*make)();
        std::u16string message;
        std::vector<std::u16string> buttons;
    };
    const std::u16string without = u"Continue without saving";
    // Formatting is offered for the foreign encoding and the unformatted card; with a damaged card
    // or another device the player can only go on without saving or retry.
    const Case cases[] = {
        {"foreign encoding",
         [] { CARDTestSetCondition(CARD_TEST_ENCODING); },
         u"The Memory Card in Slot A is corrupt.",
         {u"Format Memory Card", without, u"Retry"}},
        {"other device", [] { CARDTestSetSlot(CARD_TEST_SLOT_OTHER); }, Str(TextGetString(7)), {without, u"Retry"}},
        {"damaged", [] { CARDTestSetCondition(CARD_TEST_DAMAGED); }, Str(TextGetString(6)), {without, u"Retry"}},
        {"unformatted",
         [] { CARDTestSetCondition(CARD_TEST_UNFORMATTED); },
         Str(TextGetString(5)),
         {u"Format Memory Card", without, u"Retry"}},
    };
    for (const Case& c : cases) {
        CARDTestReset();
        // These flags belong to the game and not to the card fixture, so they are cleared
        // separately to keep one case's fault out of the next.
        GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
        c.make();
        SwitchAutosaveOn();
        EXPECT_EQ(Box(), c.message) << c.what;
        EXPECT_EQ(Buttons(), c.buttons) << c.what;
        EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 1) << c.what;
        Answer(without);
        EXPECT_FALSE(GameErrorDisplay) << c.what;
        EXPECT_EQ(AutoSaveStatus, 0) << c.what;
        EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0) << c.what;
    }
}

TEST_F(MainMenuTest, RetryLeavesTheBoxUpOnAUsableCard)
{
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    SwitchAutosaveOn();
    ASSERT_EQ(Box(), Str(TextGetString(6)));
    CARDTestSetCondition(CARD_TEST_SOUND);
    // The card is usable by now, so the retry raises no new box, but it does not take the old one
    // down either.
    Answer(u"Retry");
    EXPECT_EQ(Box(), Str(TextGetString(6)));  // still the damaged notice
    // A card that is still damaged: the notice again, auto-save off.
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    // Set to 1 again so that the 0 below can only come from the failed retry.
    AutoSaveStatus = 1;
    Answer(u"Retry");
    EXPECT_EQ(Box(), Str(TextGetString(6)));
    EXPECT_EQ(AutoSaveStatus, 0);
}

TEST_F(MainMenuTest, DoneWithoutRoomOffersAWayOutAndCancelKeepsAutosaveOff)
{
    ASSERT_TRUE(CARDTestFill(1, 10));
    MainMenuSetOptions(0);  // Autosave was off when the options opened
    AutoSaveStatus = 1;
    Frames(1);
    MainMenuSetMainMenu(OPTIONS_DONE);
    EXPECT_EQ(Box(), Str(MemoryCardGetFreeSpaceFailSettings(0)));
    EXPECT_FLOAT_EQ(GameErrorMenu.minWidth, 0.75f);
    EXPECT_GE(GameErrorMenu.width, 0.75f);
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
    // With no callback there is nothing for Answer to run, so this button is checked here and not
    // pressed.
    EXPECT_EQ(GameErrorMenu.items[1].callback, nullptr);  // "Retry" leaves the box up
    Answer(u"Continue without saving");
    EXPECT_FALSE(GameErrorDisplay);
    Frames(2);
    EXPECT_EQ(MainMenuMode, MAINMENU_OPTIONS);  // the options stay open
    EXPECT_EQ(AutoSaveStatus, 0);
    // The options opened with Autosave at 0, so that is what the cancel restores, not the 1 set
    // before "Done".
    Press("B");
    EXPECT_EQ(MainMenuMode, MAINMENU_GAMEMODES);
    EXPECT_EQ(AutoSaveStatus, 0);
}

TEST_F(MainMenuTest, DoneWithAutosaveOnSavesTheSettings)
{
    WriteSettings();
    CARDTestFlipBytes("SETTINGS", 0x2040 + 12, 1);  // the old file is unsound; the save replaces it
    MainMenuSetOptions(0);
    AutoSaveStatus = 1;
    MusicVolume = 9;
    MainMenuSetMainMenu(OPTIONS_DONE);
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Saving");
    // The save runs behind the "Saving" box and needs several passes before the file can be
    // checked.
    Passes(10);
    EXPECT_EQ(MemoryIsSettingsCorrupt(), 1);
    EXPECT_EQ(AutoSaveStatus, 1);
    // A failed write: the save-failure notice, and its way out keeps the options open.
    CARDTestInject(CARD_FN_WRITE, 1, CARD_RESULT_NOCARD, 8);
    AutoSaveStatus = 1;
    MainMenuSetMainMenu(OPTIONS_DONE);
    Passes(10);
    EXPECT_EQ(Box(), u"No Memory Card Present");
    Answer(u"Continue without saving");
    EXPECT_EQ(AutoSaveStatus, 0);
    // "Done" had started to leave the options; unless this goes back to 0, they would close behind
    // the answered box.
    EXPECT_EQ(ExitingOptionsMenu, 0);
}

TEST_F(MainMenuTest, EraseThenOkTurnsAutosaveOff)
{
    WriteSettings();
    // One changed byte is enough to make the file written above count as corrupted.
    ASSERT_TRUE(CARDTestFlipBytes("SETTINGS", 0x2040 + 12, 1));
    SwitchAutosaveOn();
    EXPECT_EQ(Box(), u"The Pinvale Bowling Settings save file on the Memory Card in Slot A contains corrupted data.  "
                     u"The File must be erased.");
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Erase file", u"Continue without saving", u"Retry"}));
    Answer(u"Erase file");
    // The erase replaces the question with its own notice, and Autosave goes off only when that is
    // answered.
    EXPECT_EQ(Box(), u"The Pinvale Bowling file has been erased.");
    EXPECT_TRUE(HostFileOf("SETTINGS").empty());
    Answer(u"OK");
    EXPECT_FALSE(GameErrorDisplay);
    EXPECT_EQ(AutoSaveStatus, 0);
}

TEST_F(MainMenuTest, EraseThatFailsDoesNotSayErased)
{
    WriteSettings();
    ASSERT_TRUE(CARDTestFlipBytes("SETTINGS", 0x2040 + 12, 1));
    SwitchAutosaveOn();
    // The file stays on the card when its deletion fails, so the player must get the same three
    // choices again.
    CARDTestInject(CARD_FN_DELETE, 1, CARD_RESULT_IOERROR, 4);
    Answer(u"Erase file");
    EXPECT_NE(Box(), u"The Pinvale Bowling file has been erased.");
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Erase file", u"Continue without saving", u"Retry"}));
}

TEST_F(MainMenuTest, SaveFailureTextByResult)
{
    const std::pair<DEVICERESULT, std::u16string> cases[] = {
        {DEVICE_RESULT_NOCARD, u"No Memory Card Present"},
        {DEVICE_RESULT_NEEDSFORMAT, u"Memory Card Not Formatted"},
        {DEVICE_RESULT_WRONGENCODING, u"The Memory Card in Slot A is corrupt."},
        {DEVICE_RESULT_DAMAGED, Str(TextGetString(6))},
        {DEVICE_RESULT_WRONGDEVICE, Str(TextGetString(7))},
        {DEVICE_RESULT_CANCELLED, u"Someone cancelled my save!"},
        {DEVICE_RESULT_WRITEFAILED,
         u"Save Failed in slot A.  Autosave has been disabled, to enable Autosave, please use "
         u"the Options menu."},
    };
    for (const auto& c : cases) {
        // Set before each case, so the 0 after the loop comes from the last result alone.
        AutoSaveStatus = 1;
        // The callback is called directly with each result, so no card has to be brought into that
        // state.
        MainMenuSaveSettingsCallback(c.first);
        EXPECT_EQ(Box(), c.second) << c.first;
        EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Continue without saving", u"Retry"})) << c.first;
    }
    EXPECT_EQ(AutoSaveStatus, 0);  // the other failure's text switches it off
}

TEST_F(MainMenuTest, FormatFromTheAutosaveSwitchWritesTheSettings)
{
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    SwitchAutosaveOn();
    Answer(u"Format Memory Card");
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Format");
    // "NO" comes first here, unlike in the new-save question.
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"NO", u"YES"}));
    Answer(u"YES");
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Formatting");
    EXPECT_EQ(MainMenuMode, MAINMENU_OPTIONS);  // the options stay behind the box
    // These passes have to cover both the format and the SETTINGS write that follows it.
    Passes(12);
    EXPECT_EQ(MemoryIsSettingsCorrupt(), 1);
    EXPECT_EQ(AutoSaveStatus, 1);
    EXPECT_EQ(Box(), u"Save Successful.");

    // The "YES" of a new save on a card that must be formatted asks to format it; the format is
    // followed by the SETTINGS write.
    GameErrorMenuDeactivate(0);
    CARDTestSetCondition(CARD_TEST_ENCODING);
    SwitchAutosaveOn();
    Answer(u"Format Memory Card");
    Answer(u"YES");
    Passes(12);
    EXPECT_EQ(Box(), u"Save Successful.");
    EXPECT_EQ(AutoSaveStatus, 1);
}

TEST_F(MainMenuTest, PulledCardReplacesACardBox)
{
    SwitchAutosaveOn();
    ASSERT_EQ(Box(), u"No data on Memory Card. Create new save game?");
    CARDTestPull();
    // A single pass is enough to notice the empty slot.
    Passes(1);
    EXPECT_TRUE(GameErrorDisplay);
    EXPECT_NE(Box(), u"No data on Memory Card. Create new save game?");
    EXPECT_EQ(AutoSaveStatus, 0);
    // The question is gone with its box, so nothing may go on waiting for its answer.
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0);
}
