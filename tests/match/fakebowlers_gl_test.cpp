// Headless GL pictures of the background bowlers on the indoor alley from the generated disc, in
// screenshots/fakebowlers/ of the build folder: the aim view with side lanes mid-throw and a
// pinsetter sweeping.
#include "bowler/bowler_support.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "match/fakebowlers.h"
#include "match/scene.h"
#include "shot/aim.h"
#include "shot/ballmove.h"
#include "shot/pinwindow.h"
#include "text/font.h"

#include <filesystem>
#include <vector>

namespace {

using bowlertest::BowlerWorld;

struct FakeBowlerPictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "fakebowlers";
    _MYBOWLER* b = nullptr;

    void SetUp() override
    {
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        ASSERT_TRUE(TestLoadFonts());
        BowlerLoadModelFiles();
        FakeBowlersAllocate();
        WorldPointer = &GeometryWorld;
        std::filesystem::create_directories(dir);
        Attach(&Bowlers[0], BOWLER_MARYANNE);
        b = &Bowlers[0];
        b->aiType = AI_HUMAN;
        b->standingPins = FULL_RACK;
        CurrentLevel = 0;
        GameMode = GM_OPENPLAY;
        LoadSceneAssets();
        SetBall(b->ball);
        SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, nullptr);
        ResetBowler(b);
        InitializeBowlerAim(b);
        InitializeAim();
        ShowNewPhysicsPinSetup(FULL_RACK);
        PinWindowUpdate();
    }
    void TearDown() override
    {
        UnloadSceneAssets();
        Font_UnloadAll();
        for (_MYBOWLER& bowler : Bowlers)
            bowler = _MYBOWLER{};
        BowlerWorld::TearDown();
    }
    void Shoot(const char* name)
    {
        RwCameraEndUpdate(GeometryWorld.camera);
        std::vector<RwUInt8> pixels(640 * 480 * 4);
        ASSERT_TRUE(RwRasterReadPixels(RwCameraGetRaster(GeometryWorld.camera), pixels.data()));
        for (size_t k = 3; k < pixels.size(); k += 4)
            pixels[k] = 255;
        EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), pixels.data(), 640, 480));
    }
};

}  // namespace

TEST_F(FakeBowlerPictures, SideLanesMidThrowAndAPinsetterSweeping)
{
    ASSERT_NE(FakeBowlerShots(), nullptr);
    // The lanes beside the player's, both sides: one bowler starts at once, the next a little
    // later, so one ball rolls while the other lane's pinsetter clears its deck.
    for (int lane = 0; lane < FAKE_LANES; lane++)
        FakeBowlerStatus[lane] = 0;
    const int early = 1, late = 8;
    for (int lane : {early, late, 2, 9}) {
        SetFakeBowlerStatus(lane, 1);
        FakeBowlers[lane].idleTimer = 10000;
    }
    FakeBowlers[early].idleTimer = 1;
    FakeBowlers[late].idleTimer = 150;
    bool rolling = false, sweeping = false;
    for (int frame = 0; frame < 3000 && !(rolling && sweeping); frame++) {
        RenderSceneAim(b, FULL_RACK, 1.0f);
        RwCameraEndUpdate(GeometryWorld.camera);
        sweeping = FakeBowlers[early].state >= 4 && FakeBowlers[early].state <= 7;
        rolling = FakeBowlers[late].state == 2 || FakeBowlers[late].state == 3;
    }
    EXPECT_TRUE(rolling) << "a side-lane bowler throws";
    EXPECT_TRUE(sweeping) << "a pinsetter clears its deck";
    RenderSceneAim(b, FULL_RACK, 1.0f);
    Shoot("aim_side_lanes.png");
}
