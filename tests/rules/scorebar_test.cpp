// The score bars and the score-sheet building blocks on the recording backend at 640 x 480.
#include "rules/scorebar.h"

#include "bowler/bowler.h"
#include "rules_fixture.h"
#include "match/replay.h"
#include "match/scene.h"
#include "rules/score.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "text/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace drawtest;

namespace {

// Tolerance for positions, which are fractions of the screen: 1e-4 is 0.064 pixels across 640 and
// 0.048 pixels down 480, enough for float rounding yet far below one pixel.
constexpr float kEps = 1e-4f;

// Each test draws into one camera update that SetUp opens and TearDown closes. The trace backend
// records the calls, and Quads, Lines and Texts read them back, so positions and colours are
// checked as numbers. Game, font and texture state is global, which is why SetUp rebuilds it
// before each test.
class ScoreDraw : public ::testing::Test {
protected:
    RwCamera* camera = nullptr;
    RwTexture* ring = nullptr;
    RwTexture* card = nullptr;
    RwTexture* blank = nullptr;
    _MYBOWLER* b = &Bowlers[0];

    void SetUp() override
    {
        // The engine comes first because the camera, the rasters and the textures are created
        // through it; StopEngine is the last call of TearDown for the same reason.
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        camera = TestCamera(640, 480);
        ASSERT_TRUE(RwCameraBeginUpdate(camera));
        // Three separate textures, so that comparing raster pointers tells which one a quad was
        // drawn with. Their pixels stay unset, since the tests compare the rasters and not their
        // contents.
        ring = RwTextureCreate(RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE));
        card = RwTextureCreate(RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE));
        blank = RwTextureCreate(RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE));
        ScoreRing = ring;
        ScoreCard = card;
        BlankScoreCard = blank;
        Font_SetLanguage(LANGUAGE_ENGLISH);
        Font_SetSize(FONT_ARIALBD, 16);  // the size the sheets' tests draw their squares in
        Font_SetBuffering(1);
        Font_ResetBuffer();
        ASSERT_TRUE(FullRackReadsBack());
        // The slots are globals that keep their values between tests. This has to come before
        // StartGame, or it would wipe the game that was just set up.
        for (_MYBOWLER& slot : Bowlers)
            slot = _MYBOWLER{};
        StartGame(b, 0);
        wcscpy(b->name, u"Ann");
        b->pad = 1;
        b->ball = 0;
        GameMode = GM_OPENPLAY;
        // Whatever the set-up recorded is dropped here, so a test that counts quads or texts
        // starts from zero.
        RwTraceClear();
    }
    void TearDown() override
    {
        // The score code draws with these globals, so they are cleared before the textures they
        // point to are destroyed. The textures are freed through the fixture's own members, which
        // lets a test set the globals to null without losing a texture.
        ScoreRing = ScoreCard = BlankScoreCard = nullptr;
        RwTextureDestroy(ring);
        RwTextureDestroy(card);
        RwTextureDestroy(blank);
        Font_ResetBuffer();
        // The update that SetUp opened has to end before its camera is destroyed.
        RwCameraEndUpdate(camera);
        DestroyTestCamera(camera);
        StopEngine();
    }
    // Used between the cases of one test. Both stores have to go, the recorded calls and the text
    // held in the font buffer, or a case could count the output of the case before it.
    void Clear()
    {
        RwTraceClear();
        Font_ResetBuffer();
    }
    // The offset depends on the size the face has now, which may have changed since the text was
    // recorded. The recorded size is put in for this one call and the old size restored, so later
    // measurements are not disturbed.
    static float Offset(const Text& t)
    {
        const s16 size = font_face[t.font].size;
        font_face[t.font].size = static_cast<s16>(t.size);
        const float o = Font_GetOffsetFloat(t.font);
        font_face[t.font].size = size;
        return o;
    }
    static bool Untextured(const Quad& q) { return q.raster == nullptr; }
};

// --- bars ----------------------------------------------------------------------------------------

TEST_F(ScoreDraw, BarSlidesFromBelowTheScreenToItsTopWithTheTabsAbove)
{
    // The band's top is at 1.0625, 0.9541667 and 0.8458333 for the three slides, and the tabs
    // start 0.0625 higher, at 1.0, 0.8916667 and 0.7833333. At slide 0 the tabs therefore begin
    // exactly at the lower screen edge and nothing shows.
    for (float slide : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(slide);
        Clear();
        ScoreDrawOpenPlayBar(b, slide);
        const float top = 1.0625f - slide * 0.2166667f;
        const float tabs = top - 0.0625f;
        bool band = false, left = false, right = false;
        // Starts below the lowest expected quad, so the first quad read replaces it.
        float highest = 2.0f;
        for (const Quad& q : Quads()) {
            highest = std::min(highest, q.Top());
            // The quads carry no names, so they are told apart by their left and right edges: the
            // band spans the full width, the tabs are 0 to 0.28125 (180 pixels) and 0.71875 to 1.
            // Other quads, such as the score squares, match none of these and count only towards
            // the highest edge.
            if (std::fabs(q.Left()) < kEps && std::fabs(q.Right() - 1.0f) < kEps) {
                band = true;
                EXPECT_NEAR(q.Top(), top, kEps);
                EXPECT_NEAR(q.Bottom(), top + 0.0520833f, kEps);
            }
            if (std::fabs(q.Left()) < kEps && std::fabs(q.Right() - 0.28125f) < kEps) {
                left = true;
                EXPECT_NEAR(q.Top(), tabs, kEps);
                EXPECT_NEAR(q.Bottom(), tabs + 0.0520833f, kEps);
            }
            if (std::fabs(q.Left() - 0.71875f) < kEps && std::fabs(q.Right() - 1.0f) < kEps) {
                right = true;
                EXPECT_NEAR(q.Top(), tabs, kEps);
            }
        }
        // Without these flags the loop would pass even if no quad had matched and no position had
        // been compared.
        EXPECT_TRUE(band && left && right);
        EXPECT_NEAR(highest, tabs, kEps);  // nothing above the tabs
        for (const Text& t : Texts())
            EXPECT_GT(Baseline(t), tabs) << Narrow(t.text);
    }
    EXPECT_NEAR(1.0625f - 0.2166667f, 0.8458333f, 1e-6f);
}

