// Headless GL pictures of the replays on the stand-in stage from the generated disc: the full
// replay's video-recorder overlay with the forward button lit, and the pin-action replay's
// three-way split of a pin hit with the REPLAY sign. They land in screenshots/replay/ of the
// build folder; the checks make sure the panel, the lit button and the three windows are drawn.
#include "bowler/bowler_support.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "match/camera.h"
#include "match/replay.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "pad/pad.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shot/ballmove.h"
#include "text/font.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using bowlertest::BowlerWorld;

BallPhysicsInfo sCpu = {0.27f, 0.7f, 61, 245, -1, 16.0f};

// The stage views wrapped: the picture of the frame before is read when call `sShootAt` starts.
SceneStage sStage{};
int sCalls = 0;
int sShootAt = -1;
std::vector<RwUInt8> sPixels;

void Grab(RwCamera* camera)
{
    if (++sCalls != sShootAt || !camera)
        return;
    sPixels.assign(640 * 480 * 4, 0);
    RwRasterReadPixels(RwCameraGetRaster(camera), sPixels.data());
    for (size_t k = 3; k < sPixels.size(); k += 4)
        sPixels[k] = 255;
    ApplicationQuitting = 1;  // the rest of the replay is not needed
}
void World(_MYBOWLER* b, int replay)
{
    Grab(WorldPointer->camera);
    sStage.renderWorld(b, replay);
}
void Split(_MYBOWLER* b, int unused)
{
    Grab(WorldPointer->splitCamera);
    sStage.renderMultiplePinViews(b, unused);
}

struct ReplayPictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "replay";
    _MYBOWLER* b = &Bowlers[0];

    void SetUp() override
    {
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        ASSERT_TRUE(TestLoadFonts());
        WorldPointer = &GeometryWorld;
        RsGlobal = {640, 480};
        std::filesystem::create_directories(dir);
        *b = _MYBOWLER{};
        b->inUse = 1;
        b->pad = PADID_1;
        b->ball = 3;
        b->ballInFrame = 1;
        b->scoreCell = 3;
        b->standingPins = FULL_RACK;
        GameMode = GM_OPENPLAY;
        ApplicationQuitting = 0;
        FadeSetState(FADE_IDLE);
        InputBlocked = 0;
        deltaTime = 1.0f;
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(0);
        sCalls = 0;
        sPixels.clear();
    }
    // The stage of the level loaded, its views wrapped; the cameras chosen as a live shot has.
    void Stage(int level)
    {
        CurrentLevel = level;
        LoadSceneAssets();
        ASSERT_NE(GeometryWorld.world, nullptr);
        SetBall(b->ball);
        sStage = SceneStages[level];
        SceneStages[level].renderWorld = World;
        SceneStages[level].renderMultiplePinViews = Split;
        CameraSelectBallRollCamera();
        CameraSelectPinViewCamera();
    }
    void TearDown() override
    {
        if (CurrentLevel >= 0 && CurrentLevel < NUM_LEVELS && sStage.renderWorld)
            SceneStages[CurrentLevel] = sStage;
        sStage = SceneStage{};
        ApplicationQuitting = 0;
        PADShutdown();
        RenderCallback = nullptr;
        UnloadSceneAssets();
        Font_UnloadAll();
        for (_MYBOWLER& bowler : Bowlers)
            bowler = _MYBOWLER{};
        CurrentLevel = 0;
        BowlerWorld::TearDown();
    }
    void Script(const std::string& lines)
    {
        PADShutdown();
        const u32 base = VIGetPresentCount();
        std::string script = std::to_string(base) + " 0 -\n";
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t nl = lines.find('\n', pos);
            const std::string line = lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? lines.size() : nl + 1;
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                script += std::to_string(base + std::stoul(line.substr(0, space))) + " 0" + line.substr(space) + "\n";
        }
        ASSERT_TRUE(PADLoadScript(script.c_str(), "replay"));
        PadInit();
    }
    int Bowl(float x, float vx)
    {
        SceneSetupPins(FULL_RACK, 1, 0, nullptr);
        ShowNewPhysicsPinSetup(FULL_RACK);
        ReplayStore(b, x, vx, 70.0f, 0.0f, &sCpu, 3, FULL_RACK, nullptr, u"Frame 1, Ball 1");
        int more = StartPhysics(x, 0.0f, vx, 70.0f, 0.0f, 0.0f, &sCpu, GetActiveOilPattern(), ReplayThrowType(b));
        InterpolateBallRollFrames();
        if (more)
            while (RunPhysics()) {}
        SetPinSoundFrames(FULL_RACK);
        return static_cast<u16>(GetPhysicsResultMask());
    }
    void Write(const char* name)
    {
        ASSERT_FALSE(sPixels.empty()) << name;
        EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), sPixels.data(), 640, 480));
    }
    template <typename F> int Count(int x0, int y0, int x1, int y1, F test) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const RwUInt8* p = sPixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                if (test(p[0], p[1], p[2]))
                    n++;
            }
        return n;
    }
    static bool Green(int r, int g, int b) { return g > 180 && r < 80 && b < 120; }
    static bool PanelGrey(int r, int g, int b) { return r == g && g == b && r >= 10 && r <= 60; }
    static bool Wood(int r, int g, int b) { return r > 150 && g > 110 && b < g && r > b + 50; }
    static bool White(int r, int g, int b) { return r > 170 && g > 170 && b > 160; }
};

}  // namespace

