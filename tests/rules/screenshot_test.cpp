// Headless GL pictures of the score bar over a test scene, the score sheets' building blocks on
// the card and the statistics page, with the fonts of the generated disc. The pictures land in
// screenshots/score/ of the build folder; the checks make sure the bar, the squares and the
// rings really show where they are drawn.
#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/scene.h"
#include "menu/pausemenu.h"
#include "rules/scorebar.h"
#include "rules/statistics.h"
#include "rules_fixture.h"
#include "support/fontload.h"
#include "pc/pcconfig.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "text/font.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// A texture of the given size painted pixel by pixel (RGBA).
template <typename Paint> RwTexture* PaintedTexture(int size, Paint paint)
{
    // The image is a work buffer: it is painted, copied into the raster and then destroyed. The
    // caller owns the texture that comes back and has to destroy it.
    RwImage* image = RwImageCreate(size, size, 32);
    RwImageAllocatePixels(image);
    for (int y = 0; y < size; y++) {
        // Rows are reached through the stride, because an image may hold more bytes per row than
        // its visible pixels need.
        RwUInt8* row = RwImageGetPixels(image) + y * RwImageGetStride(image);
        for (int x = 0; x < size; x++)
            paint(x, y, row + 4 * x);
    }
    RwRaster* raster = RwRasterCreate(size, size, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwRasterSetFromImage(raster, image);
    RwImageDestroy(image);
    return RwTextureCreate(raster);
}

// Each test follows the same path: Begin opens a frame, the test draws, Capture closes it and
// reads the saved picture back, and Pixel looks at single points. Bowler and SheetRow prepare the
// games and the text around them.
struct ScorePictures : ::testing::Test {
    RwCamera* cam = nullptr;
    // The last picture read back. The fixture owns it and frees it at the next Capture or in
    // TearDown.
    RwImage* shot = nullptr;
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "score";

    void SetUp() override
    {
        // The host video has to be up before the GL backend starts, and TearDown shuts it down
        // after the engine.
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        // The read callback and the current dictionary are put in place before the fonts are
        // loaded from the disc.
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        cam = CameraCreate(640, 480, 1);
        ASSERT_NE(cam, nullptr);
        TestMountDisc();
        ASSERT_TRUE(TestLoadFonts());
        TestUnmountDisc();  // host files again, for the screenshots
        Font_SetLanguage(LANGUAGE_ENGLISH);
        PauseMenuSetInGameStyle(0);

        // Stand-ins for the stage's cards and the shared ring: a cream card with a red border and
        // a thin white ring (the drawing tints it).
        BlankScoreCard = PaintedTexture(128, [](int x, int y, RwUInt8* p) {
            // The border is four pixels on each side: 0 to 3 and 124 to 127 of 128.
            const bool border = x < 4 || y < 4 || x > 123 || y > 123;
            p[0] = border ? 140 : 244;
            p[1] = border ? 32 : 236;
            p[2] = border ? 32 : 214;
            p[3] = 255;
        });
        // Both cards share one texture, so TearDown destroys it once, through BlankScoreCard.
        ScoreCard = BlankScoreCard;
        ScoreRing = PaintedTexture(64, [](int x, int y, RwUInt8* p) {
            // The centre of 64 pixels lies between pixels 31 and 32, hence 31.5. Only the alpha
            // shapes the ring; its white colour lets the red tint come through unchanged.
            const float r = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
            p[0] = p[1] = p[2] = 255;
            p[3] = r > 24.0f && r < 30.0f ? 255 : 0;
        });
        std::filesystem::create_directories(dir);
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        ASSERT_TRUE(FullRackReadsBack());
    }
    void TearDown() override
    {
        // The screenshot requests are part of a global configuration and would outlive the test.
        PCGetConfig().screenshots.clear();
        // There is no picture if the test ended before its first Capture.
        if (shot)
            RwImageDestroy(shot);
        RwTextureDestroy(BlankScoreCard);
        RwTextureDestroy(ScoreRing);
        ScoreCard = BlankScoreCard = ScoreRing = nullptr;
        PauseMenuStyle = MenuStyle[1];
        Font_UnloadAll();
        CameraDestroy(cam);
        StopEngine();
        VIHostShutdown();
    }

    // A stand-in scene: a dusk sky over a wooden lane with pins.
    void DrawScene()
    {
        RGBAStruct sky1 = {40, 60, 120, 255}, sky2 = {200, 120, 80, 255};
        RGBAStruct wood1 = {170, 120, 60, 255}, wood2 = {110, 70, 30, 255};
        // The corners are given as upper left, upper right, lower left and lower right. The lane
        // uses this to widen from 0.42-0.58 at the horizon to 0.1-0.9 at the bottom.
        RenderQuad(nullptr, 0, 0, 1, 0, 0, 0.55f, 1, 0.55f, &sky1, &sky2, 0);
        RenderQuad(nullptr, 0.42f, 0.55f, 0.58f, 0.55f, 0.1f, 1, 0.9f, 1, &wood1, &wood2, 0);
        RGBAStruct pin = {245, 245, 245, 255};
        for (int i = 0; i < 4; i++) {
            const float x = 0.455f + 0.027f * static_cast<float>(i);
            RenderQuad(nullptr, x, 0.50f, x + 0.012f, 0.50f, x, 0.56f, x + 0.012f, 0.56f, &pin, nullptr, 0);
        }
    }
    void Begin()
    {
        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
    }
    // Ends the frame that Begin opened, so the two are called in pairs. Buffered text has to be
    // flushed while the camera is still updating, or it would be missing from the picture.
    void Capture(const std::string& file)
    {
        Font_RenderBuffer(1);
        RwCameraEndUpdate(cam);
        const std::string path = (dir / file).string();
        // A file from an earlier run is removed first, so that a failed capture cannot be mistaken
        // for a new one.
        std::filesystem::remove(path);
        // The request names the next present by its number, so it is set directly before the call
        // that presents the frame.
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        RwCameraShowRaster(cam, nullptr, 0);
        if (shot)
            RwImageDestroy(shot);
        shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
    }
    // Picks the pixel that contains the point by cutting off the fraction: (0.5, 0.45) is column
    // 320 in row 216. Both coordinates have to stay below 1. The pointer leads into the current
    // picture and is good until the next Capture.
    const RwUInt8* Pixel(float x, float y) const
    {
        static const RwUInt8 none[4] = {0, 0, 0, 0};
        if (!shot)
            return none;
        return RwImageGetPixels(shot) + static_cast<int>(y * 480.0f) * RwImageGetStride(shot) +
               static_cast<int>(x * 640.0f) * 4;
    }

    // A bowler with a game bowled ball by ball (pins down, or a leave when negative: -1 the 7-10).
    _MYBOWLER* Bowler(int slot, const char16_t* name, AIType ai, BallEnum ball, const std::vector<int>& balls)
    {
        _MYBOWLER* b = &Bowlers[slot];
        StartGame(b, ai);
        wcscpy(b->name, name);
        b->ball = ball;
        b->pad = PADID_1;
        for (int down : balls) {
            // The negative codes stand for leaves on a full rack: -1 leaves two pins and scores 8,
            // -2 leaves 4-6-7-10 and scores 6.
            if (down == -1)
                RollLeaving(b, PinSet({7, 10}));
            else if (down == -2)
                RollLeaving(b, PinSet({4, 6, 7, 10}));
            else
                RollDown(b, down);
            ScoreBall(b);
        }
        return b;
    }
    // Rows of names and games on the card, as a mode's sheet lays them out.
    void SheetRow(_MYBOWLER* b, float y)
    {
        // Draws the name 0.03 above the row and leaves the number font ready in its own size and
        // colour, so it is called right before the game of that row is drawn.
        Font_SetSize(ScoreNameFont, ScoreNameFS);
        Font_SetRGBA(ScoreNameFont, 40, 20, 10, 255);
        Font_DrawStrFloat(b->name, ScoreNameFont, cam, 0.215f, y - 0.03f);
        Font_SetSize(ScoreNumberFont, ScoreNumberFS);
        Font_SetRGBA(ScoreNumberFont, 20, 20, 20, 255);
    }
};

}  // namespace

