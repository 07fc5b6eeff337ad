// Menu records, sizes, the pulse colour, meter cells and the help-bar hints.
#include "menus_fixture.h"

#include "text/font.h"
#include "text/textstring.h"

using namespace menutest;

namespace {

// Starts each test with an empty menu and measures text the way the expectations need it, so that
// sizes are compared with the font's own numbers and not with fixed values.
class Layout : public MenuTest {
protected:
    MenuStruct menu{};
    void SetUp() override
    {
        MenuTest::SetUp();
        menu = MenuStruct{};
        MenuInitialize(&menu);
    }
    // The width depends on the size last set on the font, so the size is set right before
    // measuring. It comes from the menu's own copy of the style, which a test may have changed.
    float ItemTextWidth(const char16_t* text)
    {
        Font_SetSize(menu.style.items.font, menu.style.items.size);
        return Font_GetWidthFloat(text, menu.style.items.font);
    }
    float ItemLine()
    {
        Font_SetSize(menu.style.items.font, menu.style.items.size);
        return Font_GetHeightFloat(menu.style.items.font);
    }
};

// Stands in where an item needs a callback but the test does not look at it.
void Nothing(int) {}

}  // namespace

TEST_F(Layout, HeadlineOnlyBoxAndMinimumHeight)
{
    const MenuStyleInfoStruct& st = MenuStyle[0];
    MenuSetHeadline(&menu, u"Paused");
    Font_SetSize(st.headline.font, st.headline.size);
    const float width = Font_GetWidthFloat(u"Paused", st.headline.font) + 2.0f * st.sideInset;
    const float height = 2.0f * st.topBottomInset + Font_GetHeightFloat(st.headline.font) + 2.0f * st.verticalGap;
    // Makes sure the text has a width at all; with an unloaded font the sizes below could agree
    // and prove nothing.
    ASSERT_GT(width, 2.0f * st.sideInset);
    EXPECT_FLOAT_EQ(MenuGetWidth(&menu), width);
    EXPECT_FLOAT_EQ(MenuGetHeight(&menu), height);

    // The minimum takes over once it exceeds the computed height; here it is larger by 0.1.
    MenuSetMinHeight(&menu, height + 0.1f);
    EXPECT_FLOAT_EQ(MenuGetHeight(&menu), height + 0.1f);
}

TEST_F(Layout, ItemsStackWithGapsAndTheMessageAddsTwoGapsOnlyBesideItems)
{
    const MenuStyleInfoStruct& st = menu.style;
    MenuAddButton(&menu, u"One", Nothing);
    MenuAddButton(&menu, u"Two", Nothing);
    // Gaps lie between items and not around them, so two items have one gap.
    const float itemsOnly = 2.0f * st.topBottomInset + 2.0f * ItemLine() + st.verticalGap;
    EXPECT_FLOAT_EQ(MenuGetHeight(&menu), itemsOnly);

    MenuSetMessage(&menu, u"A short message.");
    ASSERT_GT(menu.messageHeight, 0.0f);
    EXPECT_FLOAT_EQ(MenuGetHeight(&menu), itemsOnly + menu.messageHeight + 2.0f * st.verticalGap);

    // With the items gone the two extra gaps beside the message go too, and the height is just the
    // two insets and the message.
    MenuRemoveAllItems(&menu);
    MenuComputeSize(&menu);
    EXPECT_FLOAT_EQ(MenuGetHeight(&menu), 2.0f * st.topBottomInset + menu.messageHeight);
}

TEST_F(Layout, IntegerItemIsAtLeastItsLabelColonAndMaximumAndSpansTheBox)
{
    int volume = 3;
    MenuSetHeadline(&menu, u"A much wider headline than the row");
    MenuAddInteger(&menu, TextGetString(148), &volume, 0, 20, Nothing);
    // The row is measured with the maximum, 20, and not with the current 3, so the box keeps its
    // width when the value gains a digit.
    EXPECT_GE(MenuGetWidth(&menu), ItemTextWidth(u"Music Volume: 20") + 2.0f * menu.style.sideInset);
    // Measured against the finished box, the row is the box's full inner width.
    EXPECT_FLOAT_EQ(menu.items[0].getWidth(&menu, 0), MenuGetWidth(&menu) - 2.0f * menu.style.sideInset);

    // Starting over drops the wide headline. The row alone now sets the width, so the comparison
    // can be exact where it was only a lower bound before.
    MenuInitialize(&menu);
    MenuAddInteger(&menu, TextGetString(148), &volume, 0, 20, Nothing);
    EXPECT_FLOAT_EQ(MenuGetWidth(&menu), ItemTextWidth(u"Music Volume: 20") + 2.0f * menu.style.sideInset);
}

