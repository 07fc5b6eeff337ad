// Headless GL pictures of the stand-in stage from the generated disc: the aim view with a bowler,
// the score bar and the pin window, and fly-by frames. They land in screenshots/scene/ of the
// build folder; the checks make sure the lane, the pins and the overlays are where they belong.
#include "bowler/bowler_support.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "physics/p_main.h"
#include "shot/aim.h"
#include "shot/ballmove.h"
#include "shot/pinwindow.h"
#include "text/font.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using bowlertest::BowlerWorld;

struct ScenePictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "scene";
    std::vector<RwUInt8> pixels;

    void SetUp() override
    {
        // The backend is chosen before the base set-up runs, so that the engine starts with real
        // GL drawing and there are pixels to read back.
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        ASSERT_TRUE(TestLoadFonts());
        BowlerLoadModelFiles();
        WorldPointer = &GeometryWorld;
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The scene and the fonts hold engine objects, so they are released before the base class
        // takes the engine down.
        UnloadSceneAssets();
        Font_UnloadAll();
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        CurrentLevel = 0;
        BowlerWorld::TearDown();
    }
    void Shoot(const char* name)
    {
        // The render calls leave the camera's update open for the caller. It is closed here before
        // the pixels are read, so Shoot must follow a render call directly.
        RwCameraEndUpdate(GeometryWorld.camera);
        pixels.assign(640 * 480 * 4, 0);
        ASSERT_TRUE(RwRasterReadPixels(RwCameraGetRaster(GeometryWorld.camera), pixels.data()));
        // Alpha is the fourth byte of a pixel (3, 7, 11 and so on). Setting it to 255 makes the
        // saved picture opaque whatever the blending left there.
        for (size_t k = 3; k < pixels.size(); k += 4)
            pixels[k] = 255;
        EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), pixels.data(), 640, 480));
    }
    // Pixels in the box matching a test on (r, g, b).
    template <typename F> int Count(int x0, int y0, int x1, int y1, F test) const
    {
        // The box includes x0 and y0 but not x1 and y1, and it is not clipped, so it must lie
        // within 640 x 480. The pin box (290, 80) to (350, 105) covers 60 x 25 = 1500 pixels.
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const RwUInt8* p = pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                if (test(p[0], p[1], p[2]))
                    n++;
            }
        return n;
    }
    // Warm brown passes: with (190, 140, 90) red is 100 above blue. A neutral grey fails because
    // its blue is not below its green.
    static bool Wood(int r, int g, int b) { return r > 150 && g > 110 && b < g && r > b + 50; }
    static bool White(int r, int g, int b) { return r > 170 && g > 170 && b > 160; }
};

}  // namespace

TEST_F(ScenePictures, AimViewAndFlyby)
{
    Attach(&Bowlers[0], BOWLER_MARYANNE);
    _MYBOWLER* b = &Bowlers[0];
    b->aiType = AI_HUMAN;
    b->standingPins = FULL_RACK;
    CurrentLevel = LEVEL_PIRATESHIP;
    GameMode = GM_OPENPLAY;
    LoadSceneAssets();
    ASSERT_NE(GeometryWorld.world, nullptr);
    SetBall(b->ball);
    SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, nullptr);
    ResetBowler(b);
    InitializeBowlerAim(b);
    InitializeAim();
    ShowNewPhysicsPinSetup(FULL_RACK);
    PinWindowUpdate();

    // Thirty frames run before the picture, with each update closed by hand. The one after the
    // loop stays open for Shoot to close.
    for (int frame = 0; frame < 30; frame++) {
        RenderSceneAim(b, FULL_RACK, 1.0f);
        RwCameraEndUpdate(GeometryWorld.camera);
    }
    RenderSceneAim(b, FULL_RACK, 1.0f);
    Shoot("aim_standin.png");
    EXPECT_GT(Count(200, 200, 440, 480, Wood), 5000) << "the lane runs up the middle";
    EXPECT_GT(Count(290, 80, 350, 105, White), 20) << "the pins stand at the far end";
    EXPECT_GT(Count(452, 30, 600, 171, White), 300) << "the pins in the pin window";

    const float stops[] = {0.15f, 0.6f};
    const char* names[] = {"flyby_start.png", "flyby_deck.png"};
    for (int i = 0; i < 2; i++) {
        // Setting the progress directly jumps along the camera path, so two single frames stand
        // for the whole flight.
        CameraPathProgress = stops[i];
        RenderSceneFlyby(b, FULL_RACK);
        Shoot(names[i]);
        EXPECT_GT(Count(0, 0, 640, 480, Wood), 3000) << names[i];
    }
}