TEST_F(ScorePictures, OpenPlayBarSlidingIn)
{
    GameMode = GM_OPENPLAY;
    // Six finished frames, X, 7 /, 8 1, X, X and 9 -, with the 4 opening the seventh.
    _MYBOWLER* b = Bowler(0, u"Maryanne", 0, 5, {10, 7, 3, -1, 1, 10, 10, 9, 0, 4});
    for (float slide : {0.5f, 1.0f}) {
        Begin();
        DrawScene();
        ScoreDrawBar(b, slide);
        Capture(slide < 1.0f ? "bar_openplay_half.png" : "bar_openplay.png");
        // At slide 0.5 the top is 0.9541667, and the samples 0.045 lower land on row 479, the last
        // of the picture. A larger offset would read beyond it.
        const float top = 1.0625f - slide * 0.2166667f;
        // The band's dark lower edge and the tabs above it; the squares' light fill inside the band.
        const RwUInt8* band = Pixel(0.05f, top + 0.045f);
        EXPECT_LT(band[0], 150);
        const RwUInt8* square = Pixel(0.113f, top + 0.045f);
        EXPECT_GT(square[0], 200);
        if (slide == 1.0f) {
            const RwUInt8* tab = Pixel(0.02f, top - 0.0625f + 0.01f);
            // The two samples lie 0.01 on either side of the tab's upper edge. This far left the
            // lane does not reach them, so the upper one shows the black clear colour.
            const RwUInt8* sky = Pixel(0.02f, top - 0.0625f - 0.01f);
            EXPECT_NE(tab[0], sky[0]);
        }
    }
}