// A menu holds ten items. The refused one returns -1 and must leave the count, the height and the
// last label as they were.
TEST_F(Layout, EleventhItemIsRefusedAndTheTenStay)
{
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(MenuAddButton(&menu, u"Item", Nothing), i);
    const float height = MenuGetHeight(&menu);
    EXPECT_EQ(MenuAddButton(&menu, u"Eleventh", Nothing), -1);
    EXPECT_EQ(MenuGetItemCount(&menu), 10);
    EXPECT_FLOAT_EQ(MenuGetHeight(&menu), height);
    EXPECT_EQ(Str(menu.items[9].label), u"Item");
}

TEST_F(Layout, OutOfRangeIndicesAreIgnoredAndRemovalPastTheEndTakesTheLast)
{
    MenuAddButton(&menu, u"A", Nothing);
    MenuAddButton(&menu, u"B", Nothing);
    MenuAddButton(&menu, u"C", Nothing);
    // Indices run from 0 to 9, so 10 and -1 are the nearest values outside on either side.
    MenuProhibitItem(&menu, 10, 1);
    MenuProhibitItem(&menu, -1, 1);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(menu.items[i].prohibited, 0);

    MenuRemoveItem(&menu, -1);
    EXPECT_EQ(MenuGetItemCount(&menu), 3);
    // An index past the end removes the last item, here C, while a negative one is ignored.
    // Removing index 0 afterwards moves B down to take its place, so indices a caller has kept are
    // out of date after a removal.
    MenuRemoveItem(&menu, 7);
    ASSERT_EQ(MenuGetItemCount(&menu), 2);
    EXPECT_EQ(Str(menu.items[1].label), u"B");
    MenuRemoveItem(&menu, 0);
    ASSERT_EQ(MenuGetItemCount(&menu), 1);
    EXPECT_EQ(Str(menu.items[0].label), u"B");
}

TEST_F(Layout, InitializeKeepsTheMinimumWidth)
{
    MenuSetMinWidth(&menu, 0.5f);
    MenuAddButton(&menu, u"X", Nothing);
    MenuInitialize(&menu);
    EXPECT_EQ(menu.minWidth, 0.5f);
    EXPECT_EQ(MenuGetItemCount(&menu), 0);
    MenuSetHeadline(&menu, u"X");
    // The text and its insets need less than 0.5, so the result comes from the minimum that was
    // set before MenuInitialize.
    EXPECT_FLOAT_EQ(MenuGetWidth(&menu), 0.5f);
}