TEST_F(ScoreDraw, TabsAndBandShareTheGradientAndTheTabsFadeTowardsTheMiddle)
{
    // The top call gives two tabs and two soft edges, the bottom call gives the band, which makes
    // the five quads counted below.
    ScoreDrawAimBarTop(b, 1.0f);
    ScoreDrawAimBarBottom(0.5f, 0.1f, 0.25f);
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 5u);
    for (const Quad& q : quads) {
        // Corners 0 and 1 are the upper left and right, 2 and 3 the lower left and right.
        // Comparing corner 0 with corner 2 therefore tests the vertical gradient, light above and
        // dark below.
        EXPECT_EQ(q.corner[0].red, 191);
        EXPECT_EQ(q.corner[0].green, 165);
        EXPECT_EQ(q.corner[0].blue, 151);
        EXPECT_EQ(q.corner[2].red, 82);
        EXPECT_EQ(q.corner[2].green, 63);
        EXPECT_EQ(q.corner[2].blue, 52);
    }
    auto find = [&](float left, float right) -> const Quad* {
        for (const Quad& q : quads)
            if (std::fabs(q.Left() - left) < kEps && std::fabs(q.Right() - right) < kEps)
                return &q;
        // A missing quad gives null, and the ASSERT_TRUE checks on the results stop the test
        // before such a pointer is used.
        return nullptr;
    };
    const Quad* softLeft = find(0.28125f, 0.3125f);
    const Quad* softRight = find(0.6875f, 0.71875f);
    const Quad* tab = find(0.0f, 0.28125f);
    ASSERT_TRUE(softLeft && softRight && tab);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(tab->corner[i].alpha, 180);
    // The soft edge continues the left tab towards the middle: its left corners keep the tab's
    // alpha of 180 and its right corners reach 0. The one on the other side is the mirror image.
    EXPECT_EQ(softLeft->corner[0].alpha, 180);
    EXPECT_EQ(softLeft->corner[2].alpha, 180);
    EXPECT_EQ(softLeft->corner[1].alpha, 0);
    EXPECT_EQ(softLeft->corner[3].alpha, 0);
    EXPECT_EQ(softRight->corner[0].alpha, 0);
    EXPECT_EQ(softRight->corner[1].alpha, 180);

    // The practice set-up band: top + (1 - slide) x the rise.
    const Quad* bottom = find(0.0f, 1.0f);
    ASSERT_TRUE(bottom);
    // With the arguments top 0.5, height 0.1 and slide 0.25, three quarters of the rise is still
    // to go: 0.5 + 0.75 x 0.2166667 = 0.6625, and the lower edge lies at 0.7625.
    EXPECT_NEAR(bottom->Top(), 0.5f + 0.75f * 0.2166667f, kEps);
    EXPECT_NEAR(bottom->Bottom(), bottom->Top() + 0.1f, kEps);
}

