// Menu input: moving, wrapping, cancel, the item kinds, refusals, the reseed and the modal box.
#include "menus_fixture.h"

#include "shell/random.h"

using namespace menutest;

namespace {

// Item indices in the order their callbacks ran. The list is shared by the tests in this file, so
// SetUp empties it.
std::vector<int> gCalls;
void Record(int index) { gCalls.push_back(index); }

class Input : public MenuTest {
protected:
    MenuStruct menu{};
    void SetUp() override
    {
        MenuTest::SetUp();
        gCalls.clear();
        // The record is zeroed first because MenuInitialize does not reset everything: it keeps
        // the minimum width.
        menu = MenuStruct{};
        MenuInitialize(&menu);
    }
    // Waits out the input block a confirmation or cancel set.
    void Unblock()
    {
        // Holding nothing releases the buttons, so the next Press counts as a new press and not as
        // a button still held. The loop then runs frames until the block has counted down.
        Hold("");
        while (InputBlocked > 0)
            Frame();
    }
};

}  // namespace

TEST_F(Input, UpFromTheFirstItemActivatesTheLastAndProcessesItInTheSameFrame)
{
    for (int i = 0; i < 3; i++)
        MenuAddActiveItem(&menu, u"Row", Record);
    // The digit is the controller counted from 0, so "0" is the one PADID_1 names and "1" is
    // PADID_2.
    Press("0 Up");
    // MenuProcess returns 1 while the menu stays open and 0 when it was cancelled. An active item
    // runs its callback whenever it is processed, without a button, so the single entry 2 shows
    // that the move came before the item's turn.
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 1);
    EXPECT_EQ(MenuGetActiveItem(&menu), 2);
    EXPECT_EQ(gCalls, std::vector<int>{2});
    EXPECT_EQ(TakeSounds(), std::vector<int>{0});

    // Down from the last wraps to the first; a held button does not move again.
    Press("0 Down");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(MenuGetActiveItem(&menu), 0);
    // Frame keeps the button held, so this tells a new press from a held one.
    Frame();
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(MenuGetActiveItem(&menu), 0);
}

TEST_F(Input, OnlyTheGivenControllersMoveTheMenu)
{
    MenuAddButton(&menu, u"A", Record);
    MenuAddButton(&menu, u"B", Record);
    Press("1 Down");
    // The press on the other controller is ignored but not used up, which is why the second call
    // in the same frame can still act on it.
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(MenuGetActiveItem(&menu), 0);
    MenuProcess(&menu, PADID_2);
    EXPECT_EQ(MenuGetActiveItem(&menu), 1);
    EXPECT_EQ(MenuGetPad(), PADID_2);
}

TEST_F(Input, OutOfRangeActiveIndexIsBroughtIntoRange)
{
    for (int i = 0; i < 3; i++)
        MenuAddActiveItem(&menu, u"Row", Record);
    MenuSetActiveItem(&menu, -1);
    MenuProcess(&menu, PADID_1);
    // An index is wrapped by the number of items and not clamped: with three items -1 becomes 2,
    // and 7 becomes 7 - 6 = 1. The wrapped item is also the one whose callback runs.
    EXPECT_EQ(MenuGetActiveItem(&menu), 2);
    MenuSetActiveItem(&menu, 7);
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(MenuGetActiveItem(&menu), 1);
    EXPECT_EQ(gCalls, (std::vector<int>{2, 1}));
}

TEST_F(Input, IntegerStepsWithinItsLimitsAndSoundsEvenAtALimit)
{
    int value = 20;
    MenuAddInteger(&menu, u"Volume", &value, 0, 20, Record);
    Press("0 Right");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(value, 20);
    // The callback runs even though the value stayed at 20, so a callback cannot take a call to
    // mean that the number changed.
    EXPECT_EQ(gCalls, std::vector<int>{0});
    EXPECT_EQ(TakeSounds(), std::vector<int>{0});

    Press("0 Left");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(value, 19);
    value = 0;
    Press("0 Left");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(gCalls, (std::vector<int>{0, 0, 0}));

    // Held, the value repeats after 30 frames (the shared repeat of the menus).
    value = 5;
    Press("0 Right");
    MenuProcess(&menu, PADID_1);
    for (int i = 0; i < 40; i++) {
        Frame();
        MenuProcess(&menu, PADID_1);
    }
    // The press itself takes the value from 5 to 6, so anything above 6 must come from the repeat
    // during the 40 held frames.
    EXPECT_GT(value, 6);
}

