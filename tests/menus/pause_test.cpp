// The pause menu: opening on the bowler's controller, closing, the sub-menu, pages and gates.
#include "menus_fixture.h"

#include "bowler/bowler.h"
#include "match/scene.h"
#include "text/font.h"

using namespace menutest;

namespace {

// Raised by the page callbacks each time one is run and zeroed in SetUp, so a test can tell a page
// that ran from one that was skipped or replaced.
int gPageFrames = 0;
void CountingPage(_MYBOWLER*) { gPageFrames++; }
void OpenSubMenu(int) { PauseSubMenuActivate(0); }
// A page that asks a question in a sub-menu of its own (a mode's confirmation page).
void AskingPage(_MYBOWLER*)
{
    // The sub-menu is created and activated from inside the running page. The pause logic must
    // therefore cope with its own page callback changing which menu is current before it returns.
    gPageFrames++;
    PauseSubMenuCreate(u"Really?", 0.0f);
    PauseSubMenuInsertItem(u"Back", PauseSubMenuEnd);
    PauseSubMenuActivate(0);
}

// Holds one bowler on PADID_2. In the scripted lines that is port 1, so "1 Start" comes from the
// pausing player and "0 Start" from somebody else.
class Pause : public MenuTest {
protected:
    _MYBOWLER bowler{};
    void SetUp() override
    {
        MenuTest::SetUp();
        bowler = _MYBOWLER{};
        bowler.pad = PADID_2;
        gPageFrames = 0;
        PauseMenuCreate(u"Paused");
        PauseMenuInsertItem(u"Resume", PauseMenuEnd);
        PauseMenuInsertItem(u"Audio", OpenSubMenu);
        // The sub-menu is built in advance but stays closed. OpenSubMenu, the callback of the
        // second item, only activates what was created here.
        PauseSubMenuCreate(u"Audio", 0.6f);
        PauseSubMenuInsertItem(u"Back", PauseSubMenuEnd);
    }
    void TearDown() override
    {
        // Closes the pause while the engine is still running, because the base TearDown stops it.
        PauseMenuEnd(0);
        MenuTest::TearDown();
    }
    // One frame of the shot sequence: the pause logic, then the frame end.
    void Run()
    {
        PauseMenuSelection(&bowler);
        Frame();
    }
    // The order is the reverse of Run. Hold takes effect from the next displayed frame, so that
    // frame has to pass before the pause logic can see the press.
    void PressAndRun(const std::string& lines)
    {
        Hold(lines);
        Frame();
        PauseMenuSelection(&bowler);
    }
    void Unblock()
    {
        // Runs InputBlocked down with nothing held. Only Frame is called here, never the pause
        // logic, so neither a menu nor a page advances while the block expires.
        Hold("");
        while (InputBlocked > 0)
            Frame();
    }
};

}  // namespace

TEST_F(Pause, StartOnlyOnTheBowlersControllerPausesAndAgainUnpauses)
{
    PressAndRun("0 Start");
    EXPECT_EQ(PauseMenuIsPaused(), 0);
    EXPECT_TRUE(TakeSounds().empty());

    PressAndRun("1 Start");
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    EXPECT_EQ(PausePad, PADID_2);
    EXPECT_EQ(MenuGetActiveItem(&PauseMenu), 0);
    EXPECT_FLOAT_EQ(PauseMenu.x, 0.5f - PauseMenu.width / 2.0f);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});

    // Held, it does not unpause; pressed again it does, with sound 2.
    Frame();
    // The script still holds Start in this second frame. A held button is not a new press, so the
    // pause must survive another pass of the logic.
    PauseMenuSelection(&bowler);
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    // The release is needed: without a frame in which Start is up, the next Start would be the
    // same press continued.
    PressAndRun("1 -");
    PressAndRun("1 Start");
    EXPECT_EQ(PauseMenuIsPaused(), 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
}