TEST_F(ScoreDraw, NameTabAndBallTab)
{
    struct Case {
        const char* name;
        AIType ai;
        BallEnum ball;
        std::u16string text;  // after the glyph of a human
    };
    const Case cases[] = {
        {"human", 0, 0, u"10lbs. Strike Master"},
        {"computer", 3, 7, u"20lbs. Bone Crusher"},
        {"ball out of range reads as ball 0", 0, 99, u"10lbs. Strike Master"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        b->aiType = c.ai;
        b->ball = c.ball;
        ScoreDrawAimBarTop(b, 1.0f);
        const std::vector<Text> texts = Texts();
        ASSERT_EQ(texts.size(), 2u);
        // The tabs' upper edge at slide 1: the band's resting top of 0.8458333 less 0.0625 is the
        // same 0.7833333.
        const float tabs = 1.0f - 0.2166667f;
        Text full = texts[0];  // the baseline comes from the font at its role size
        full.size = FONT_BOWLBUTTONSIZE;
        for (const Text& t : texts) {
            EXPECT_EQ(t.font, FONT_BOWLBUTTON);
            // No channel can exceed 255, so the sum reaches 1020 only for opaque white.
            EXPECT_EQ(t.r + t.g + t.b + t.a, 4 * 255);
            EXPECT_FLOAT_EQ(t.shadowX, 0.003f);
            EXPECT_FLOAT_EQ(t.shadowY, 0.005f);
            // The 0.0260417 is half the tab's height of 0.0520833, so the text sits around the
            // tab's middle. Both texts must share this baseline, even when the ball's text was
            // shrunk to fit; that is why the offset is taken from the full size and not from each
            // text's own.
            EXPECT_NEAR(Baseline(t), tabs + 0.0260417f + Offset(full) / 2.3f, kEps);
        }
        EXPECT_EQ(texts[0].size, FONT_BOWLBUTTONSIZE);
        EXPECT_EQ(texts[0].text, u"Ann");
        // The name ends where the left tab ends and the ball text begins where the right tab
        // begins, so each one lies against the inner side of its tab.
        EXPECT_NEAR(RightX(texts[0]), 0.28125f, kEps);
        EXPECT_NEAR(texts[1].x, 0.71875f, kEps);
        std::u16string expected = c.text;
        // A human bowler's ball text starts with a button picture: the character 8, then the
        // button's index in the picture font, then a space. A computer bowler gets the plain
        // weight and name.
        if (c.ai == 0) {
            expected = std::u16string(u"\x08") + static_cast<char16_t>(InputGetButtonFontIndex(IM_CHANGEBALL, 0)) +
                       u" " + c.text;
        }
        EXPECT_EQ(texts[1].text, expected) << Narrow(texts[1].text);
        EXPECT_EQ(font_face[FONT_GCFONT].size, c.ai == 0 ? 24 : font_face[FONT_GCFONT].size);
        EXPECT_FLOAT_EQ(font_face[FONT_BOWLBUTTON].shadowX, 0.0f);  // the reset is applied at once too
    }
}

TEST_F(ScoreDraw, EveryBallFitsTheBallTab)
{
    // The bowler is the human from SetUp, so each text carries the button picture too, which makes
    // it the widest form of that ball's text.
    for (BallEnum ball = 0; ball < 14; ball++) {
        SCOPED_TRACE(ball);
        Clear();
        b->ball = ball;
        ScoreDrawAimBarTop(b, 1.0f);
        const std::vector<Text> texts = Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_NEAR(texts[1].x, 0.71875f, kEps);
        font_face[FONT_GCFONT].size = 18;  // the button picture's size while the text was drawn
        // The text has to end at least 0.0078125, or 5 pixels, before the right screen edge. Text
        // that is too wide is made smaller, and the next two checks bound its size between 10 and
        // the role's size.
        EXPECT_LE(RightX(texts[1]), 1.0f - 0.0078125f + kEps);
        // Drawing leaves the picture font at 24 for a human, as the ball tab test expects, so the
        // value is put back before the next ball.
        font_face[FONT_GCFONT].size = 24;
        EXPECT_LE(texts[1].size, FONT_BOWLBUTTONSIZE);
        EXPECT_GE(texts[1].size, 10);
    }
    // A short one keeps the size.
    Clear();
    b->ball = 0;
    // A computer bowler has no button picture, so this text is short enough to stay at full size.
    b->aiType = 3;
    ScoreDrawAimBarTop(b, 1.0f);
    EXPECT_EQ(Texts()[1].size, FONT_BOWLBUTTONSIZE);
}

TEST_F(ScoreDraw, BarOfEachGameMode)
{
    std::vector<std::string> log;
    // The sink is a lambda without captures and cannot reach the local log directly, so it goes
    // through this static pointer. The pointer is assigned in a separate statement because a
    // static's initializer runs once, while the log is a new object on each run.
    static std::vector<std::string>* sLog;
    sLog = &log;
    DebugSetSink([](const char* line) { sLog->push_back(line); });
    struct Case {
        int mode;
        std::u16string marker;  // a text only that bar draws; empty: nothing drawn
    };
    const Case cases[] = {
        {GM_OPENPLAY, u"-"},    {GM_TOURNEY, u"-"},
        {GM_SKINS, u"$0"},      {GM_CHALLENGE, u"Challenge:  1"},
        {GM_GOLF, u"Hole:  1"}, {GM_PRACTICE, u"Overall:  0 of 0 (0%)"},
        {GM_DEMO, u""},         {GM_MAINMENU, u""},
    };
    b->frameCounts[0].first = 0;  // something for the skins square to draw
    // A first mark of 0 is drawn as a dash, which is the marker looked for in the open play and
    // tourney bars.
    b->scoreFrames[0].first = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Clear();
        log.clear();
        GameMode = c.mode;
        ScoreDrawBar(b, 1.0f);
        if (c.marker.empty()) {
            EXPECT_TRUE(Quads().empty());
            EXPECT_TRUE(Texts().empty());
        } else {
            EXPECT_FALSE(TextsOf(c.marker).empty()) << Narrow(c.marker);
        }
        // Demo and main menu both draw nothing, but the main menu also writes a line to the debug
        // output. The other modes must leave the log empty.
        if (c.mode == GM_MAINMENU) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0], "ScoreDrawBar():  Unknown GameMode 4\n");
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    // The sink has to go before the log leaves scope, or a later debug line would be written
    // through a dangling pointer.
    DebugSetSink(nullptr);
}