// A bool flips whichever way it is pushed. A toggle has a direction and wraps: Left from 0 gives
// 2, the last of three, and Right from 2 gives 0.
TEST_F(Input, BoolAndToggleChangeAndWrap)
{
    int on = 0, choice = 0;
    const char16_t* names[3] = {u"Random", u"Fixed", u"Off"};
    MenuAddBool(&menu, u"Sound", &on, Record);
    MenuAddToggle(&menu, u"Camera", &choice, 3, names, Record);
    Press("0 Left");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(on, 1);
    Press("0 Right");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(on, 0);

    MenuSetActiveItem(&menu, 1);
    Press("0 Left");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(choice, 2);
    Press("0 Right");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(choice, 0);
    // A value stored outside the choices steps from inside them.
    choice = -4;
    Press("0 Right");
    MenuProcess(&menu, PADID_1);
    // The result has to lie between 0 and 2, because names has three entries; -4 comes out as 0
    // and not as -3.
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(gCalls, (std::vector<int>{0, 0, 1, 1, 1}));
}

TEST_F(Input, ProhibitedItemsRefuseWithSound2AndDoNotBlockInput)
{
    int value = 3;
    MenuAddButton(&menu, u"Go", Record);
    MenuAddInteger(&menu, u"N", &value, 0, 9, Record);
    MenuProhibitItem(&menu, 0, 1);
    MenuProhibitItem(&menu, 1, 1);
    Press("0 A");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    // Sound 2 is also what a cancel plays. The difference is the input block, 30 frames after a
    // cancel and none after a refusal.
    EXPECT_EQ(InputBlocked, 0);
    MenuSetActiveItem(&menu, 1);
    Press("0 Right");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(Input, ButtonAcceptsBlocksInputAndRunsItsCallback)
{
    MenuAddButton(&menu, u"Go", Record);
    MenuAddButton(&menu, u"Nothing", nullptr);
    Press("0 A");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(gCalls, std::vector<int>{0});
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    // An accepted button blocks input for 30 frames, so a test that wants to press again has to
    // call Unblock first.
    EXPECT_EQ(InputBlocked, 30);

    // Without a callback: the sound and the block only.
    Unblock();
    MenuSetActiveItem(&menu, 1);
    Press("0 A");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    EXPECT_EQ(InputBlocked, 30);
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(Input, StringEntryAcceptsWithoutBlocking)
{
    int editing = 0;
    MenuAddStringEntry(&menu, u"Name", u"Ann", &editing, Record);
    Press("0 A");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(gCalls, std::vector<int>{0});
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    EXPECT_EQ(InputBlocked, 0);
    // The hint selection acts as a press once.
    MenuButtonHelpSelect(0);
    // The next frame makes the earlier A a held button, so the one added call comes from the
    // hint's request. The first MenuProcess uses that request up and the second finds nothing to
    // do.
    Frame();
    MenuProcess(&menu, PADID_1);
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(gCalls, (std::vector<int>{0, 0}));
}

TEST_F(Input, CancelAndTheFadeOutGate)
{
    MenuAddButton(&menu, u"Go", Record);
    Press("0 B");
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    EXPECT_EQ(InputBlocked, 30);

    // Not cancellable: B does nothing.
    Unblock();
    menu.cancelAllowed = 0;
    Press("0 B");
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 1);
    EXPECT_TRUE(TakeSounds().empty());

    // During a fade-out the menu takes no input, unless the error box is up.
    menu.cancelAllowed = 1;
    FadeSetState(FADE_OUT);
    Press("0 B");
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 1);
    EXPECT_TRUE(TakeSounds().empty());
    // The same B press is still waiting, as the fade kept the menu from taking it. With the error
    // box flagged as up, the next call accepts it and returns 0.
    GameErrorDisplay = 1;
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 0);
    // The display flag and the fade state are globals, so both go back before the next part of the
    // test.
    GameErrorDisplay = 0;
    FadeSetState(FADE_IDLE);

    // A disabled menu takes none either.
    Unblock();
    menu.disabled = 1;
    Press("0 A");
    EXPECT_EQ(MenuProcess(&menu, PADID_1), 1);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(Input, TheFirstAcceptedButtonReseedsOnce)
{
    RandomSeeded = 0;
    MenuAddButton(&menu, u"Go", Record);
    MenuProhibitItem(&menu, 0, 1);
    Press("0 A");
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(RandomSeeded, 0);  // a refusal does not count

    MenuProhibitItem(&menu, 0, 0);
    Press("0 A");
    // Read after Press and just before MenuProcess, because RandomSeed changes as frames pass and
    // the reseed takes the value it finds at that moment.
    const int seed = RandomSeed;
    MenuProcess(&menu, PADID_1);
    EXPECT_EQ(RandomSeeded, 1);
    const unsigned first = genrand();
    InitRandom(seed);
    EXPECT_EQ(genrand(), first);

    Unblock();
    Press("0 A");
    ASSERT_NE(RandomSeed, seed);
    MenuProcess(&menu, PADID_1);
    const unsigned next = genrand();
    // Starts the first sequence again and skips the number already drawn. If the second press had
    // reseeded, next would be the start of another sequence and not the second number of this one.
    InitRandom(seed);
    genrand();
    EXPECT_EQ(genrand(), next);
    EXPECT_EQ(gCalls.size(), 2u);
}

