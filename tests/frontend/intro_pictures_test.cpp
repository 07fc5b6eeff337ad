// Headless GL pictures of the four intro screens and of the title with "PRESS START", with the
// generated disc's pictures. They land in screenshots/frontend/ of the build folder; the checks
// make sure each picture fills its part of the screen and the title's line is centred.
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "engine/engine_fixture.h"
#include "frontend/companylogo.h"
#include "frontend/mainmenu.h"
#include "frontend/pinvale.h"
#include "frontend/renderware.h"
#include "frontend/talvo.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "pc/pcconfig.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "support/fontload.h"
#include "text/font.h"

#include <filesystem>
#include <string>

namespace {

struct IntroPictures : ::testing::Test {
    _BSPWorld world = {};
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
        world.camera = CameraCreate(640, 480, 1);
        ASSERT_NE(world.camera, nullptr);
        IntroWorld = world;
        TestMountDisc();
        FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
        Font_Load(FONT_ARIALBD);
        FUCClose();
        Font_SetLanguage(LANGUAGE_ENGLISH);
        GameErrorMenuDeactivate(0);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        Font_UnloadAll();
        CameraDestroy(world.camera);
        IntroWorld = {};
        StopEngine();
        VIHostShutdown();
    }

    // Init with the main-menu archive open, then one frame with the fade clear, written to `file`.
    void Show(void (*init)(), void (*render)(), const std::string& file, void (*before)() = nullptr)
    {
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        init();
        FUCClose();
        TestUnmountDisc();  // host files again, for the screenshot
        if (before)
            before();
        FadeSetState(FADE_IDLE);
        const std::string path = (dir / file).string();
        std::filesystem::remove(path);
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        render();
        if (shot)
            RwImageDestroy(shot);
        shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
        TestMountDisc();
    }
    const RwUInt8* Pixel(float x, float y) const
    {
        static const RwUInt8 none[4] = {0, 0, 0, 0};
        if (!shot)
            return none;
        return RwImageGetPixels(shot) + static_cast<int>(y * 479.0f) * RwImageGetStride(shot) +
               static_cast<int>(x * 639.0f) * 4;
    }
    bool Black(float x, float y) const
    {
        const RwUInt8* p = Pixel(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    }
    // The left and right ends (fractions of the width) of the light pixels in rows y0..y1.
    void BrightSpan(float y0, float y1, float* left, float* right) const
    {
        *left = 1.0f;
        *right = 0.0f;
        for (float y = y0; y <= y1; y += 1.0f / 480.0f)
            for (int x = 0; x < 640; x++) {
                const RwUInt8* p = Pixel(x / 639.0f, y);
                if (p[0] > 150 && p[1] > 150) {  // white, or the prompt's pulse towards yellow
                    *left = std::min(*left, x / 640.0f);
                    *right = std::max(*right, x / 640.0f);
                }
            }
    }
};

void PastTheNotice()
{
    for (int i = 0; i < 420; i++)
        PinvaleHandle();
}

}  // namespace

// In one test: the title's count never goes back, so the notice picture comes first.
TEST_F(IntroPictures, TheFourScreensAndTheTitlePrompt)
{
    for (auto s : {std::pair<void (*)(), void (*)()>{TalvoInit, TalvoRender}, {RenderwareInit, RenderwareRender}}) {
        Show(s.first, s.second, s.first == TalvoInit ? "publisher.png" : "engine.png");
        for (float x : {0.01f, 0.99f})
            for (float y : {0.01f, 0.99f})
                EXPECT_FALSE(Black(x, y)) << x << "," << y;  // the picture reaches every corner
    }
    TalvoDestroy();
    RenderwareDestroy();

    Show(CompanyLogoInit, CompanyLogoRender, "company.png");
    EXPECT_TRUE(Black(0.05f, 0.5f));
    EXPECT_TRUE(Black(0.95f, 0.5f));
    EXPECT_FALSE(Black(0.5f, 0.5f));
    // The square from (0.1625, 0.03) to (0.8375, 0.93): the logo's card (inset by 3 percent of
    // the texture) shows just inside it on every side.
    EXPECT_FALSE(Black(0.2f, 0.5f));
    EXPECT_FALSE(Black(0.8f, 0.5f));
    EXPECT_FALSE(Black(0.5f, 0.08f));
    EXPECT_FALSE(Black(0.5f, 0.88f));
    EXPECT_TRUE(Black(0.155f, 0.5f));
    EXPECT_TRUE(Black(0.845f, 0.5f));
    CompanyLogoDestroy();

    for (int pass = 0; pass < 2; pass++) {
        Show(PinvaleInit, PinvaleRender, pass == 0 ? "title.png" : "title_press_start.png",
             pass == 0 ? nullptr : PastTheNotice);
        EXPECT_TRUE(Black(0.03f, 0.5f));  // outside the 0.88 x 0.9 picture
        EXPECT_TRUE(Black(0.5f, 0.02f));
        EXPECT_FALSE(Black(0.08f, 0.5f));
        float left, right;
        BrightSpan(0.83f, 0.87f, &left, &right);
        ASSERT_LT(left, right) << "no text line at 0.85";
        EXPECT_NEAR((left + right) / 2.0f, 0.5f, 0.01f);
        if (pass == 0)
            EXPECT_GT(right - left, 0.4f);  // the notice
        else
            EXPECT_LT(right - left, 0.3f);  // PRESS START
        PinvaleDestroy();
    }
}
