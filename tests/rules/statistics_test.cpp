// The statistics pause page: its rows on the five pages, the page turns and the ways out.
#include "rules/statistics.h"

#include "rules_fixture.h"
#include "menus/menus_fixture.h"
#include "bowler/bowler.h"
#include "rules/score.h"

#include <cmath>
#include <cstdio>

#include <functional>
#include <utility>

using namespace menutest;

namespace {

// Rows lie 0.0729 apart, so a tolerance of 1e-4 absorbs float rounding but can never match one
// text to two rows.
constexpr float kEps = 1e-4f;

using Rows = std::vector<std::pair<std::string, std::string>>;

// Each test starts on page index 0, with the page installed as the pause screen and PADID_2 as
// both the bowler's controller and the pausing one. The Press scripts count controllers from 0, so
// "1 Right" is a press on PADID_2 and "2 B" one on PADID_3.
class Statistics : public MenuTest {
protected:
    _MYBOWLER bowler{};

    void SetUp() override
    {
        // The base set-up runs first so that the values written below are the ones the test sees.
        MenuTest::SetUp();
        Font_SetLanguage(LANGUAGE_ENGLISH);
        Font_SetBuffering(1);
        Font_ResetBuffer();
        bowler = NewBowler(u"Ann", PADID_2);
        // The page number is a global that outlives a visit to the page, so without this a test
        // would open on the page an earlier one left.
        StatisticsPageNumber = 0;
        // Cancel and activate are read from different controllers; with both set to PADID_2,
        // controller 1 can do either. Tests that need them apart change this.
        PausePad = PADID_2;
        PauseMenuActive = 1;
        PauseMenuSetScreen(ScoreShowStatistics);
    }
    void TearDown() override
    {
        Font_SetLanguage(LANGUAGE_ENGLISH);
        PauseMenuActive = 0;
        // The callback is global too and would otherwise still point at this page after the test.
        ScreenFunctionCallback = nullptr;
        Font_ResetBuffer();
        MenuTest::TearDown();
    }
    // A bowler with no games: the "none" values hold 9999.
    static _MYBOWLER NewBowler(const char16_t* name, PadID pad)
    {
        _MYBOWLER b{};
        b.inUse = 1;
        b.pad = pad;
        wcscpy(b.name, name);
        // Zero cannot stand for "none" in these counters, since a golf round of 0 is a real
        // result. The plain counts keep the 0 from the initialiser and print as "0".
        for (int s : {STAT_BEST_TOURNAMENT_FINISH, STAT_HIGH_GAME, STAT_LOW_GAME, STAT_BEST_GOLF, STAT_WORST_GOLF,
                      STAT_BEST_CHALLENGE, STAT_WORST_CHALLENGE, STAT_FEWEST_SHOTS_FOR_WIN})
            b.stats.counter[s] = STAT_NONE;
        return b;
    }
    // One frame of the page; the texts it drew are kept until the next.
    std::vector<drawtest::Text> Show(_MYBOWLER* b)
    {
        // Emptying the buffer before drawing leaves only this frame's texts in it, so the tests
        // that expect exactly one headline do not also count the frame before.
        Font_ResetBuffer();
        ScoreShowStatistics(b);
        return drawtest::Texts();
    }
    // The label and value of each row of the page, checked for their places.
    Rows RowsOf(const std::vector<drawtest::Text>& texts)
    {
        // The result holds only the rows that were found, not their slots: an empty slot between
        // two rows leaves no trace in it.
        Rows rows;
        for (int i = 0; i < 8; i++) {
            // Eight slots are searched, from 0.3542 for i = 0 to 0.8645 for i = 7. The headline at
            // 0.1771 and the page line at 0.25 match no slot and are passed over.
            const float y = 0.3542f + static_cast<float>(i) * 0.0729f;
            std::string label, value;
            for (const drawtest::Text& t : texts) {
                if (std::fabs(drawtest::Baseline(t) - y) > kEps)
                    continue;
                EXPECT_EQ(t.font, ScoreNameFont);
                EXPECT_EQ(t.size, ScoreNumberFS + 4);
                // Labels are recognised by their left edge at 0.2. Whatever else stands on the
                // baseline is taken as the value, which is right-aligned and so is checked by its
                // right edge at 0.8.
                if (std::fabs(t.x - 0.2f) < kEps) {
                    label = drawtest::Narrow(t.text);
                } else {
                    EXPECT_NEAR(drawtest::RightX(t), 0.8f, kEps) << drawtest::Narrow(t.text);
                    value = drawtest::Narrow(t.text);
                }
            }
            // A row with only one half is kept, so a label without its value shows up as a
            // mismatch instead of vanishing.
            if (!label.empty() || !value.empty())
                rows.push_back({label, value});
        }
        return rows;
    }
    std::u16string PageLine(const std::vector<drawtest::Text>& texts)
    {
        // An empty result means that nothing was drawn at this height, which the test without a
        // bowler relies on.
        for (const drawtest::Text& t : texts)
            if (std::fabs(drawtest::Baseline(t) - 0.25f) < kEps)
                return t.text;
        return u"";
    }
};

TEST_F(Statistics, RowsOfEachPage)
{
    // The page index counts from 0 here, while the page line drawn on screen counts from 1. The
    // function changes the counters of a new bowler, so a case names only what differs from one.
    struct Case {
        const char* name;
        int page;
        std::function<void(BowlerStatistics&)> set;
        Rows rows;
    };
    auto none = [](BowlerStatistics&) {};
    const Case cases[] = {
        {"new bowler, page 1",
         0,
         none,
         {{"Average Score:", "N/A"},
          {"High Game:", "N/A"},
          {"Low Game:", "N/A"},
          {"Strike %:", "N/A"},
          {"Spare %:", "N/A"},
          {"Games Played:", "0"}}},
        {"seven games",
         0,
         [](BowlerStatistics& s) {
             s.counter[STAT_GAMES_PLAYED] = 7;
             s.counter[STAT_GAMES_AVERAGED] = 7;
             s.counter[STAT_PIN_TOTAL] = 1005;  // 143.57: the average is truncated
             s.counter[STAT_HIGH_GAME] = 210;
             s.counter[STAT_LOW_GAME] = 88;
             // Strikes are measured against first balls and spares against second balls: 3 of 7 is
             // 42.857, printed rounded as 42.86, and 1 of 4 is 25.00. The average above is cut off
             // instead.
             s.counter[STAT_FIRST_BALLS] = 7;
             s.counter[STAT_STRIKES] = 3;
             s.counter[STAT_SECOND_BALLS] = 4;
             s.counter[STAT_SPARES] = 1;
         },
         {{"Average Score:", "143"},
          {"High Game:", "210"},
          {"Low Game:", "88"},
          {"Strike %:", "42.86"},
          {"Spare %:", "25.00"},
          {"Games Played:", "7"}}},
        {"never in a tournament", 1, none, {{"Best Tournament Finish:", "N/A"}, {"Tournaments Played:", "0"}}},
        {"a best finish without a win",
         1,
         [](BowlerStatistics& s) {
             // The games-won counter stays 0 here, which is what lets the finish of 3 have the
             // first row.
             s.counter[STAT_BEST_TOURNAMENT_FINISH] = 3;
             s.counter[STAT_TOURNAMENTS_PLAYED] = 2;
         },
         {{"Best Tournament Finish:", "3"}, {"Tournaments Played:", "2"}}},
        {"a tournament won hides the best finish",
         1,
         [](BowlerStatistics& s) {
             // Both counters are set to show which one wins: the first row changes its label and
             // value to the 2 wins, and the finish of 1 appears nowhere.
             s.counter[STAT_TOURNAMENTS_WON] = 2;
             s.counter[STAT_BEST_TOURNAMENT_FINISH] = 1;
             s.counter[STAT_TOURNAMENTS_PLAYED] = 5;
         },
         {{"Tournaments Won:", "2"}, {"Tournaments Played:", "5"}}},
        {"new bowler, challenges",
         2,
         none,
         {{"Best Challenge:", "N/A"},
          {"Worst Challenge:", "N/A"},
          {"Challenges Won:", "0"},
          {"Least Shots Used For Win:", "N/A"},
          {"Challenge Games Played:", "0"}}},
        {"challenges",
         2,
         [](BowlerStatistics& s) {
             s.counter[STAT_BEST_CHALLENGE] = 9;
             s.counter[STAT_WORST_CHALLENGE] = 2;
             s.counter[STAT_CHALLENGES_WON] = 1;
             s.counter[STAT_FEWEST_SHOTS_FOR_WIN] = 31;
             s.counter[STAT_CHALLENGE_GAMES] = 4;
         },
         {{"Best Challenge:", "9"},
          {"Worst Challenge:", "2"},
          {"Challenges Won:", "1"},
          {"Least Shots Used For Win:", "31"},
          {"Challenge Games Played:", "4"}}},
        {"new bowler, golf",
         3,
         none,
         {{"Hole-In-Ones:", "0"},
          {"Best Golf Round:", "N/A"},
          {"Worst Golf Round:", "N/A"},
          {"Golf Games Played:", "0"}}},
        {"golf under and over par",
         3,
         [](BowlerStatistics& s) {
             s.counter[STAT_HOLE_IN_ONES] = 2;
             // In golf the lower score is the better one, so the best round is below the worst,
             // the reverse of the challenges. The value is signed and keeps its minus sign on the
             // page.
             s.counter[STAT_BEST_GOLF] = -4;
             s.counter[STAT_WORST_GOLF] = 12;
             s.counter[STAT_GOLF_GAMES] = 3;
         },
         {{"Hole-In-Ones:", "2"},
          {"Best Golf Round:", "-4"},
          {"Worst Golf Round:", "12"},
          {"Golf Games Played:", "3"}}},
        {"skins",
         4,
         [](BowlerStatistics& s) {
             // Money is printed as bare digits, with no currency sign or thousands separator.
             s.counter[STAT_SKINS_MONEY] = 100000;
             s.counter[STAT_LARGEST_SKIN] = 37500;
             s.counter[STAT_SKINS_GAMES] = 3;
         },
         {{"Skins Money Won:", "100000"}, {"Largest Skin Won:", "37500"}, {"Skins Games Played:", "3"}}},
        {"a strike rate with no first balls but strikes recorded",
         0,
         [](BowlerStatistics& s) {
             // A rate needs a positive divisor. With 5 strikes over 0 first balls the page must
             // print "N/A", and the -1 below shows that testing for non-zero would not do: 0 pins
             // over -1 games would print a number.
             s.counter[STAT_STRIKES] = 5;
             s.counter[STAT_FIRST_BALLS] = 0;
             s.counter[STAT_GAMES_AVERAGED] = -1;  // not from a real card, but never divided by
         },
         {{"Average Score:", "N/A"},
          {"High Game:", "N/A"},
          {"Low Game:", "N/A"},
          {"Strike %:", "N/A"},
          {"Spare %:", "N/A"},
          {"Games Played:", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bowler for each case keeps the counters of the case before from leaking into this
        // one.
        bowler = NewBowler(u"Ann", PADID_2);
        c.set(bowler.stats);
        StatisticsPageNumber = c.page;
        const std::vector<drawtest::Text> texts = Show(&bowler);
        EXPECT_EQ(RowsOf(texts), c.rows);
        char page[32];
        std::snprintf(page, sizeof page, "Page %d of 5", c.page + 1);
        EXPECT_EQ(drawtest::Narrow(PageLine(texts)), page);
    }
}

TEST_F(Statistics, HeadlineAndPageLine)
{
    // Two different reds tell from the drawn colour which style entry each text used: 11 for the
    // headline, 22 for the page line.
    PauseMenuStyle.headline.red = 11;
    PauseMenuStyle.items.red = 22;
    const std::vector<drawtest::Text> texts = Show(&bowler);
    const auto headline = drawtest::TextsOf(u"Ann Statistics");
    ASSERT_EQ(headline.size(), 1u);
    EXPECT_EQ(headline[0].font, ScoreHeadlineFont);
    EXPECT_EQ(headline[0].size, ScoreHeadlineFS);
    EXPECT_EQ(headline[0].r, 11);
    EXPECT_NEAR(drawtest::CentreX(headline[0]), 0.5f, kEps);
    EXPECT_NEAR(drawtest::Baseline(headline[0]), 0.1771f, kEps);
    const auto page = drawtest::TextsOf(u"Page 1 of 5");
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].r, 22);
    EXPECT_NEAR(drawtest::CentreX(page[0]), 0.5f, kEps);
    PauseMenuSetInGameStyle(0);

    // Spanish puts "Statistics" first.
    Font_SetLanguage(LANGUAGE_SPANISH);
    // The word order is chosen while drawing, so the page must be drawn again after the language
    // change. TearDown puts English back.
    Show(&bowler);
    EXPECT_EQ(drawtest::TextsOf(u"Statistics Ann").size(), 1u);
    EXPECT_TRUE(drawtest::TextsOf(u"Ann Statistics").empty());
}

TEST_F(Statistics, PagesTurnOnTheBowlersControllerAndWrap)
{
    struct Step {
        const char* press;
        int page;  // after the frame
        bool sound;
    };
    // Starting at index 3 takes the steps over the wrap in both directions: 3, 4, 0, then back to
    // 4 and 3.
    StatisticsPageNumber = 3;
    const Step steps[] = {
        {"1 Right", 4, true}, {"1 -", 4, false}, {"1 Right", 0, true},  {"1 -", 0, false},
        {"1 Left", 4, true},  {"1 -", 4, false}, {"0 Right", 4, false},  // another controller
        {"1 Left", 3, true},  {"1 -", 3, false},
    };
    // Taking the sounds also empties the list, so this call drops earlier ones and each step below
    // sees only its own.
    TakeSounds();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press);
        Press(s.press);
        Show(&bowler);
        EXPECT_EQ(StatisticsPageNumber, s.page);
        // Sound 0 goes with a page turn; leaving by activate plays 1 and leaving by cancel plays
        // 2, as a later test checks.
        EXPECT_EQ(TakeSounds(), s.sound ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(ScreenFunctionCallback, ScoreShowStatistics);
    }

    // A computer bowler's page turns on any controller.
    _MYBOWLER cpu = NewBowler(u"CPU 1", PAD_ANY);
    // Controller 3 is neither the fixture bowler's nor the pausing one, so the turn from 3 to 4
    // can only come from PAD_ANY.
    Press("3 Right");
    Show(&cpu);
    EXPECT_EQ(StatisticsPageNumber, 4);
}

TEST_F(Statistics, ThePageIsKeptBetweenVisitsAndForAnotherBowler)
{
    Press("1 Right");
    Show(&bowler);
    // The release makes the next Right a new press, so the page goes from 0 to 1 to 2.
    Press("1 -");
    Press("1 Right");
    Show(&bowler);
    ASSERT_EQ(StatisticsPageNumber, 2);
    Press("1 B");  // back to the pause menu
    Show(&bowler);
    EXPECT_EQ(ScreenFunctionCallback, nullptr);

    _MYBOWLER other = NewBowler(u"Bob", PADID_3);
    PauseMenuSetScreen(ScoreShowStatistics);
    // No button is pressed, so the page shown is the one that was kept: index 2, drawn as "Page 3
    // of 5", although the bowler and the controller are new.
    Press("");
    EXPECT_EQ(drawtest::Narrow(PageLine(Show(&other))), "Page 3 of 5");
    EXPECT_EQ(RowsOf(Show(&other)).front().first, "Best Challenge:");
}

TEST_F(Statistics, CancelOnTheOwnControllerActivateOnThePausingOne)
{
    PausePad = PADID_3;  // another controller opened the pause
    TakeSounds();
    Press("2 B");  // cancel is read on the bowler's own controller only
    Show(&bowler);
    EXPECT_EQ(ScreenFunctionCallback, ScoreShowStatistics);
    Press("1 A");  // activate only on the pausing one
    Show(&bowler);
    EXPECT_EQ(ScreenFunctionCallback, ScoreShowStatistics);
    // The list was emptied before the first press, so this covers both ignored buttons: neither
    // may make a sound.
    EXPECT_TRUE(TakeSounds().empty());

    Press("2 A");
    Show(&bowler);
    EXPECT_EQ(ScreenFunctionCallback, nullptr);
    EXPECT_EQ(PauseMenuActive, 0);  // play resumes
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});

    // The activate above ended the whole pause, so both the pause and its page must be set up
    // again before the other way out can be tried.
    PauseMenuActive = 1;
    PauseMenuSetScreen(ScoreShowStatistics);
    InputBlocked = 0;
    Press("1 B");
    Show(&bowler);
    EXPECT_EQ(ScreenFunctionCallback, nullptr);
    EXPECT_EQ(PauseMenuActive, 1);  // back in the pause menu
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
}