TEST(Pulse, RisesHoldsFallsAndJumpsBack)
{
    MenuStyleInfoStruct st = MenuStyle[0];
    st.items = {1, 18, 100, 200, 40, 255, 0, 0, 1};
    st.selected = {255, 0, 140, 55};
    MenuItemStruct item{};
    struct Case {
        float time;
        RGBAStruct expected;
    };
    // A = (100, 200, 40, 255), B = (255, 0, 140, 55); (B - A) / 20 * 5 truncated: 38, -50, 25, -50.
    const Case cases[] = {
        {5.0f, {138, 150, 65, 205}},  {19.0f, {247, 10, 135, 65}},  {20.0f, {255, 0, 140, 55}},
        {25.0f, {255, 0, 140, 55}},   {39.0f, {255, 0, 140, 55}},   {45.0f, {217, 50, 115, 105}},
        {60.0f, {100, 200, 40, 255}}, {65.9f, {138, 150, 65, 205}},
    };
    // The pulse reads the global time, so the old value is kept and put back for the tests that
    // follow.
    const float saved = totalTime;
    // The cycle is 60 long: 20 rising, 20 holding B, 20 falling. At 45 the fall is 5 in, so red is
    // 255 - 38 = 217. At 65.9 the time is cut to 65, which is 5 into the next cycle and gives the
    // same colour as 5.0.
    for (const Case& c : cases) {
        totalTime = c.time;
        RGBAStruct out{};
        MenuButtonPulseSelectRGBA(&out, &item, &st);
        EXPECT_EQ(out.r, c.expected.r) << c.time;
        EXPECT_EQ(out.g, c.expected.g) << c.time;
        EXPECT_EQ(out.b, c.expected.b) << c.time;
        EXPECT_EQ(out.a, c.expected.a) << c.time;
    }
    // A prohibited item pulses from the prohibited colour to prohibited-selected.
    item.prohibited = 1;
    // 25 lies in the hold, where the end colour shows unmixed, and 0 below is the start colour, so
    // no rounding enters either check.
    totalTime = 25.0f;
    RGBAStruct out{};
    MenuButtonPulseSelectRGBA(&out, &item, &st);
    EXPECT_EQ(out.r, st.prohibitedSelected.red);
    EXPECT_EQ(out.g, st.prohibitedSelected.green);
    totalTime = 0.0f;
    MenuButtonPulseSelectRGBA(&out, &item, &st);
    EXPECT_EQ(out.r, st.prohibited.red);
    totalTime = saved;
}

TEST_F(Layout, MeterCellsFillUpToTheValueAndSpanTheRow)
{
    int value = 0;
    float shown = 0.5f;
    MenuSetMinWidth(&menu, 0.6f);
    MenuAddMeter(&menu, u"Volume", &shown, &value, 0, 20, Nothing);
    MenuSetActiveItem(&menu, -1);
    // The shown fraction of 0.5 leaves the meter the right half of the inner width. The insets
    // cancel out: left is menu.x plus half the box's width, for instance 0.3 in from the edge of a
    // box 0.6 wide.
    const float left = menu.x + menu.style.sideInset + 0.5f * (MenuGetWidth(&menu) - 2.0f * menu.style.sideInset);
    const float right = menu.x + MenuGetWidth(&menu) - menu.style.sideInset;

    for (int v : {0, 20, 7}) {
        value = v;
        RwTraceClear();
        MenuDraw(&menu, 0);
        // The plaque draws single-colour quads; the cells are the gradient quads.
        std::vector<DrawnQuad> cells;
        for (const DrawnQuad& q : Quads())
            if (q.corner[0].red != q.corner[3].red)
                cells.push_back(q);
        // The range from 0 to 20 gives twenty cells whatever the value is; the value changes their
        // colour and not their number.
        ASSERT_EQ(cells.size(), 20u) << v;
        for (int k = 0; k < 20; k++) {
            // Cells count from 0, so for the value 7 the cells 0 to 6 are lit, none for 0 and all
            // twenty for 20.
            const bool green = k < v;
            EXPECT_EQ(cells[k].corner[0].green, green ? 255 : 128) << "value " << v << " cell " << k;
            EXPECT_EQ(cells[k].corner[3].green, green ? 192 : 96) << "value " << v << " cell " << k;
        }
        EXPECT_NEAR(cells.front().x[0], left, 1e-5f);
        EXPECT_NEAR(cells.back().x[1], right, 1e-5f);
    }
}

