// Headless GL pictures of stage select with the generated disc's boxes, faces and overlay: the
// carousel still with an open face, a locked face with its hint, mid-turn, and a sheet of the
// sixteen face pictures. They land in screenshots/frontend/ of the build folder; the checks make
// sure the front box shows its picture where the overlay frames it.
#include "GCN/gcn.h"
#include "frontend/mainmenu.h"
#include "engine/engine_fixture.h"
#include "frontend/stageselect_fixture.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "pc/pcconfig.h"
#include "rules/unlockables.h"
#include "shell/ortho.h"
#include "support/fontload.h"
#include "text/font.h"

#include <filesystem>
#include <string>

namespace {

struct StageSelectPictures : ::testing::Test {
    StageSelectWorld menu;
    RwImage* shot = nullptr;
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "frontend";

    void SetUp() override
    {
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        menu.Build();
        TestMountDisc();
        ASSERT_TRUE(TestLoadFonts());
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        RwImageSetPath("ART\\INTRO\\");
        BackgroundTile = RwTextureRead("BGTILE", nullptr);
        BoxLineTexture = RwTextureRead("BLINE", nullptr);
        BoxCornerTexture = RwTextureRead("BCORNER", nullptr);
        FUCClose();
        StageSelectLoadFromDisc();
        TestUnmountDisc();  // host files again, for the screenshots
        Font_SetLanguage(LANGUAGE_ENGLISH);
        UnlockableInit();
        GameErrorMenuDeactivate(0);
        FadeSetState(FADE_IDLE);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        StageSelectDestroy();
        for (RwTexture** t : {&BackgroundTile, &BoxLineTexture, &BoxCornerTexture}) {
            if (*t)
                RwTextureDestroy(*t);
            *t = nullptr;
        }
        Font_UnloadAll();
        menu.Free();
        StopEngine();
        VIHostShutdown();
    }

    // One frame of the screen written to `file`, read back for the checks.
    void Shot(const std::string& file)
    {
        const std::string path = (dir / file).string();
        std::filesystem::remove(path);
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        StageSelectRender();
        if (shot)
            RwImageDestroy(shot);
        shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
    }
    const RwUInt8* Pixel(float x, float y) const
    {
        return RwImageGetPixels(shot) + static_cast<int>(y * 479.0f) * RwImageGetStride(shot) +
               static_cast<int>(x * 639.0f) * 4;
    }
    // Frames of the carousel with no input.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            StageSelectHandle();
    }
};

}  // namespace

TEST_F(StageSelectPictures, StillLockedAndTurning)
{
    StageSelectInit();
    FadeSetState(FADE_IDLE);
    Shot("stageselect_still.png");
    // The bowling alley's lane (warm wood) in the middle of the front box, its name band below.
    const RwUInt8* lane = Pixel(0.5f, 0.6f);
    EXPECT_GT(lane[0], 120);
    EXPECT_GT(lane[0], lane[2] + 40);

    // Box 0 flipped to the alien alley, locked: the LOCKED face and its hint once still.
    StageSelectMovementType = STAGESELECT_FLIP_UP;
    Frames(30);
    Shot("stageselect_flipping.png");
    Frames(30);
    ASSERT_EQ(StageSelectMovementType, STAGESELECT_STILL);
    ASSERT_EQ(StageSelectFrontStage(), 1);
    Shot("stageselect_locked.png");

    // Half a turn to the right.
    StageSelectInit();
    FadeSetState(FADE_IDLE);
    StageSelectMovementType = STAGESELECT_TURN_RIGHT;
    Frames(15);
    Shot("stageselect_turn.png");
    Frames(15);
    Shot("stageselect_turned.png");
    EXPECT_EQ(CurrentSelection, 7);
}

// Every face open, each box turned to the front on both faces, drawn as one sheet.
TEST_F(StageSelectPictures, TheSixteenFaces)
{
    const std::string path = (dir / "stageselect_faces.png").string();
    std::filesystem::remove(path);
    PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
    RenderStart(menu.bundle, 1);
    for (int box = 0; box < STAGESELECT_BOXES; box++)
        for (int face = 0; face < STAGESELECT_FACES; face++) {
            RwTexture* t = pStageSelectMaps[box][face];
            ASSERT_NE(t, nullptr) << StageSelectMapNames[box][face];
            const int k = box * 2 + face;
            const float x = (k % 4) * 0.25f, y = (k / 4) * 0.25f;
            RGBAStruct white = {255, 255, 255, 255};
            RenderQuad(t, x + 0.005f, y + 0.005f, x + 0.245f, y + 0.005f, x + 0.005f, y + 0.245f, x + 0.245f,
                       y + 0.245f, &white, nullptr, 0);
        }
    RenderEnd(menu.bundle, 1);
    shot = RtPNGImageRead(path.c_str());
    ASSERT_NE(shot, nullptr);
}