TEST_F(Statistics, NoBowlerShowsNoRowsAndAnyControllerLeaves)
{
    // Without a bowler there is nothing to page through, so the Right press must leave index 1
    // alone.
    StatisticsPageNumber = 1;
    Press("1 Right");
    const std::vector<drawtest::Text> texts = Show(nullptr);
    EXPECT_EQ(StatisticsPageNumber, 1);
    EXPECT_TRUE(RowsOf(texts).empty());
    EXPECT_TRUE(PageLine(texts).empty());
    EXPECT_EQ(ScreenFunctionCallback, ScoreShowStatistics);
    // PausePad is still PADID_2, yet controller 3 can leave: with no bowler the check for the
    // pausing controller does not apply.
    Press("3 A");
    Show(nullptr);
    EXPECT_EQ(ScreenFunctionCallback, nullptr);
    EXPECT_EQ(PauseMenuActive, 0);
}

TEST_F(Statistics, HelpBarHints)
{
    Show(&bowler);
    ASSERT_EQ(HelpMessageCount, 3);
    // A hint begins with two characters, the code 0x08 and the font index of the button's picture,
    // followed by the word.
    const std::u16string more =
        std::u16string(u"\x08") + static_cast<char16_t>(InputGetButtonFontIndex(IM_BALLSELECTPREVIOUS, 1)) + u" More";
    EXPECT_EQ(Str(HelpMessages[0].text), more);
    // Skipping those two characters compares the word alone, whatever button picture the hint
    // shows.
    EXPECT_EQ(Str(HelpMessages[1].text).substr(2), u" OK");
    EXPECT_EQ(Str(HelpMessages[2].text).substr(2), u" Cancel");
    EXPECT_EQ(HelpInGame, 1);
}

}  // namespace
