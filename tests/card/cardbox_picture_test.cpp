// Headless GL pictures of the card service's boxes as the player sees them: the settings question
// raised when a card with SETTINGS arrives, the corrupt-bowlers box, and the insufficient-space
// text. The pictures land in screenshots/card/ of the build folder.
#include "GCN/cardutil.h"
#include "frontend/mainmenu.h"
#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "archive/fucuse.h"
#include "card_fixture.h"
#include "engine/engine_fixture.h"
#include "match/scene.h"
#include "menu/menu.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "support/fontload.h"
#include "text/font.h"
#include "vi/vi.h"

using namespace cardtest;

namespace {

// The archive has to be open while RwTextureRead runs, and the disc mounted before that. The
// caller also needs the read callback and a current texture dictionary in place. The result is
// null if the texture is not found.
RwTexture* ReadTexture(const char* archive, const char* path, const char* name)
{
    FUCOpen(const_cast<char*>(archive), 0, 0);
    RwImageSetPath(path);
    RwTexture* t = RwTextureRead(name, nullptr);
    FUCClose();
    return t;
}

// Adds a GL engine, a 640 by 480 camera, the fonts and the box textures to the card fixture, then
// sets the card service to its state at the main menu. Picture draws whatever box is up and reads
// the written image back.
class CardBoxPictures : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        // This callback and the dictionary have to be set before the first texture is read below.
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        cam_ = CameraCreate(640, 480, 1);
        ASSERT_NE(cam_, nullptr);
        // The disc is needed only while the fonts and the two box textures load.
        TestMountDisc();
        ASSERT_TRUE(TestLoadFonts());
        BoxLineTexture = ReadTexture("GCNFUCS/MAINMENU.FUC", "ART\\INTRO\\", "BLINE");
        BoxCornerTexture = ReadTexture("GCNFUCS/MAINMENU.FUC", "ART\\INTRO\\", "BCORNER");
        TestUnmountDisc();
        Font_SetLanguage(LANGUAGE_ENGLISH);
        pictures_ = fs::current_path() / "screenshots" / "card";
        fs::create_directories(pictures_);
        // A negative heap handle means that no heap has been made yet, so the memory system is set
        // up once for the process and not again for each test.
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
        GameMode = GM_MAINMENU;
        // With no card seen last frame, the next MemCardUpdate takes the card in the slot for one
        // that has just arrived.
        CardInsertedLastFrame = 0;
        DelayedWriteCount = -1;
        AutoSaveStatus = 1;
        MemCardInit();
    }
    void TearDown() override
    {
        CardUtilShutdown();
        GameErrorMenuDeactivate(0);
        // The configuration is global, so a shot still listed would carry over to the next test.
        PCGetConfig().screenshots.clear();
        // The textures go away with the engine, so the pointers the menu code uses are cleared
        // before it stops.
        BoxLineTexture = BoxCornerTexture = nullptr;
        Font_UnloadAll();
        CameraDestroy(cam_);
        StopEngine();
        VIHostShutdown();
        CardTest::TearDown();
    }
    // The box over a plain backdrop, written as `file`; the box covers the middle of the screen.
    void Picture(const std::string& file)
    {
        // There must be a box on screen; otherwise the picture would show the backdrop alone.
        ASSERT_EQ(GameErrorDisplay, 1);
        RwRGBA grey = {60, 70, 90, 255};
        RwCameraClear(cam_, &grey, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam_));
        MenuDraw(&GameErrorMenu, 0);
        // The menu only queues its text, so the font buffer is drawn after the box and before the
        // camera update ends.
        Font_RenderBuffer(1);
        RwCameraEndUpdate(cam_);
        const std::string path = (pictures_ / file).string();
        // A picture left by an earlier run could otherwise pass for the one made now.
        fs::remove(path);
        // Asks for a shot of the next present, which is the one RwCameraShowRaster makes just
        // below.
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        RwCameraShowRaster(cam_, nullptr, 0);
        RwImage* shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
        // Inside the box beside its text the box's own colour shows, outside it the backdrop.
        auto pixel = [shot](float x, float y) {
            return RwImageGetPixels(shot) + static_cast<int>(y * 480.0f) * RwImageGetStride(shot) +
                   static_cast<int>(x * 640.0f) * 4;
        };
        const RwUInt8* inside = pixel(GameErrorMenu.x + 0.02f, GameErrorMenu.y + GameErrorMenu.height * 0.5f);
        const RwUInt8* outside = pixel(0.02f, 0.5f);
        EXPECT_TRUE(outside[0] == 60 && outside[1] == 70 && outside[2] == 90);
        EXPECT_FALSE(inside[0] == 60 && inside[1] == 70 && inside[2] == 90);
        EXPECT_GT(GameErrorMenu.width, 0.3f);
        EXPECT_LT(GameErrorMenu.height, 1.0f);
        // The two pixel pointers lead into this image, so it is freed only after the last check.
        RwImageDestroy(shot);
    }
    RwCamera* cam_ = nullptr;
    fs::path pictures_;
};

}  // namespace

TEST_F(CardBoxPictures, TheServicesBoxes)
{
    MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
    MemCardFlushDelayedWrite();
    MemCardEnsureBowlersMirror();
    // Called once the mirror exists, since BowlerSaveData is what gets written. The file is on the
    // card when the call returns, so it can be damaged on the next line.
    MemCardCreateFile2(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    // The record starts at 0x2040, behind the 64-byte comment, the banner and the icon. Flipping
    // its byte 9 makes the stored checksum disagree with the contents.
    CARDTestFlipBytes("BOWLERS", 0x2040 + 9, 1);
    MemCardUpdate();  // the card arrives: the settings question
    Picture("settings_question.png");
    GameErrorMenu.items[0].callback(0);  // YES: the corrupt BOWLERS box
    Picture("corrupt_bowlers.png");
    // This box is built by hand from the service's text and two buttons, so the card need not
    // really be full.
    GameErrorMenuCreate(u"Notice", MemoryCardGetFreeSpaceFail(0));
    MenuAddButton(&GameErrorMenu, u"Continue without saving", nullptr);
    MenuAddButton(&GameErrorMenu, u"Retry", nullptr);
    GameErrorMenuActivate(0);
    Picture("free_space.png");
}