TEST_F(ScoreDraw, ChallengeBarTexts)
{
    // Challenge and attempt are stored from zero and shown from one, so 4 reads as 5 and 1 as 2.
    // The points are shown as stored.
    b->challengeCurrent = 4;
    b->challengeShots = 1;
    b->challengePoints = 1250;
    ScoreDrawChallengeBar(b, 1.0f);
    const float y0 = 0.8458333f;
    const auto left = TextsOf(u"Challenge:  5"), middle = TextsOf(u"Attempt:  2"), right = TextsOf(u"Score:  1250");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(middle.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    // The outer texts keep equal margins: 0.09375 is 60 pixels from the left edge and 0.90625 is
    // 60 pixels from the right one.
    EXPECT_NEAR(left[0].x, 0.09375f, kEps);
    EXPECT_NEAR(CentreX(middle[0]), 0.5f, kEps);
    EXPECT_NEAR(RightX(right[0]), 0.90625f, kEps);
    for (const Text& t : {left[0], middle[0], right[0]}) {
        EXPECT_EQ(t.font, FONT_SCOREBAR);
        EXPECT_EQ(t.size, FONT_SCOREBARSIZE);
        EXPECT_FLOAT_EQ(t.shadowX, 0.003f);
        EXPECT_NEAR(Baseline(t), y0 + 0.0260417f + Offset(t) / 2.3f, kEps);
    }
}

TEST_F(ScoreDraw, GolfBarScoreAgainstParAndTheQuarterPoints)
{
    struct Case {
        int score;
        std::u16string text;
    };
    // On the bar the sign stands apart from the number, as in "- 3" and "+ 2", and zero has no
    // sign. The golf sheet tested further down writes "-1" and "+2" without the space.
    const Case cases[] = {{-3, u"Score:  - 3"}, {0, u"Score:  0"}, {2, u"Score:  + 2"}};
    // The hole is stored from zero, so 6 is shown as hole 7.
    b->golfHole = 6;
    b->golfPar = 3;
    b->golfShots = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Clear();
        b->golfScore = c.score;
        ScoreDrawGolfBar(b, 1.0f);
        const auto hole = TextsOf(u"Hole:  7"), score = TextsOf(c.text);
        const auto par = TextsOf(u"Par:  3"), shots = TextsOf(u"Shots:  2");
        ASSERT_EQ(hole.size(), 1u);
        ASSERT_EQ(score.size(), 1u) << Narrow(c.text);
        ASSERT_EQ(par.size(), 1u);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(hole[0].x, 0.09375f, kEps);
        EXPECT_NEAR(RightX(score[0]), 0.90625f, kEps);
        // The two inner texts depend on the room left by the outer ones and move with the width of
        // the score. If the hole text ended at 0.2 and the score began at 0.8, they would be
        // centred at 0.35 and 0.65.
        const float l = RightX(hole[0]), r = score[0].x;
        EXPECT_NEAR(CentreX(par[0]), l + (r - l) / 4.0f, kEps);
        EXPECT_NEAR(CentreX(shots[0]), l + 3.0f * (r - l) / 4.0f, kEps);
    }
}

TEST_F(ScoreDraw, PracticeBarCountsAndTruncatedPercentages)
{
    struct Case {
        const char* name;
        int strikes, spares, strikeTries, spareTries, clears, rackTries;
        std::u16string overall, rack;
    };
    // Overall adds strikes and spares over the tries of both kinds: 1 + 1 of 2 + 1 is 2 of 3, and
    // 66.67 percent is cut to 66, not rounded to 67. The rack figures use their own pair of
    // counters. With no tries the percentage reads 0 and nothing is divided by zero.
    const Case cases[] = {
        {"no attempts", 0, 0, 0, 0, 0, 0, u"Overall:  0 of 0 (0%)", u"Current Rack:  0 of 0 (0%)"},
        {"two of three", 1, 1, 2, 1, 2, 3, u"Overall:  2 of 3 (66%)", u"Current Rack:  2 of 3 (66%)"},
        {"all made", 4, 0, 4, 0, 1, 1, u"Overall:  4 of 4 (100%)", u"Current Rack:  1 of 1 (100%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        b->practiceStrikes = c.strikes;
        b->practiceSpares = c.spares;
        b->practiceStrikeTries = c.strikeTries;
        b->practiceSpareTries = c.spareTries;
        b->practiceRackClears = c.clears;
        b->practiceRackTries = c.rackTries;
        ScoreDrawPracticeBar(b, 1.0f);
        const auto overall = TextsOf(c.overall), rack = TextsOf(c.rack);
        ASSERT_EQ(overall.size(), 1u);
        ASSERT_EQ(rack.size(), 1u);
        EXPECT_NEAR(overall[0].x, 0.09375f, kEps);
        EXPECT_NEAR(RightX(rack[0]), 0.90625f, kEps);
    }
}

// --- the ten squares -----------------------------------------------------------------------------

TEST_F(ScoreDraw, TenSquaresSpanExactlyTheWidth)
{
    const float x = 0.11f, y = 0.4f, width = 0.78f, h = 0.065f;
    // The red value 232 serves as a tag by which the squares are picked out of the recorded quads.
    RGBAStruct fill = {232, 232, 232, 255};
    ScoreDrawStandardGame(b, FONT_SCOREBARNUMBER, x, y, width, h, &fill);
    std::vector<Quad> squares;
    for (const Quad& q : Quads())
        if (q.corner[0].red == 232)
            squares.push_back(q);
    ASSERT_EQ(squares.size(), 10u);
    // The width of a square that looks square on a 4:3 screen: 0.065 x 480 / 640 = 0.04875. Nine
    // such squares and a tenth of one and a half widths take 10.5 units, and nine equal gaps share
    // the remaining 0.268125.
    const float u = h * 480.0f / 640.0f;
    const float gap = (width - 10.5f * u) / 9.0f;
    for (int k = 0; k < 10; k++) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(squares[k].Left(), x + static_cast<float>(k) * (u + gap), kEps);
        EXPECT_NEAR(squares[k].Right() - squares[k].Left(), k == 9 ? 1.5f * u : u, kEps);
        EXPECT_NEAR(squares[k].Top(), y, kEps);
        EXPECT_NEAR(squares[k].Bottom(), y + h, kEps);
    }
    // A direct check that the row closes: the tenth square starts at 0.816875, is 0.073125 wide
    // and ends at 0.89, which is 0.11 + 0.78.
    EXPECT_NEAR(squares[9].Right(), x + width, kEps);
    EXPECT_TRUE(Texts().empty());  // a fresh board shows no marks and no totals

    // A clear fill draws no square, only the outlines.
    Clear();
    RGBAStruct clear = {255, 255, 255, 0};
    ScoreDrawStandardGame(b, FONT_SCOREBARNUMBER, x, y, width, h, &clear);
    EXPECT_TRUE(Quads().empty());
    EXPECT_FALSE(Lines().empty());
}

