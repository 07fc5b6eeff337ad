// Headless GL pictures of the load screen (a target of 0, the bar empty, half, full and past its
// target) and of every box of the boot card check over its blank load-world frame, with the
// generated disc's logo, fonts and box pieces. They land in screenshots/frontend/ of the build
// folder; the checks read the bar's pixels and make sure each box stands out of the black frame.
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "archive/fucuse.h"
#include "card/card_fixture.h"
#include "engine/engine_fixture.h"
#include "frontend/loadscr.h"
#include "frontend/mainmenu.h"
#include "frontend/memcardcheck.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "pc/pcconfig.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "support/fontload.h"
#include "text/font.h"
#include "text/textstring.h"
#include "vi/vi.h"

#include <filesystem>
#include <functional>
#include <string>

using namespace cardtest;

namespace {

RwTexture* ReadBoxPiece(const char* name)
{
    FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
    RwImageSetPath("ART\\INTRO\\");
    RwTexture* t = RwTextureRead(name, nullptr);
    FUCClose();
    return t;
}

class LoadScreenPictures : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        TestMountDisc();
        ASSERT_TRUE(TestLoadFonts());
        Font_SetLanguage(LANGUAGE_ENGLISH);
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        LoadScreenLoadTextures();
        FUCClose();
        BoxLineTexture = ReadBoxPiece("BLINE");
        BoxCornerTexture = ReadBoxPiece("BCORNER");
        TestUnmountDisc();  // host files again, for the screenshots
        GameErrorMenuDeactivate(0);
        InputBlocked = 0;
        ApplicationQuitting = 0;
        dir_ = fs::current_path() / "screenshots" / "frontend";
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        if (shot_)
            RwImageDestroy(shot_);
        DestroyLoadScreen();
        MemoryCardCheckDestroy();
        GameErrorMenuDeactivate(0);
        if (pPVLogoTex)
            RwTextureDestroy(pPVLogoTex);
        if (pLoadTexDict)
            RwTexDictionaryDestroy(pLoadTexDict);
        pPVLogoTex = nullptr;
        pLoadTexDict = nullptr;
        BoxLineTexture = BoxCornerTexture = nullptr;
        Font_UnloadAll();
        StopEngine();
        VIHostShutdown();
        CardTest::TearDown();
    }
    // Runs `draw`, which presents one frame, and reads that frame back from `file`.
    void Shoot(const std::string& file, const std::function<void()>& draw)
    {
        const std::string path = (dir_ / file).string();
        fs::remove(path);
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        draw();
        PCGetConfig().screenshots.clear();
        if (shot_)
            RwImageDestroy(shot_);
        shot_ = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot_, nullptr) << path;
    }
    const RwUInt8* Pixel(float x, float y) const
    {
        return RwImageGetPixels(shot_) + static_cast<int>(y * 480.0f) * RwImageGetStride(shot_) +
               static_cast<int>(x * 640.0f) * 4;
    }
    bool Black(float x, float y) const
    {
        const RwUInt8* p = Pixel(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    // Inside the bar's filled part (the middle row of the fill shades to about (56, 80, 128)).
    bool Filled(float x) const
    {
        const RwUInt8* p = Pixel(x, 0.75f);
        return p[2] > 100 && p[2] > p[0] + 40;
    }
    // One check frame as the start-up runs it, written to `file`; the box stands out of the black.
    void ShootBox(const std::string& file)
    {
        Shoot(file, [] {
            MemoryCardCheckHandle();
            MemoryCardCheckRender();
        });
        ASSERT_EQ(GameErrorDisplay, 1) << file;
        EXPECT_FALSE(Black(GameErrorMenu.x + 0.03f, GameErrorMenu.y + GameErrorMenu.height * 0.5f)) << file;
        EXPECT_TRUE(Black(0.02f, 0.5f)) << file;
    }
    void Press(const char16_t* label)
    {
        for (int i = 0; i < GameErrorMenu.itemCount; i++)
            if (std::u16string(GameErrorMenu.items[i].label) == label) {
                GameErrorMenu.items[i].callback(i);
                return;
            }
        ADD_FAILURE() << "no such button";
    }
    fs::path dir_;
    RwImage* shot_ = nullptr;
};

}  // namespace

TEST_F(LoadScreenPictures, TargetZeroIsOnlyTheBackground)
{
    InitializeLoadScreen(0);
    Shoot("load_blank.png", [] { LoadScreenDisplay(); });
    int lit = 0;
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            lit += Black(x / 640.0f, y / 480.0f) ? 0 : 1;
    EXPECT_EQ(lit, 0);
}

TEST_F(LoadScreenPictures, TheBarEmptyHalfFullAndPastItsTarget)
{
    InitializeLoadScreen(100);
    const struct {
        int count;
        const char* file;
        float end;  // the fill's right end
    } kSteps[] = {{0, "load_bar_empty.png", 0.125f},
                  {50, "load_bar_half.png", 0.5f},
                  {100, "load_bar_full.png", 0.875f},
                  {160, "load_bar_past.png", 0.875f}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.file);
        LoadDisplayUpdateCount = step.count;
        Shoot(step.file, [] { LoadScreenDisplay(); });
        if (step.end > 0.2f) {
            EXPECT_TRUE(Filled(step.end - 0.01f));
        }
        if (step.end < 0.85f) {
            EXPECT_FALSE(Filled(step.end + 0.01f));
        }
        EXPECT_FALSE(Black(0.5f, 0.75f));  // the bar's ground or its fill
        EXPECT_TRUE(Black(0.5f, 0.8f));
        EXPECT_TRUE(Black(0.1f, 0.75f));
        // The logo in the upper half and the text line above the bar.
        int logo = 0, text = 0;
        for (float x = 0.2f; x < 0.8f; x += 0.01f) {
            logo += Black(x, 0.3f) ? 0 : 1;
            text += Black(x, 0.64f) ? 0 : 1;
        }
        EXPECT_GT(logo, 20);
        EXPECT_GT(text, 3);
    }
}

TEST_F(LoadScreenPictures, EveryBoxOfTheBootCheck)
{
    InitializeLoadScreen(0);
    MemoryCardCheckInit();
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    ShootBox("check_damaged.png");
    CARDTestSetCondition(CARD_TEST_SOUND);
    CARDTestSetSlot(CARD_TEST_SLOT_OTHER);
    Press(u"Retry");
    ShootBox("check_other_device.png");
    CARDTestSetSlot(CARD_TEST_SLOT_EMPTY);
    Press(u"Retry");
    ShootBox("check_no_card.png");
    CARDTestSetSlot(CARD_TEST_SLOT_CARD);
    CARDTestSetCapacity(3, 127);
    Press(u"Retry");
    ShootBox("check_space.png");
    EXPECT_GE(GameErrorMenu.width, 0.75f);
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    Press(u"Retry");
    ShootBox("check_needs_format.png");
    Press(u"Format Memory Card");
    ShootBox("check_format_question.png");
    // The "Formatting" box is on screen for the two frames drawn before the card is formatted.
    CARDTestInject(CARD_FN_FORMAT, 1, CARD_RESULT_IOERROR, 1);
    Shoot("check_formatting.png", [this] { Press(u"YES"); });
    EXPECT_FALSE(Black(0.5f, 0.5f));
    Shoot("check_format_failed.png", [] { MemoryCardCheckRender(); });
    EXPECT_EQ(std::u16string(GameErrorMenu.message), std::u16string(TextGetString(6)));
    EXPECT_FALSE(Black(0.5f, 0.5f));
}
