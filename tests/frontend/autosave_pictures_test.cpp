// Headless GL pictures of the save menu at the end of a match over the stand-in alley's final
// scene: the card list with the card's profiles, and the overwrite question over it. They land in
// screenshots/frontend/ of the build folder; the checks make sure the scene is darkened around
// the two menus and the menus and the box stand where they belong.
#include "bowler/bowler_support.h"
#include "support/fontload.h"

#include "GCN/cardutil.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "card/cardtest.h"
#include "frontend/autosave.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "physics/p_main.h"
#include "shot/ballmove.h"
#include "standin/standin.h"
#include "text/font.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bowlertest::BowlerWorld;

struct AutoSavePictures : BowlerWorld {
    fs::path dir = fs::current_path() / "screenshots" / "frontend";
    fs::path cardDir;
    std::string savedCardDir;
    std::vector<RwUInt8> pixels;

    void SetUp() override
    {
        backend = rwBACKENDGL;
        BowlerWorld::SetUp();
        ASSERT_TRUE(TestLoadFonts());
        Font_SetLanguage(LANGUAGE_ENGLISH);
        fs::create_directories(dir);
        cardDir = fs::temp_directory_path() / ("autosave_pictures_" + std::to_string(::getpid()));
        fs::remove_all(cardDir);
        fs::create_directories(cardDir);
        savedCardDir = PCGetConfig().cardDir;
        PCGetConfig().cardDir = cardDir.string();
        CARDTestReset();
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
        CurrentCallback = nullptr;
        DelayedWriteCount = -1;
        CardInsertedLastFrame = 1;
        GameErrorMenuDeactivate(0);
        MemCardInit();
        CurrentLevel = LEVEL_BOWLINGALLEY;
        GameMode = GM_OPENPLAY;
        LoadSceneAssets();
        WorldPointer = &GeometryWorld;
        FadeSetState(FADE_IDLE);
        totalTime = 30.0f;  // the highlighted items show their pulse
    }
    void TearDown() override
    {
        DelayedWriteCount = -1;
        CardUtilShutdown();
        GameErrorMenuDeactivate(0);
        AutoSaveExit(0);
        CARDTestReset();
        PCGetConfig().cardDir = savedCardDir;
        std::error_code ec;
        fs::remove_all(cardDir, ec);
        UnloadSceneAssets();
        Font_UnloadAll();
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        CurrentLevel = 0;
        BowlerWorld::TearDown();
    }

    // Three profiles on the card, in the image as the game loads them.
    void MakeCard()
    {
        MemCardEnsureBowlersMirror();
        const char16_t* names[3] = {u"Alice", u"Bruno", u"Chen"};
        const int slots[3] = {0, 1, 3};
        for (int i = 0; i < 3; i++) {
            BowlerSaveSlot& s = BowlerSaveData.slots[slots[i]];
            s.id = 100 + i;
            s.inUse = 1;
            for (int k = 0; names[i][k]; k++)
                s.name[k] = names[i][k];
            s.character = i;
            s.spin = 50.0f;
        }
        BowlerSaveData.hasData = 1;
        MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
        ASSERT_EQ(MemCardCreateFile2(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr),
                  DEVICE_RESULT_DONE);
        AutoSaveStatus = 1;
    }

    // One frame of the end of the match: the final scene, the save menu, the box over it all.
    void Frame(const char* name)
    {
        SceneSetupPins(static_cast<short>(FULL_RACK), 1, 0, nullptr);
        ShowNewPhysicsPinSetup(FULL_RACK);
        RenderSceneEnd();
        AutoSaveHandle(nullptr);
        Font_RenderBuffer(1);
        if (GameErrorDisplay) {
            MenuDraw(&GameErrorMenu, 0);
            Font_RenderBuffer(1);
        }
        RwCameraEndUpdate(GeometryWorld.camera);
        pixels.assign(640 * 480 * 4, 0);
        ASSERT_TRUE(RwRasterReadPixels(RwCameraGetRaster(GeometryWorld.camera), pixels.data()));
        for (size_t k = 3; k < pixels.size(); k += 4)
            pixels[k] = 255;
        if (name) {
            EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), pixels.data(), 640, 480));
        }
    }
    // The mean brightness (r + g + b) of a box in normalised units.
    double Brightness(float x0, float y0, float x1, float y1) const
    {
        double sum = 0.0;
        int n = 0;
        for (int y = static_cast<int>(y0 * 480); y < static_cast<int>(y1 * 480); y++)
            for (int x = static_cast<int>(x0 * 640); x < static_cast<int>(x1 * 640); x++) {
                const RwUInt8* p = pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                sum += p[0] + p[1] + p[2];
                n++;
            }
        return n ? sum / n : 0.0;
    }
};

}  // namespace

TEST_F(AutoSavePictures, TheSaveMenuAndTheOverwriteQuestion)
{
    MakeCard();
    ASSERT_NE(DialogTexture, nullptr);
    _MYBOWLER* b = &Bowlers[0];
    *b = _MYBOWLER{};
    b->inUse = 1;
    std::memcpy(b->name, u"Dana", sizeof(u"Dana"));
    b->saveCard = b->saveSlot = -1;

    Frame("autosave_final_scene.png");
    const double scene = Brightness(0.0f, 0.0f, 0.08f, 1.0f) + Brightness(0.92f, 0.0f, 1.0f, 1.0f);
    ASSERT_GT(scene, 30.0) << "the final scene shows";

    AutoSaveStartSaveMenu(b);
    Frame(nullptr);  // the slot list is filled from the card
    Frame("autosave_save_menu.png");
    const MenuStruct* list = AutoSaveGetSaveMenu();
    const MenuStruct* slots = AutoSaveGetCardMenu();
    ASSERT_EQ(slots->itemCount, 5);
    const double darkened = Brightness(0.0f, 0.0f, 0.08f, 1.0f) + Brightness(0.92f, 0.0f, 1.0f, 1.0f);
    EXPECT_LT(darkened, scene * 0.4) << "the scene around the menus is darkened";
    // The menus stand side by side on their background, brighter than the darkened scene.
    EXPECT_LT(slots->x + slots->width, list->x + 0.001f);
    EXPECT_GT(Brightness(list->x + 0.01f, list->y + 0.01f, list->x + 0.05f, list->y + 0.05f), darkened * 2.0);
    EXPECT_GT(Brightness(slots->x + 0.01f, slots->y + 0.01f, slots->x + 0.05f, slots->y + 0.05f), darkened * 2.0);

    // Down to Bruno's slot and the question over both menus.
    MenuStruct* cards = const_cast<MenuStruct*>(slots);
    AutoSaveSetSelectSaveSlot(0);
    ASSERT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT);
    MenuSetActiveItem(cards, 1);
    Frame(nullptr);
    AutoSaveSetBowlerSave(1);
    ASSERT_EQ(AutoSaveGetStatus(), AUTOSAVE_CONFIRM);
    Frame("autosave_overwrite.png");
    ASSERT_EQ(GameErrorDisplay, 1);
    EXPECT_EQ(std::u16string(GameErrorMenu.headline), u"Overwrite");
    const float cx = GameErrorMenu.x + GameErrorMenu.width * 0.5f;
    const float cy = GameErrorMenu.y + GameErrorMenu.height * 0.5f;
    EXPECT_NEAR(cx, 0.5f, 0.01f);
    EXPECT_NEAR(cy, 0.5f, 0.01f);
    EXPECT_GT(GameErrorMenu.width, 0.45f);
}