TEST_F(ScoreDraw, MarkBoxLinesOfTheSquareTypes)
{
    // A normal square is 0.75 x h wide and holds two mark boxes, so one box is 0.375 x h, here
    // 0.03.
    const float x = 0.2f, y = 0.3f, h = 0.08f, box = h * 0.375f;
    // Counts the separators at one x that run over the upper half of the square. Taking the
    // smaller and larger y accepts a line drawn in either direction, and returning a count lets
    // the checks notice a line drawn twice.
    auto vertical = [&](float at) {
        int n = 0;
        for (const Line& l : Lines())
            if (std::fabs(l.x0 - at) < kEps && std::fabs(l.x1 - at) < kEps &&
                std::fabs(std::min(l.y0, l.y1) - y) < kEps && std::fabs(std::max(l.y0, l.y1) - (y + h / 2)) < kEps)
                n++;
        return n;
    };
    // Looks for the rule under the marks by its left end, since that is where the types differ.
    auto horizontalFrom = [&](float from) {
        for (const Line& l : Lines())
            if (std::fabs(l.y0 - (y + h / 2)) < kEps && std::fabs(l.y1 - (y + h / 2)) < kEps &&
                std::fabs(std::min(l.x0, l.x1) - from) < kEps)
                return true;
        return false;
    };
    // Type 0 leaves the first box open below, so its rule starts one box in. Type 1 is the tenth
    // frame, with a second separator for its third box, and type 2 closes both boxes with a rule
    // from the left edge.
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 0, x, y, h, 0, nullptr);
    EXPECT_EQ(vertical(x + box), 1);
    EXPECT_TRUE(horizontalFrom(x + box));
    Clear();
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 9, x, y, h, 1, nullptr);
    EXPECT_EQ(vertical(x + box), 1);
    EXPECT_EQ(vertical(x + 2 * box), 1);
    EXPECT_TRUE(horizontalFrom(x + box));
    Clear();
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 3, x, y, h, 2, nullptr);
    EXPECT_EQ(vertical(x + box), 1);
    EXPECT_TRUE(horizontalFrom(x));
    // The sudden-death cell has one mark box.
    Clear();
    // Cell 11 becomes the single-box cell once a sudden-death round is set; the separator
    // disappears while the rule under the mark stays.
    b->suddenDeathRound = 1;
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 11, x, y, h, 2, nullptr);
    EXPECT_EQ(vertical(x + box), 0);
    EXPECT_TRUE(horizontalFrom(x));
}