TEST_F(ScorePictures, ModeBarsForAComputerBowler)
{
    // The bowler's fields for the four modes are filled at once, since each bar reads its own. The
    // practice bar, for instance, gets 3 + 1 made of 4 + 3 tries, which is 57 percent.
    _MYBOWLER* b = Bowler(0, u"Pro 1", 3, 7, {});
    b->golfHole = 4;
    b->golfPar = 3;
    b->golfShots = 1;
    b->golfScore = -3;
    b->practiceStrikes = 3;
    b->practiceStrikeTries = 4;
    b->practiceSpares = 1;
    b->practiceSpareTries = 3;
    b->practiceRackClears = 1;
    b->practiceRackTries = 2;
    b->challengeCurrent = 2;
    b->challengeShots = 1;
    b->challengePoints = 450;
    const FrameCounts skins[4] = {
        {12, 0, SCORE_EMPTY}, {12, 12, 2}, {0, SCORE_EMPTY, SCORE_EMPTY}, {12, 0, SCORE_EMPTY}};
    for (int k = 0; k < 4; k++)
        b->frameCounts[k] = skins[k];
    b->skinsMoney = 12500;
    const int modes[] = {GM_GOLF, GM_PRACTICE, GM_CHALLENGE, GM_SKINS};
    const char* names[] = {"bar_golf.png", "bar_practice.png", "bar_challenge.png", "bar_skins.png"};
    for (int i = 0; i < 4; i++) {
        GameMode = modes[i];
        Begin();
        DrawScene();
        ScoreDrawBar(b, 1.0f);
        Capture(names[i]);
    }
}

TEST_F(ScorePictures, FourGamesOnTheCard)
{
    // The games cover different boards: Maryanne's is complete at 181, Bob's stops after five
    // frames, Zizi's is twelve strikes, and Duruz's eighteen zeros leave the tenth frame open for
    // the balls below.
    _MYBOWLER* games[4] = {
        Bowler(0, u"Maryanne", 0, 0, {10, 7, 3, -1, 1, 10, 10, 9, 0, 4, 6, 8, 1, 0, 10, 10, 10, 10}),
        Bowler(1, u"Bob", 0, 3, {9, 0, -2, 2, 10, 0, 10, 7, 2}),
        Bowler(2, u"Zizi", 2, 8, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}),
        Bowler(3, u"Duruz", 4, 12, std::vector<int>(18, 0)),
    };
    RollLeaving(games[3], PinSet({7, 10}));  // tenth frame: a 7-10 split, then a spare
    ScoreBall(games[3]);
    RollDown(games[3], 2);
    ScoreBall(games[3]);
    // In the fonts of the bowling alley and of the pirate ship.
    for (int level : {0, 2}) {
        PauseMenuSetInGameStyle(level);
        Begin();
        DrawScene();
        PauseTranslucentBackground();
        ScoreDrawCard(1);
        // Alpha 0 draws outlines without fill, so the card shows through the squares.
        RGBAStruct clear = {255, 255, 255, 0};
        for (int i = 0; i < 4; i++) {
            const float y = 0.2458333f + 0.1625f * static_cast<float>(i);
            SheetRow(games[i], y);
            ScoreDrawStandardGame(games[i], ScoreNumberFont, 0.175f, y, 0.65f, 0.065f, &clear);
        }
        Capture("card_four_games_level" + std::to_string(level) + ".png");
    }
    // Maryanne's split in frame 3: the ring's red over the first mark box.
    const float u = 0.065f * 0.75f, gap = (0.65f - 10.5f * u) / 9.0f;
    bool red = false;
    // A ring is hollow and thin, so its centre pixel would not show the red. The search covers
    // about 13 pixels each way across and 7 up and down, in steps smaller than a pixel, and stops
    // at the first red one. It reads the picture of the last level drawn.
    for (float dx = -0.02f; dx <= 0.02f && !red; dx += 0.001f)
        for (float dy = -0.015f; dy <= 0.015f && !red; dy += 0.001f) {
            const RwUInt8* p = Pixel(0.175f + 2.0f * (u + gap) + u / 4.0f + dx, 0.2458333f + 0.01625f + dy);
            red = p[0] > 150 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_TRUE(red);
}

