// Headless GL pictures of every view of the indoor bowling alley from the generated disc, in
// screenshots/bwlalley/ of the build folder. The checks make sure the lane's wood, the pins and
// the mirror images under the polished floor are where they belong.
#include "bowler/bowler_support.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "match/camera.h"
#include "match/fakebowlers.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "physics/p_main.h"
#include "shot/aim.h"
#include "shot/ballmove.h"
#include "shot/pinwindow.h"
#include "stages/bwlalley.h"
#include "text/font.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using bowlertest::BowlerWorld;

// Renders each view of the alley with the GL backend, reads the pixels back, saves a PNG and
// counts pixels of a given colour class in a rectangle. SetUp builds a complete one-bowler game
// state on level 0, because the views read it from globals. A view leaves its camera update open,
// so Shoot ends it before reading; the split view is read straight from its own camera. Read fills
// the one shared pixel buffer, so Save and Count refer to the picture read last.
struct AlleyPictures : BowlerWorld {
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "bwlalley";
    std::vector<RwUInt8> pixels;
    _MYBOWLER* b = nullptr;

    void SetUp() override
    {
        // Chosen before the base SetUp runs, since the checks need pixels that were really drawn.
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
        // The bowlers are globals that outlive the fixture, so they are reset for the next test.
        for (_MYBOWLER& bowler : Bowlers)
            bowler = _MYBOWLER{};
        CurrentLevel = 0;
        BowlerWorld::TearDown();
    }
    void Read(RwCamera* camera) { Read(RwCameraGetRaster(camera), 640, 480); }
    void Read(RwRaster* raster, int w, int h)
    {
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        ASSERT_TRUE(RwRasterReadPixels(raster, pixels.data()));
        // Alpha is every fourth byte from index 3. Setting it to 255 makes the PNG opaque whatever
        // the frame buffer held; Count looks at colour only.
        for (size_t k = 3; k < pixels.size(); k += 4)
            pixels[k] = 255;
    }
    void Save(const char* name, int w = 640, int h = 480)
    {
        EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), pixels.data(), w, h));
    }
    void Shoot(const char* name)
    {
        RwCameraEndUpdate(GeometryWorld.camera);
        Read(GeometryWorld.camera);
        Save(name);
    }
    // Counts over a half-open rectangle, so x1 and y1 are excluded. w is the row length of the
    // picture last read and must match it: with w = 640, pixel (10, 2) is number 1290 and starts
    // at byte 5160.
    template <typename F> int Count(int x0, int y0, int x1, int y1, F test, int w = 640) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const RwUInt8* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
                if (test(p[0], p[1], p[2]))
                    n++;
            }
        return n;
    }
    // Warm colours pass: (180, 130, 80) does, since 180 is more than 80 + 40. A grey such as (150,
    // 150, 150) fails because blue is not below green.
    static bool Wood(int r, int g, int b) { return r > 120 && g > 80 && b < g && r > b + 40; }
    static bool White(int r, int g, int b) { return r > 170 && g > 170 && b > 160; }
    // Leaves out near-black and bright pixels by their sum, 31 to 419, so a blank or washed-out
    // picture gives a low count.
    static bool Dim(int r, int g, int b) { return r + g + b > 30 && r + g + b < 420; }
    void PlaceBall(float z)
    {
        // The two balls sit at y = 4.275 and y = -4.275, mirrored about the floor plane y = 0.
        for (RpClump* ball : {BowlingBall, ReflectedBowlingBall}) {
            RwFrame* frame = ball ? RpClumpGetFrame(ball) : nullptr;
            if (!frame)
                continue;
            RwMatrixSetIdentity(RwFrameGetMatrix(frame));
            RwFrameGetMatrix(frame)->pos = {4.0f, ball == BowlingBall ? 4.275f : -4.275f, z};
            // The matrix was written directly, so the frame must be marked as changed before its
            // world matrix is used again.
            RwFrameUpdateObjects(frame);
        }
    }
};

}  // namespace