TEST_F(ScoreDraw, MarksTotalsAndSplitRings)
{
    struct Ball {
        int down;   // pins knocked over (when leave is 0)
        int leave;  // or the pins left standing on a full rack
    };
    struct Case {
        const char* name;
        std::vector<Ball> balls;
        int cell;
        std::u16string marks[3];  // per box; empty: nothing
        std::u16string total;
        // For example 1 is a ring over the first box, 2 over the second and 4 over the third.
        int rings;  // bit i: a ring over box i
    };
    // Eighteen balls without a pin fill nine frames at a total of 0, so a tenth-frame total shows
    // the pins of that frame alone.
    std::vector<Ball> eighteenZeros(18, Ball{0, 0});
    auto tenth = [&](std::vector<Ball> last) {
        std::vector<Ball> balls = eighteenZeros;
        balls.insert(balls.end(), last.begin(), last.end());
        return balls;
    };
    // The expected rings rest on these three leaves, so their split status is confirmed first.
    // Leaving 7-9-10 or 4-7-8 both knock down seven pins, yet only the first is a split and earns
    // a ring.
    const int sevenTen = PinSet({7, 10}), sevenNineTen = PinSet({7, 9, 10}), leftCorner = PinSet({4, 7, 8});
    ASSERT_TRUE(IsSplit(sevenTen));
    ASSERT_TRUE(IsSplit(sevenNineTen));
    ASSERT_FALSE(IsSplit(leftCorner));
    // A total stays blank until its bonus balls are in: the strike in frame 3 shows nothing after
    // the 3 and 10 + 3 + 4 = 17 after the 4. A ring stays with the ball that left the split, so
    // the tenth frame X, 7-10, spare has it over box 1 and totals 10 + 8 + 2 = 20.
    const Case cases[] = {
        {"open 7-2", {{0, leftCorner}, {2, 0}}, 0, {u"7", u"2", u""}, u"9", 0},
        {"7-0", {{0, leftCorner}, {0, 0}}, 0, {u"7", u"-", u""}, u"7", 0},
        {"0 then spare", {{0, 0}, {10, 0}}, 0, {u"-", u"/", u""}, u"", 0},
        {"strike in frame 3 waits for its bonus",
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 0}, {3, 0}},
         2,
         {u"", u"X", u""},
         u"",
         0},
        {"strike in frame 3 with its bonus",
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 0}, {3, 0}, {4, 0}},
         2,
         {u"", u"X", u""},
         u"17",
         0},
        {"first ball 7-10", {{0, sevenTen}}, 0, {u"8", u"", u""}, u"", 1},
        {"first ball 7-10, then one", {{0, sevenTen}, {1, 0}}, 0, {u"8", u"1", u""}, u"9", 1},
        {"tenth X X 7 split", tenth({{10, 0}, {10, 0}, {0, sevenNineTen}}), 9, {u"X", u"X", u"7"}, u"27", 4},
        {"tenth X then 7-10 split, spare", tenth({{10, 0}, {0, sevenTen}, {2, 0}}), 9, {u"X", u"8", u"/"}, u"20", 2},
        {"tenth 7-10 split, one, no third ball", tenth({{0, sevenTen}, {1, 0}}), 9, {u"8", u"1", u""}, u"9", 1},
        {"tenth spare then a split", tenth({{9, 0}, {1, 0}, {0, sevenTen}}), 9, {u"9", u"/", u"8"}, u"18", 4},
    };
    const float x = 0.2f, y = 0.3f, h = 0.08f, box = h * 0.375f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins a new board, so the balls of one case do not add to the next.
        StartGame(b, 0);
        for (const Ball& ball : c.balls) {
            if (ball.leave)
                RollLeaving(b, ball.leave);
            else
                RollDown(b, ball.down);
            // Each ball is scored before the next one is rolled, because the next ball has to be
            // bowled in the state that scoring leaves.
            ScoreBall(b);
        }
        Clear();
        const int type = c.cell == 9 ? 1 : 0;
        ScoreDrawStandardSquare(FONT_ARIALBD, b, c.cell, x, y, h, type, nullptr);
        const std::vector<Text> texts = Texts();
        std::u16string marks[3], total;
        for (const Text& t : texts) {
            const float cx = CentreX(t);
            // Marks and total are told apart by their baseline: marks lie in the upper half of the
            // square, the total in the lower.
            if (Baseline(t) < y + h / 2) {
                // Cutting off the fraction is right here because a centred mark lies in the middle
                // of its box: 1.5 boxes from the left gives box 1. The assertion that follows
                // keeps the index within the three marks.
                const int i = static_cast<int>((cx - x) / box);
                ASSERT_TRUE(i >= 0 && i < 3) << Narrow(t.text);
                EXPECT_NEAR(cx, x + (static_cast<float>(i) + 0.5f) * box, kEps) << Narrow(t.text);
                EXPECT_NEAR(Baseline(t), y + h / 4 + Offset(t) / 2, kEps);
                marks[i] += t.text;
            } else {
                // The total is centred below the boxes, one box width in for two boxes and one and
                // a half for three.
                EXPECT_NEAR(cx, x + (type == 1 ? 1.5f : 1.0f) * box, kEps);
                EXPECT_NEAR(Baseline(t), y + 3 * h / 4 + Offset(t) / 2, kEps);
                total += t.text;
            }
        }
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(marks[i], c.marks[i]) << "box " << i << ": " << Narrow(marks[i]);
        EXPECT_EQ(total, c.total) << Narrow(total);
        int rings = 0;
        for (const Quad& q : Quads()) {
            if (q.raster != RwTextureGetRaster(ring))
                continue;
            // A ring's left edge falls on a box boundary, where rounding errors could give 0.9999,
            // so half a box is added before the fraction is cut.
            const int i = static_cast<int>((q.Left() - x) / box + 0.5f);
            rings |= 1 << i;
            EXPECT_NEAR(q.Left(), x + static_cast<float>(i) * box, kEps);
            EXPECT_NEAR(q.Right() - q.Left(), box, kEps);
            EXPECT_NEAR(q.Top(), y, kEps);
            EXPECT_NEAR(q.Bottom(), y + h / 2, kEps);
            EXPECT_EQ(q.corner[0].red, 192);
            EXPECT_EQ(q.corner[0].green, 0);
            EXPECT_EQ(q.corner[0].alpha, 255);
        }
        EXPECT_EQ(rings, c.rings);
    }
}

TEST_F(ScoreDraw, MissingRingNullBowlerAndMarksOutsideTheRange)
{
    RollLeaving(b, PinSet({7, 10}));
    ScoreBall(b);
    // Only the global is cleared. The fixture still holds the texture and frees it in TearDown.
    ScoreRing = nullptr;
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 0, 0.2f, 0.3f, 0.08f, 0, nullptr);
    EXPECT_TRUE(Quads().empty());  // no ring, and no untextured stand-in for it
    EXPECT_EQ(TextsOf(u"8").size(), 1u);

    Clear();
    // The marks drawn elsewhere in these tests run from 0, a dash, to 12, a strike. These values
    // lie outside that range and must give no text. The squares are drawn over each other without
    // a Clear, so the one check after the loop covers the four of them.
    for (s16 mark : {s16(13), s16(-1), s16(300), s16(302)}) {
        b->scoreFrames[1].first = mark;
        b->scoreFrames[1].second = mark;
        ScoreDrawStandardSquare(FONT_ARIALBD, b, 1, 0.2f, 0.3f, 0.08f, 0, nullptr);
    }
    EXPECT_TRUE(Texts().empty());

    // Cells outside the board, an unknown type and no bowler draw nothing.
    Clear();
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 13, 0.2f, 0.3f, 0.08f, 0, nullptr);
    ScoreDrawStandardSquare(FONT_ARIALBD, b, -1, 0.2f, 0.3f, 0.08f, 0, nullptr);
    ScoreDrawStandardSquare(FONT_ARIALBD, b, 0, 0.2f, 0.3f, 0.08f, 3, nullptr);
    ScoreDrawSmallSquare(FONT_ARIALBD, b, 18, 0.2f, 0.3f, 0.08f, nullptr);
    // Both ends of the slide are tried, since a missing bowler has to be harmless with the bar
    // hidden as well as shown.
    for (float slide : {0.0f, 1.0f}) {
        ScoreDrawBar(nullptr, slide);
        ScoreDrawAimBarTop(nullptr, slide);
    }
    ScoreDrawStandardSquare(FONT_ARIALBD, nullptr, 0, 0.2f, 0.3f, 0.08f, 0, nullptr);
    ScoreDrawStandardGame(nullptr, FONT_ARIALBD, 0.1f, 0.1f, 0.8f, 0.06f, nullptr);
    ScoreDrawGolfGame(nullptr, FONT_ARIALBD, 0.1f, 0.1f, 0.8f, 0.06f, nullptr);
    ScoreDrawSkinsGame(nullptr, FONT_ARIALBD, 0.1f, 0.1f, 0.8f, 0.06f, nullptr);
    ScoreDrawSmallSquare(FONT_ARIALBD, nullptr, 0, 0.2f, 0.3f, 0.08f, nullptr);
    EXPECT_TRUE(Quads().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ScoreDraw, CardBackdrop)
{
    for (int blankCard : {0, 1}) {
        Clear();
        ScoreDrawCard(blankCard);
        const std::vector<Quad> quads = Quads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].raster, RwTextureGetRaster(blankCard ? blank : card));
        // The card is 0.75 of the width and the full height, which is 480 by 480 pixels on this
        // screen.
        EXPECT_NEAR(quads[0].Left(), 0.125f, kEps);
        EXPECT_NEAR(quads[0].Right(), 0.875f, kEps);
        EXPECT_NEAR(quads[0].Top(), 0.0f, kEps);
        EXPECT_NEAR(quads[0].Bottom(), 1.0f, kEps);
    }
    Clear();
    ScoreCard = BlankScoreCard = nullptr;
    ScoreDrawCard(0);
    ScoreDrawCard(1);
    EXPECT_TRUE(Quads().empty());
}