TEST_F(Pause, BCancelsThroughTheMenuAndTheMenuReadsOnlyThePausingController)
{
    PressAndRun("1 Start");
    // Drops the sound of opening, so that the list checked at the end holds only what B played.
    TakeSounds();
    PressAndRun("0 B");
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    PressAndRun("1 B");
    EXPECT_EQ(PauseMenuIsPaused(), 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
}

TEST_F(Pause, SubMenuIgnoresStartAndBReturnsToTheFirstMenu)
{
    PressAndRun("1 Start");
    Unblock();
    // Down moves from item 0, Resume, to item 1, Audio. A then runs OpenSubMenu.
    PressAndRun("1 Down");
    PressAndRun("1 A");
    ASSERT_EQ(PauseSubMenuActive, 1);
    EXPECT_FLOAT_EQ(PauseSubMenu.x, 0.5f - PauseSubMenu.width / 2.0f);
    Unblock();
    PressAndRun("1 Start");
    EXPECT_EQ(PauseSubMenuActive, 1);
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    PressAndRun("1 B");
    EXPECT_EQ(PauseSubMenuActive, 0);
    EXPECT_EQ(PauseMenuIsPaused(), 1);
}

TEST_F(Pause, NoPauseDuringAFadeOutADialogTheDemoOrAFrontEndScreen)
{
    struct Gate {
        const char* name;
        int fade, autoSave, mode;
    };
    // Each row departs from normal play in one condition only, so a pause that gets through points
    // to a single gate.
    const Gate gates[] = {
        {"fade-out", FADE_OUT, 0, GM_OPENPLAY}, {"auto-save dialog", FADE_IDLE, 1, GM_OPENPLAY},
        {"demo", FADE_IDLE, 0, GM_DEMO},        {"main menu", FADE_IDLE, 0, GM_MAINMENU},
        {"credits", FADE_IDLE, 0, GM_CREDITS},
    };
    for (const Gate& g : gates) {
        FadeSetState(g.fade);
        // Both branches are called for their effect. The second row opens the dialog, and the row
        // after it closes it again through AutoSaveExit, so no row inherits the dialog.
        g.autoSave ? InitializeAutoSaveMenu(0) : AutoSaveExit(0);
        GameMode = g.mode;
        PressAndRun("1 Start");
        EXPECT_EQ(PauseMenuIsPaused(), 0) << g.name;
        // Releases Start before the next row, which would otherwise begin with the button already
        // down and pass without testing its gate.
        PressAndRun("1 -");
    }
    // A pause that is open stays drawn but takes no input while a dialog runs.
    FadeSetState(FADE_IDLE);
    AutoSaveExit(0);
    GameMode = GM_OPENPLAY;
    PressAndRun("1 Start");
    ASSERT_EQ(PauseMenuIsPaused(), 1);
    PressAndRun("1 -");
    InitializeAutoSaveMenu(0);
    // With the log emptied here, quads found below were drawn after the dialog opened and not by
    // the earlier pause frames.
    RwTraceClear();
    PressAndRun("1 Start");
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    EXPECT_FALSE(Quads().empty());
    AutoSaveExit(0);
    // Without a bowler nobody can pause.
    PauseMenuEnd(0);
    // These are the steps of PressAndRun written out, since that helper passes the fixture's
    // bowler and this case needs null.
    Hold("1 Start");
    Frame();
    PauseMenuSelection(nullptr);
    EXPECT_EQ(PauseMenuIsPaused(), 0);
}

TEST_F(Pause, APageRunsInsteadOfTheMenusUntilItsCallback)
{
    PressAndRun("1 Start");
    PauseMenuSetScreen(CountingPage);
    RwTraceClear();
    Unblock();
    PressAndRun("1 Start");
    // Unblock ran no pause logic, so the count is exactly the one pass made by PressAndRun. Start
    // reached the page instead of closing the pause.
    EXPECT_EQ(gPageFrames, 1);
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    EXPECT_TRUE(Quads().empty());
    TakeSounds();

    // No sounds are taken between here and the last check, so that list covers the whole chain of
    // calls: one cancel sound followed by three accept sounds.
    EXPECT_EQ(PauseScreenCancel(0), 1);
    EXPECT_EQ(ScreenFunctionCallback, nullptr);
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    EXPECT_EQ(InputBlocked, 30);
    PauseMenuSetScreen(CountingPage);
    EXPECT_EQ(PauseScreenComplete(0), 1);
    EXPECT_EQ(PauseMenuIsPaused(), 0);
    // PauseScreenComplete closed the pause, so it is opened again to give PauseScreenEndGame
    // something to close.
    PauseMenuActivate(0, 1);
    PauseMenuSetScreen(CountingPage);
    EXPECT_EQ(PauseScreenEndGame(0), 1);
    EXPECT_EQ(PauseMenuIsPaused(), 0);
    EXPECT_EQ(FadeGetState(), FADE_OUT);
    EXPECT_EQ(TakeSounds(), (std::vector<int>{2, 1, 1, 1}));
}

TEST_F(Pause, APageThatOpensASubMenuHandsTheFrameToIt)
{
    PressAndRun("1 Start");
    PauseMenuSetScreen(AskingPage);
    Run();
    EXPECT_EQ(gPageFrames, 1);
    EXPECT_EQ(ScreenFunctionCallback, nullptr) << "the sub-menu replaces the page, as a new pause menu does";
    RwTraceClear();
    Run();
    // The count is still 1 after a second pass, which shows that the page was dropped and did not
    // open its question again.
    EXPECT_EQ(gPageFrames, 1);
    EXPECT_EQ(PauseSubMenuActive, 1);
    EXPECT_FALSE(Quads().empty()) << "the sub-menu is drawn";
}

TEST_F(Pause, SubMenuCreateWithZeroKeepsTheMinimumWidth)
{
    PauseSubMenuCreate(u"Quit?", 0.0f);
    // A width of zero selects the default of 0.6. A positive width is taken as given even when it
    // is smaller, as the 0.3 below shows.
    EXPECT_EQ(PauseSubMenu.minWidth, 0.6f);
    EXPECT_GE(MenuGetWidth(&PauseSubMenu), 0.6f);
    PauseSubMenuCreate(u"Quit?", 0.3f);
    EXPECT_EQ(PauseSubMenu.minWidth, 0.3f);
}

TEST_F(Pause, MenusTakeThePauseCardAsBackground)
{
    // Not a real texture, just an address that is easy to recognise. It is only compared, so
    // nothing in this test may draw the menus.
    RwTexture* card = reinterpret_cast<RwTexture*>(&bowler);
    PauseCard = card;
    PauseMenuCreate(u"Paused");
    PauseSubMenuCreate(u"Audio", 0.0f);
    PauseCard = nullptr;
    EXPECT_EQ(PauseMenu.style.backgroundTexture, card);
    EXPECT_EQ(PauseSubMenu.style.backgroundTexture, card);
    EXPECT_EQ(PauseMenu.style.headline.font, PauseMenuStyle.headline.font);
}

TEST_F(Pause, DarkeningFirstFlushesTheTextDrawnSoFar)
{
    // A stand-in atlas so the flushed text really draws.
    RwRaster* raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE);
    RwTexture* atlas = RwTextureCreate(raster);
    ASSERT_NE(atlas, nullptr);
    Font_Init_Loading_Font(atlas);
    Font_DrawStrFloat(u"Frame 4", FONT_ARIALBD, camera, 0.1f, 0.1f);
    // The string is only buffered so far: the end pointer has moved, but no quad has been drawn.
    // Without this check an empty flush could pass unnoticed.
    ASSERT_NE(pFBEnd, pFontBuffer);
    RwTraceClear();
    PauseTranslucentBackground();
    const std::vector<DrawnQuad> quads = Quads();
    // The font lets go of the atlas before it is destroyed. The quads were copied out above, so
    // the checks can follow later.
    Font_Init_Loading_Font(nullptr);
    RwTextureDestroy(atlas);

    // The text lies under the darkening, the last thing drawn: the whole screen, untextured
    // black at alpha 200.
    EXPECT_EQ(pFBEnd, pFontBuffer);
    ASSERT_GE(quads.size(), 2u);
    EXPECT_EQ(quads.front().raster, raster);
    const DrawnQuad& dark = quads.back();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(dark.corner[i].red, 0) << i;
        EXPECT_EQ(dark.corner[i].alpha, 200) << i;
    }
    EXPECT_EQ(dark.raster, nullptr);
    EXPECT_FLOAT_EQ(dark.x[0], 0.0f);
    EXPECT_FLOAT_EQ(dark.y[0], 0.0f);
    EXPECT_FLOAT_EQ(dark.x[3], 1.0f);
    EXPECT_FLOAT_EQ(dark.y[3], 1.0f);
}