TEST_F(Layout, HintsFollowItemCountCancelAndTheActiveKind)
{
    MenuAddButton(&menu, u"Only", Nothing);
    MenuDraw(&menu, 1);
    // One item: no move hint; the button hint, then Cancel.
    ASSERT_EQ(HelpMessageCount, 2);
    // A hint starts with the character 8 and the button's glyph, followed by a space, so its words
    // begin at index 3.
    EXPECT_EQ(HelpMessages[0].text[2], u' ');
    EXPECT_EQ(Str(HelpMessages[0].text + 3), u"Only");
    EXPECT_EQ(HelpMessages[0].callback, MenuButtonHelpSelect);
    EXPECT_EQ(Str(HelpMessages[1].text + 3), u"Cancel");
    EXPECT_EQ(HelpMessages[1].callback, MenuCancel);

    int on = 0;
    MenuAddBool(&menu, u"Sound", &on, Nothing);
    MenuSetActiveItem(&menu, 1);
    menu.cancelAllowed = 0;
    // Hints pile up from one draw to the next, so they are cleared before counting again.
    HelpClearMessages();
    MenuDraw(&menu, 1);
    // Two again, but not the same two: a second item brings the move hint, and cancelAllowed = 0
    // takes Cancel away.
    ASSERT_EQ(HelpMessageCount, 2);
    EXPECT_EQ(HelpMessages[0].text[0], 0x08);
    EXPECT_EQ(HelpMessages[0].text[1], InputGetButtonFontIndex(IM_MENUSELECTIONUP, 1));
    EXPECT_EQ(Str(HelpMessages[0].text + 3), u"Menu Entry");
    EXPECT_EQ(Str(HelpMessages[1].text + 3), u"Change Sound");

    // A prohibited active item and a menu drawn without hints add nothing of their own.
    MenuProhibitItem(&menu, 1, 1);
    HelpClearMessages();
    MenuDraw(&menu, 1);
    // The one left is the move hint, which depends on the number of items and not on the active
    // one.
    EXPECT_EQ(HelpMessageCount, 1);
    HelpClearMessages();
    MenuDraw(&menu, 0);
    EXPECT_EQ(HelpMessageCount, 0);
}

TEST_F(Layout, CancelHintTargetsTheMenuLastDrawnWithHints)
{
    MenuStruct other{};
    MenuInitialize(&other);
    MenuAddButton(&menu, u"A", Nothing);
    MenuDraw(&menu, 1);
    // Drawn without hints, so it must not become the menu that MenuCancel acts on.
    MenuDraw(&other, 0);
    EXPECT_EQ(MenuCancel(0), 1);
    EXPECT_EQ(menu.cancelRequested, 1);
    EXPECT_EQ(other.cancelRequested, 0);
    // No button is pressed here. The request alone closes the menu, with the same result and sound
    // as B, and is cleared so that it works once.
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 0);
    EXPECT_EQ(menu.cancelRequested, 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
}

TEST_F(Layout, PlaqueBevelColours)
{
    menu.style.background2 = {200, 100, 50, 255};
    menu.style.background1 = {1, 2, 3, 4};
    MenuDrawBGPlaque(&menu);
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 5u);
    // The light edges are background2 doubled and limited to 255, so 200 becomes 255 and 100
    // becomes 200. The dark ones are half of it, 100, 50 and 25. Alpha stays at 255 in both.
    const int light[4] = {255, 200, 100, 255}, dark[4] = {100, 50, 25, 255};
    for (int i = 0; i < 4; i++) {
        const RwRGBA& c = quads[i].corner[0];
        const int* want = i < 2 ? light : dark;
        EXPECT_EQ(c.red, want[0]) << i;
        EXPECT_EQ(c.green, want[1]) << i;
        EXPECT_EQ(c.blue, want[2]) << i;
        EXPECT_EQ(c.alpha, want[3]) << i;
    }
    // The fifth quad is the face and takes background1, whose blue is 3. Being last, it is drawn
    // over the edges.
    EXPECT_EQ(quads[4].corner[0].blue, 3);
    // The plaque reaches a bevel beyond the box on every side.
    EXPECT_NEAR(quads[0].x[1] - quads[0].x[0], menu.width + 0.016f, 1e-5f);
}

TEST_F(Layout, ScreenPromptDrawsOncePerFrame)
{
    const float saved = totalTime;
    struct Step {
        float time;
        bool draws;
    };
    // The steps depend on their order: a prompt is drawn when the time differs from that of the
    // last one drawn, so each repeated time must give nothing.
    const Step steps[] = {{7.0f, true}, {7.0f, false}, {8.0f, true}, {8.0f, false}};
    for (const Step& s : steps) {
        totalTime = s.time;
        // An emptied buffer has its end at its start, so any difference after the call means that
        // text was added.
        Font_ResetBuffer();
        MenuDrawScreenPrompt();
        EXPECT_EQ(pFBEnd != pFontBuffer, s.draws) << s.time;
    }
    Font_ResetBuffer();
    totalTime = saved;
}