// --- golf and skins ------------------------------------------------------------------------------

TEST_F(ScoreDraw, GolfRoundTwoRowsOfNineAndThePassedHoles)
{
    // With h 0.065 a hole is 0.04875 wide. Eight gaps share what nine holes and another half width
    // leave: (0.65 - 0.463125) / 8 = 0.0233594. The row therefore stops half a hole short of the
    // full width, which is checked after the loop.
    const float x = 0.175f, y = 0.3f, width = 0.65f, h = 0.065f;
    b->golfHole = 3;  // holes 0..2 played
    b->golfHoleScores[0] = -1;
    b->golfHoleScores[1] = 0;
    b->golfHoleScores[2] = 2;
    b->golfHoleScores[3] = 5;  // not passed yet: not shown
    RGBAStruct fill = {10, 20, 30, 255};
    ScoreDrawGolfGame(b, FONT_ARIALBD, x, y, width, h, &fill);
    std::vector<Quad> holes;
    for (const Quad& q : Quads())
        holes.push_back(q);
    ASSERT_EQ(holes.size(), 18u);
    const float u = h * 0.75f;
    const float gap = (width - 9.5f * u) / 8.0f;
    for (int hole = 0; hole < 18; hole++) {
        SCOPED_TRACE(hole);
        EXPECT_NEAR(holes[hole].Left(), x + static_cast<float>(hole % 9) * (u + gap), kEps);
        EXPECT_NEAR(holes[hole].Right() - holes[hole].Left(), u, kEps);
        // The second row starts 0.01 below the first, and each row is half of h high.
        EXPECT_NEAR(holes[hole].Top(), hole < 9 ? y : y + h / 2 + 0.01f, kEps);
        EXPECT_NEAR(holes[hole].Bottom() - holes[hole].Top(), h / 2, kEps);
    }
    EXPECT_NEAR(holes[8].Right(), x + width - u / 2, kEps);
    const std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    const std::u16string expected[3] = {u"-1", u"0", u"+2"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(texts[i].text, expected[i]);
        EXPECT_NEAR(CentreX(texts[i]), holes[i].Left() + u / 2, kEps);
    }
}