// --- the modal error box ----------------------------------------------------------------------

TEST_F(Input, TimedBoxWithoutItemsClosesItselfWithoutSubText)
{
    GameErrorMenuCreate(u"Saving", u"Do not remove the Memory Card.");
    EXPECT_EQ(GameErrorMenu.cancelAllowed, 0);
    EXPECT_GE(MenuGetWidth(&GameErrorMenu), 0.5f);
    GameErrorMenuActivate(120.0f);
    EXPECT_EQ(GameErrorMenu.subText, nullptr);
    EXPECT_FLOAT_EQ(GameErrorMenu.x, 0.5f - GameErrorMenu.width / 2.0f);
    EXPECT_FLOAT_EQ(GameErrorMenu.y, 0.5f - GameErrorMenu.height / 2.0f);
    // The timeout counts frames. After 119 of the 120 the box is still up, and the frame that
    // Press runs is the last one, so the box closes by time and not by the button.
    for (int i = 0; i < 119; i++)
        Frame();
    EXPECT_EQ(GameErrorDisplay, 1);
    // B does nothing to it.
    Press("0 B");
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(GameErrorTimeOut, 0.0f);
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(Input, BoxWithAButtonShowsSelectAndCloseByItsCallback)
{
    GameErrorMenuCreate(u"Card", u"No card in Slot A.");
    // Measured before the button is added, so that the later comparison shows the box growing.
    const float bare = MenuGetHeight(&GameErrorMenu);
    MenuAddButton(&GameErrorMenu, u"Continue", GameErrorMenuDeactivate);
    GameErrorMenuActivate(0.0f);
    std::u16string select = u"\x08";
    select += static_cast<char16_t>(InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0));
    select += u"  Select";
    EXPECT_EQ(Str(GameErrorMenu.subText), select);
    EXPECT_GT(MenuGetHeight(&GameErrorMenu), bare);

    // A timeout of 0 means no limit, so the box is still up after 200 frames.
    for (int i = 0; i < 200; i++)
        Frame();
    EXPECT_EQ(GameErrorDisplay, 1);
    // The press serves the box (on any controller) and does not reach the screen behind it.
    Hold("3 A");
    Frame();
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    // The block is cleared so that the null result can only mean the press was used up by the box.
    InputBlocked = 0;
    EXPECT_EQ(InputCheck(PADID_ALL, IM_MENUBUTTONACTIVATE, 1), nullptr);
}

TEST_F(Input, BoxWithoutMessageStaysHiddenAndARaisedBoxIsRebuiltInPlace)
{
    GameErrorMenuCreate(u"Headline", nullptr);
    GameErrorMenuActivate(0.0f);
    EXPECT_EQ(GameErrorDisplay, 0);

    GameErrorMenuCreate(u"One", u"First");
    GameErrorMenuActivate(0.0f);
    // Creating a box while one is up keeps it on display, but replaces the texts and starts with
    // no items; buttons have to be added again.
    GameErrorMenuCreate(u"Two", u"Second");
    EXPECT_EQ(GameErrorDisplay, 1);
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Two");
    EXPECT_EQ(GameErrorMenu.itemCount, 0);
}