TEST_F(ReplayPictures, OverlayWithTheForwardButtonLit)
{
    // A level the stand-in stage still serves: its lane runs behind the overlay.
    Stage(LEVEL_PIRATESHIP);
    Bowl(6.0f, -0.1f);
    // Forward held; the picture is of the 150th frame.
    Script("1 X\n");
    sShootAt = 151;
    ReplayShowFull(b, 0);
    Write("overlay_forward.png");
    // Panel across the top (x 87..553, y 29..118), the forward button (x 324..369) lit.
    EXPECT_GT(Count(90, 30, 550, 115, PanelGrey), 8000) << "the panel";
    EXPECT_GT(Count(330, 72, 365, 100, Green), 40) << "the forward button's icon lit";
    EXPECT_EQ(Count(140, 72, 175, 100, Green), 0) << "the reset button's icon unlit";
    EXPECT_GT(Count(320, 32, 560, 50, Green), 40) << "the information line";
    EXPECT_GT(Count(200, 150, 440, 480, Wood), 3000) << "the lane behind";
}

TEST_F(ReplayPictures, ThreeWaySplitOfAPinHit)
{
    // The western stage: its bottom-right camera looks over the stand-in lane's kickbacks.
    Stage(12);
    bool strike = false;
    for (float target = 5.8f; target <= 6.4f && !strike; target += 0.1f)
        for (float x0 = 3.0f; x0 <= 8.0f && !strike; x0 += 1.0f)
            strike = Bowl(x0, (target - x0) / 180.0f * 70.0f) == 0;
    ASSERT_TRUE(strike);
    ReplaySetPriorPinMask(0x0120);
    ReplaySetSignClock(0.0f);
    Script("");
    // Counted over both views: the split view starts when the ball passes z 640.
    sShootAt = 330;
    ReplayShowPinAction(b);
    Write("split_pin_hit.png");
    // The three windows, with the grey frame between them.
    const int m = 4;
    EXPECT_GT(Count(m, m, 634, 236, Wood), 2000) << "top window: the deck";
    EXPECT_GT(Count(m, 242, 316, 474, Wood) + Count(m, 242, 316, 474, White), 1000) << "bottom left";
    EXPECT_GT(Count(322, 242, 634, 474, Wood) + Count(322, 242, 634, 474, White), 1000) << "bottom right";
    EXPECT_GT(Count(0, 0, 640, 480, White), 200) << "pins";
}