TEST(InGameStyle, StageFontsOverTheFullRasterPreset)
{
    // The style is a global shared with the other tests, so it is saved here and put back at the
    // end.
    const MenuStyleInfoStruct saved = PauseMenuStyle;
    PauseMenuSetInGameStyle(12);  // western town
    EXPECT_EQ(PauseMenuStyle.drawBackground, MenuStyle[2].drawBackground);
    EXPECT_EQ(PauseMenuStyle.headline.font, 11);
    EXPECT_EQ(PauseMenuStyle.headline.size, 30);
    EXPECT_EQ(PauseMenuStyle.message.font, 11);
    EXPECT_EQ(PauseMenuStyle.message.size, 24);
    EXPECT_EQ(PauseMenuStyle.items.font, 11);
    EXPECT_EQ(PauseMenuStyle.items.size, 24);
    // The items take their colour from the message entry of preset 2, not from that preset's own
    // items.
    EXPECT_EQ(PauseMenuStyle.items.red, MenuStyle[2].message.red);
    EXPECT_EQ(ScoreHeadlineFont, 11);
    EXPECT_EQ(ScoreHeadlineFS, 32);
    EXPECT_EQ(ScoreNameFS, 26);
    EXPECT_EQ(ScoreNumberFS, 20);

    PauseMenuSetInGameStyle(5);  // tropical by night: light text, offset shadows, items alike
    EXPECT_EQ(PauseMenuStyle.headline.font, 10);
    EXPECT_EQ(PauseMenuStyle.headline.red, 232);
    EXPECT_EQ(PauseMenuStyle.message.blue, 232);
    EXPECT_EQ(PauseMenuStyle.items.green, 232);
    EXPECT_EQ(PauseMenuStyle.selected.blue, 0);
    EXPECT_EQ(PauseMenuStyle.selected.red, 232);
    EXPECT_FLOAT_EQ(PauseMenuStyle.headline.shadowX, -0.005f);
    EXPECT_FLOAT_EQ(PauseMenuStyle.items.shadowY, -0.003f);

    // Going straight from stage 5 to stage 0 shows that the night colours do not linger: the
    // headline's red drops from 232 to 1.
    PauseMenuSetInGameStyle(0);
    EXPECT_EQ(PauseMenuStyle.headline.red, 1);
    EXPECT_EQ(PauseMenuStyle.selected.green, 0);
    EXPECT_EQ(ScoreHeadlineFont, 1);
    PauseMenuStyle = saved;
}