TEST_F(ScorePictures, SkinsAndGolfGames)
{
    _MYBOWLER* skins = Bowler(0, u"Sungmi", 0, 12, {});
    const FrameCounts counts[12] = {
        {12, 0, SCORE_EMPTY},
        {0, SCORE_EMPTY, SCORE_EMPTY},
        {12, 12, 3},
        {12, 0, SCORE_EMPTY},
        {0, SCORE_EMPTY, SCORE_EMPTY},
        {12, 12, 1},
        {0, SCORE_EMPTY, SCORE_EMPTY},
        {12, 0, SCORE_EMPTY},
        {0, SCORE_EMPTY, SCORE_EMPTY},
        {12, 12, 2},
        {0, SCORE_EMPTY, SCORE_EMPTY},
        {12, SCORE_EMPTY, SCORE_EMPTY},
    };
    for (int k = 0; k < 12; k++)
        skins->frameCounts[k] = counts[k];
    skins->skinsMoney = 42500;
    // In contention in round 1, so the last square shows its single strike centred.
    skins->suddenDeath = 1;
    skins->suddenDeathRound = 1;
    _MYBOWLER* out = Bowler(1, u"Pro 3", 3, 7, {});
    // The same squares shifted by three, so the two rows differ. The last one is then replaced by
    // a miss, which together with suddenDeath 0 makes it an eliminated bowler's cell.
    for (int k = 0; k < 12; k++)
        out->frameCounts[k] = counts[(k + 3) % 12];
    out->frameCounts[11] = {0, SCORE_EMPTY, SCORE_EMPTY};
    out->skinsMoney = 7500;
    out->suddenDeath = 0;
    out->suddenDeathRound = 1;

    _MYBOWLER* golf = Bowler(2, u"Bones", 0, 7, {});
    const int results[18] = {-1, 0, 1, -2, 0, 0, 2, -1, 0, 1, 0, -1, 7, 0, 0, 1, -1, 0};
    // Eighteen results are stored, but with golfHole at 14 only holes 0 to 13 are shown.
    for (int h = 0; h < 18; h++)
        golf->golfHoleScores[h] = results[h];
    golf->golfHole = 14;  // four holes still to play

    for (int level : {0, 2}) {
        PauseMenuSetInGameStyle(level);
        Begin();
        DrawScene();
        PauseTranslucentBackground();
        ScoreDrawCard(1);
        RGBAStruct clear = {255, 255, 255, 0};
        SheetRow(skins, 0.2458333f);
        ScoreDrawSkinsGame(skins, ScoreNumberFont, 0.175f, 0.2458333f, 0.65f, 0.06f, &clear);
        SheetRow(out, 0.4083333f);
        ScoreDrawSkinsGame(out, ScoreNumberFont, 0.175f, 0.4083333f, 0.65f, 0.06f, &clear);
        SheetRow(golf, 0.6f);
        ScoreDrawGolfGame(golf, ScoreNumberFont, 0.175f, 0.6f, 0.65f, 0.065f, &clear);
        Capture("skins_golf_level" + std::to_string(level) + ".png");
    }
}

TEST_F(ScorePictures, StatisticsFirstPage)
{
    _MYBOWLER* b = Bowler(0, u"Maryanne", 0, 0, {});
    // A reference, so the counters land in the bowler that is passed to the page. They agree with
    // each other: 7 first balls less 3 strikes leave 4 second balls.
    BowlerStatistics& s = b->stats;
    s.counter[STAT_GAMES_PLAYED] = 7;
    s.counter[STAT_GAMES_AVERAGED] = 7;
    s.counter[STAT_PIN_TOTAL] = 1005;
    s.counter[STAT_HIGH_GAME] = 210;
    s.counter[STAT_LOW_GAME] = 88;
    s.counter[STAT_FIRST_BALLS] = 7;
    s.counter[STAT_STRIKES] = 3;
    s.counter[STAT_SECOND_BALLS] = 4;
    s.counter[STAT_SPARES] = 1;
    StatisticsPageNumber = 0;
    Begin();
    DrawScene();
    ScoreShowStatistics(b);
    // The undimmed sky has a blue of about 98 at height 0.3, so a value under 60 beside the card
    // shows that the background was darkened.
    Capture("statistics_page1.png");
    // The darkened scene beside the card, the light card behind the rows.
    EXPECT_LT(Pixel(0.05f, 0.3f)[2], 60);
    EXPECT_GT(Pixel(0.5f, 0.45f)[0], 150);
}