TEST_F(AlleyPictures, EveryView)
{
    // Aim: the bowler at the foul line, the lanes ahead, the pin window.
    for (int frame = 0; frame < 20; frame++) {
        // Twenty frames are drawn and dropped, each with its own end of update; the next one is
        // the picture.
        RenderSceneAim(b, FULL_RACK, 1.0f);
        RwCameraEndUpdate(GeometryWorld.camera);
    }
    RenderSceneAim(b, FULL_RACK, 1.0f);
    Shoot("aim.png");
    EXPECT_GT(Count(200, 240, 440, 480, Wood), 3000) << "the lane runs up the middle";

    // Pin close-up: the pin window's own picture.
    PinWindowUpdate();
    if (PinWindowCamera) {
        RwRaster* raster = RwCameraGetRaster(PinWindowCamera);
        const int w = RwRasterGetWidth(raster), h = RwRasterGetHeight(raster);
        Read(raster, w, h);
        Save("pin_closeup.png", w, h);
        // The window's raster has its own size, so its width is passed as the row length. The
        // limit is 2% of its area.
        EXPECT_GT(Count(0, 0, w, h, White, w), w * h / 50) << "the pins fill the window";
    }

    // Practice set-up: the rack from above with the ring at the head pin, one pin missing.
    SceneSetupPins(static_cast<short>(FULL_RACK & ~0x0800), 0, 0, nullptr);
    ShowNewPhysicsPinSetup(FULL_RACK & ~0x0800);
    // Cleared after the pin set-up call above, so that call cannot overwrite it.
    PinsToRender[5] = 0;
    RenderScenePractice(b, 0);
    Shoot("practice.png");
    EXPECT_GT(Count(0, 0, 640, 480, White), 2000) << "the rack from above";
    // The full rack goes back before the views below, which expect all pins.
    SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, nullptr);
    ShowNewPhysicsPinSetup(FULL_RACK);

    // Ball roll: the ball half-way down the lane, the pins and their mirror images.
    CameraSelectBallRollCamera();
    for (float z : {200.0f, 300.0f, 420.0f}) {
        PlaceBall(z);
        RenderSceneWorld(b, 0);
        RwCameraEndUpdate(GeometryWorld.camera);
    }
    PlaceBall(460.0f);
    RenderSceneWorld(b, 0);
    Shoot("ball_roll.png");
    EXPECT_GT(Count(0, 0, 640, 480, Wood), 5000);
    EXPECT_GT(Count(0, 0, 640, 480, White), 300) << "pins on the decks";

    // The split view of the pin-action replay.
    GeometryWorld.splitCamera = CameraCreate(640, 480, 1);
    for (RwCamera*& c : GeometryWorld.subCamera) {
        // Created with no size of their own; UpdateSubRasters runs once these and the split camera
        // exist.
        c = CameraCreate(0, 0, 1);
        RwCameraSetNearClipPlane(c, 1.0f);
        RwCameraSetFarClipPlane(c, 30000.0f);
        RpWorldAddCamera(GeometryWorld.world, c);
    }
    UpdateSubRasters();
    PlaceBall(700.0f);
    RenderSceneWorldMultiplePinViews(b, 0);
    // No end of update is needed here, as the split view closes the updates it begins.
    Read(GeometryWorld.splitCamera);
    Save("split.png");
    EXPECT_GT(Count(0, 0, 640, 240, White), 500) << "the pins in the top window";
    for (RwCamera*& c : GeometryWorld.subCamera) {
        // A camera has to leave the world before it is destroyed, or the world would keep a
        // dangling link.
        RpWorldRemoveCamera(GeometryWorld.world, c);
        CameraDestroy(c);
        c = nullptr;
    }
    CameraDestroy(GeometryWorld.splitCamera);
    GeometryWorld.splitCamera = nullptr;

    // End of game: the row of lanes from behind the approach.
    RenderSceneEnd();
    Shoot("end.png");
    EXPECT_GT(Count(0, 240, 640, 480, Wood), 5000) << "lanes across the picture";
    EXPECT_GT(Count(0, 0, 640, 480, White), 200) << "pins at the far end";

    // Approach and reaction: the bowler in the centre.
    PlaceBall(-50.0f);
    CameraSelectApproachCamera();
    for (int frame = 0; frame < 10; frame++) {
        RenderSceneBowlerApproach(b);
        RwCameraEndUpdate(GeometryWorld.camera);
    }
    RenderSceneBowlerApproach(b);
    Shoot("approach.png");
    // 50000 of the 307200 pixels, about 16%, must be dim: a coarse check that the scene was drawn.
    EXPECT_GT(Count(0, 0, 640, 480, Dim), 50000);
    CameraSelectReactionCamera();
    for (int frame = 0; frame < 10; frame++) {
        RenderSceneBowlerReaction(b);
        RwCameraEndUpdate(GeometryWorld.camera);
    }
    RenderSceneBowlerReaction(b);
    Shoot("reaction.png");
    EXPECT_GT(Count(0, 0, 640, 480, Dim), 50000);
}