TEST_F(ScoreDraw, SkinsSquaresShowTheCountsAndTheMoney)
{
    const float x = 0.11f, y = 0.4f, width = 0.78f, h = 0.065f;
    // The fields hold the two marks and the total of a square. The three rows cover a complete
    // square, one without a total and one with a first mark only, where SCORE_EMPTY stands for
    // nothing to draw.
    const FrameCounts counts[3] = {{12, 12, 2}, {12, 0, SCORE_EMPTY}, {0, SCORE_EMPTY, SCORE_EMPTY}};
    for (int k = 0; k < 3; k++)
        b->frameCounts[k] = counts[k];
    b->skinsMoney = 5000;
    Font_SetSize(FONT_ARIALBD, 16);
    RGBAStruct fill = {255, 255, 255, 255};
    ScoreDrawSkinsGame(b, FONT_ARIALBD, x, y, width, h, &fill);

    // The counts became the marks and the total of the board.
    EXPECT_EQ(b->scoreFrames[0].first, 12);
    EXPECT_EQ(b->scoreFrames[0].second, 12);
    EXPECT_EQ(b->scoreFrames[0].total, 2);
    EXPECT_EQ(b->scoreFrames[2].first, 0);

    const float u = h * 0.75f, box = u / 2;
    // Room is kept for the widest prize with a leading space, not for the $5000 actually shown, so
    // the squares stay in place as the money grows. It is measured at the size set before drawing;
    // another size would give other gaps.
    const float reserve = Font_GetWidthFloat(u" $100000", FONT_ARIALBD);
    // There are twelve gaps and not eleven, because the last one separates the final square from
    // the money.
    const float gap = (width - (12 * u + reserve)) / 12;
    std::vector<Quad> squares;
    for (const Quad& q : Quads())
        squares.push_back(q);
    ASSERT_EQ(squares.size(), 12u);
    for (int k = 0; k < 12; k++)
        EXPECT_NEAR(squares[k].Left(), x + static_cast<float>(k) * (u + gap), kEps) << k;

    struct Expect {
        std::u16string text;
        float centre;
        bool top;
    };
    const float s1 = x + (u + gap), s2 = x + 2 * (u + gap);
    const Expect expected[] = {
        {u"X", x + box / 2, true},  {u"X", x + 1.5f * box, true},  {u"2", x + box, false},
        {u"X", s1 + box / 2, true}, {u"-", s1 + 1.5f * box, true}, {u"-", s2 + box / 2, true},
    };
    std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 7u);
    // The texts are compared in drawing order: six marks and totals from left to right, then the
    // money as the seventh.
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_NEAR(CentreX(texts[i]), expected[i].centre, kEps);
        EXPECT_EQ(Baseline(texts[i]) < y + h / 2, expected[i].top);
    }
    const Text& money = texts[6];
    EXPECT_EQ(money.text, u"$5000");
    EXPECT_NEAR(RightX(money), x + width, kEps);
    // The money is centred on the whole row, unlike the marks and totals, which use the quarter
    // heights.
    EXPECT_NEAR(Baseline(money), y + h / 2 + Offset(money) / 2, kEps);
    EXPECT_EQ(money.r + money.g + money.b + money.a, 4 * 255);

    // With a clear fill the money keeps the font's colour.
    Clear();
    // An unusual colour, so that a leftover white from the first drawing, which had an opaque
    // fill, could not pass for it.
    Font_SetRGBA(FONT_ARIALBD, 1, 2, 3, 255);
    RGBAStruct clear = {255, 255, 255, 0};
    ScoreDrawSkinsGame(b, FONT_ARIALBD, x, y, width, h, &clear);
    const auto plain = TextsOf(u"$5000");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].r, 1);
    EXPECT_EQ(plain[0].b, 3);
}

TEST_F(ScoreDraw, SkinsSquaresNeverOverlapWhenTheMoneyFontIsWide)
{
    const float x = 0.175f, width = 0.65f, h = 0.06f, u = h * 0.75f;
    Font_SetSize(FONT_ARIALBD, 40);  // " $100000" wider than the room beside twelve squares
    // Confirms that the case really is the tight one. Twelve squares take 0.54 of 0.65, so only
    // 0.11 is left; the formula of the previous test would give a negative gap, and the squares
    // must touch instead.
    ASSERT_GT(Font_GetWidthFloat(u" $100000", FONT_ARIALBD), width - 12 * u);
    b->skinsMoney = 100000;
    ScoreDrawSkinsGame(b, FONT_ARIALBD, x, 0.4f, width, h, nullptr);
    std::vector<float> lefts;
    // No fill is passed, so there are no quads and the squares are found by their outlines.
    for (const Line& l : Lines())  // the top edge of each square's outline
        if (std::fabs(l.y0 - 0.4f) < kEps && std::fabs(l.y1 - 0.4f) < kEps && l.x1 > l.x0)
            lefts.push_back(l.x0);
    ASSERT_EQ(lefts.size(), 12u);
    for (int k = 0; k < 12; k++)
        EXPECT_NEAR(lefts[k], x + static_cast<float>(k) * u, kEps) << k;
    const auto money = TextsOf(u"$100000");
    ASSERT_EQ(money.size(), 1u);
    // The money keeps its right edge at the end of the row even when it needs more room than is
    // left beside the squares.
    EXPECT_NEAR(RightX(money[0]), x + width, kEps);
}

TEST_F(ScoreDraw, SkinsSuddenDeathCell)
{
    const float x = 0.2f, y = 0.3f, h = 0.08f, box = h * 0.375f;
    struct Case {
        const char* name;
        int round, inContention;
        s16 first;
        std::u16string mark;
        float centre;
        std::u16string bottom;
    };
    // In a sudden-death round the mark is centred in the undivided cell, at x + box. In round 0
    // the same cell is an ordinary square, with the first mark at half a box. "Out" appears below
    // when the bowler is no longer in contention.
    const Case cases[] = {
        {"strike, centred", 1, 1, 12, u"X", x + box, u""},
        {"miss, centred", 2, 1, 0, u"-", x + box, u""},
        {"eliminated", 2, 0, 0, u"-", x + box, u"Out"},
        {"before sudden death", 0, 1, 12, u"X", x + box / 2, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        b->suddenDeathRound = c.round;
        b->suddenDeath = c.inContention;
        // The second mark is a strike in each case, so it would show up as an extra X if a
        // sudden-death cell drew it.
        b->scoreFrames[11] = ScoreFrame{c.first, 12, SCORE_EMPTY, SCORE_EMPTY, {0, 0, 0}};
        ScoreDrawStandardSquare(FONT_ARIALBD, b, 11, x, y, h, 2, nullptr);
        std::u16string top, bottom;
        for (const Text& t : Texts()) {
            if (Baseline(t) < y + h / 2) {
                if (top.empty()) {
                    EXPECT_NEAR(CentreX(t), c.centre, kEps);
                }
                top += t.text;
            } else {
                bottom += t.text;
            }
        }
        // In sudden death only the first mark shows.
        EXPECT_EQ(top, c.round ? c.mark : c.mark + u"X");
        EXPECT_EQ(bottom, c.bottom);
    }
}

}  // namespace
