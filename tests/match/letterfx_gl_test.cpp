// Headless GL pictures of a 3-D letter message from the generated disc's letter set: "Strike!"
// in brass at rest and mid-entry. The pictures land in screenshots/letters/ of the build folder;
// the checks make sure the word is drawn where the layout puts it.
#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "dvd/dvd.h"
#include "engine/engine_fixture.h"
#include "match/letterfx.h"
#include "pc/pcconfig.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "text/font.h"
#include "vi/vi.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct LetterPictures : ::testing::Test {
    _BSPWorld bundle = {};
    std::vector<RwUInt8> pixels;
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "letters";

    void SetUp() override
    {
        AttachWorldPlugins();
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        if (const char* disc = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = disc;
        DVDTestSetSynchronous(TRUE);
        static int instance;
        _rwDolphinFSOpen(&instance, 0, 48);
        Font_SetLanguage(LANGUAGE_ENGLISH);
        FUCOpen(const_cast<char*>("GCNFUCS/BWLALLEY.FUC"), 0, 0);
        LoadLetterFXTextures();
        LoadLetterFXGeometry();
        FUCClose();
        _rwDolphinFSClose(&instance, 0, 48);  // host files again, for the pictures
        RwBBox box = {{1000, 1000, 10000}, {-1000, -1000, -1000}};
        bundle.world = RpWorldCreate(&box);
        bundle.camera = CameraCreate(640, 480, 1);
        ASSERT_NE(bundle.camera, nullptr);
        RwCameraSetFarClipPlane(bundle.camera, 30000);
        RwCameraSetNearClipPlane(bundle.camera, 1);
        CameraSize(bundle.camera, nullptr, 0.4f, 4.0f / 3.0f);
        RpWorldAddCamera(bundle.world, bundle.camera);
        bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
        bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
        WorldPointer = &bundle;
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        WorldPointer = nullptr;
        UnLoadLetterFXAssets();
        RpWorldRemoveCamera(bundle.world, bundle.camera);
        RpWorldRemoveLight(bundle.world, bundle.ambient);
        RpWorldRemoveLight(bundle.world, bundle.directional);
        RpLightDestroy(bundle.ambient);
        RwFrame* lightFrame = RpLightGetFrame(bundle.directional);
        RpLightSetFrame(bundle.directional, nullptr);
        RwFrameDestroy(lightFrame);
        RpLightDestroy(bundle.directional);
        RpWorldDestroy(bundle.world);
        CameraDestroy(bundle.camera);
        StopEngine();
        VIHostShutdown();
    }
    // One frame: a backdrop, then the message over it as the scene renderer draws it.
    void Frame()
    {
        RwRGBA backdrop = {30, 40, 70, 255};
        RwCameraClear(bundle.camera, &backdrop, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RenderLetterFX(nullptr);
    }
    void Shoot(const char* name)
    {
        RwRaster* r = RwCameraGetRaster(bundle.camera);
        pixels.assign(640 * 480 * 4, 0);
        ASSERT_TRUE(RwRasterReadPixels(r, pixels.data()));
        for (size_t k = 3; k < pixels.size(); k += 4)
            pixels[k] = 255;
        EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), pixels.data(), 640, 480));
    }
    // Pixels in the box that are brass (warm, bright), not the backdrop.
    int Brass(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const RwUInt8* p = pixels.data() + (static_cast<size_t>(y) * 640 + x) * 4;
                if (p[0] > 90 && p[0] > p[2] + 40)
                    n++;
            }
        return n;
    }
};

}  // namespace

TEST_F(LetterPictures, StrikeInBrassAtRestAndMidEntry)
{
    ASSERT_EQ(NumLetters, 70);
    ASSERT_NE(BrassMap, nullptr);
    InitRandom(1);
    InitializeLetterFX(u"Strike!", 0);
    // The slide that collects the letters from the right, four fifths of the way in.
    ActiveEntry = EntryFunctions[2];
    InitializeFunctions[2]();
    for (int frame = 1; frame <= 48; frame++)
        Frame();
    Shoot("strike_entry_slide.png");
    EXPECT_GT(Brass(0, 0, 640, 480), 2000) << "the letters are on their way in";
    // The zoom that turns the word about x, shown on its way in and then at rest.
    ActiveEntry = EntryFunctions[1];
    InitializeFunctions[1]();
    LettersStage = 0;
    LetterTimer = 0;
    for (int frame = 1; frame <= 165; frame++)
        Frame();
    Shoot("strike_entry_zoom.png");
    EXPECT_EQ(LettersStage, 0);
    EXPECT_GT(Brass(0, 0, 640, 480), 500) << "the word is on its way in";
    while (LettersStage == 0)
        Frame();
    Frame();
    Shoot("strike_rest.png");
    EXPECT_EQ(LettersStage, 1);
    // At rest the word spans the middle of the screen: brass left and right of the centre, and
    // nothing near the top and bottom edges.
    EXPECT_GT(Brass(120, 180, 320, 300), 2000);
    EXPECT_GT(Brass(320, 180, 520, 300), 2000);
    EXPECT_EQ(Brass(0, 0, 640, 60), 0);
    EXPECT_EQ(Brass(0, 420, 640, 480), 0);
}

TEST_F(LetterPictures, EachLetterOfTheSetFitsItsAdvance)
{
    ASSERT_EQ(NumLetters, 70);
    // Every character with a model: its ink is at most its advance, centred on its place.
    for (int c = 0; c < 256; c++) {
        const int index = LetterFXASCIITranslation[c];
        if (index < 0 || c == 0x60)  // the grave accent borrows the model of 0x80
            continue;
        RpAtomic* atomic = nullptr;
        RpClumpForAllAtomics(LetterClumps[index], GetAtomic, &atomic);
        ASSERT_NE(atomic, nullptr) << c;
        RpGeometry* g = RpAtomicGetGeometry(atomic);
        const RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
        float x0 = v[0].x, x1 = v[0].x;
        for (int k = 0; k < RpGeometryGetNumVertices(g); k++)
            x0 = std::min(x0, v[k].x), x1 = std::max(x1, v[k].x);
        const float width = static_cast<float>(LetterFXWidth[c]);
        EXPECT_LE(x1 - x0, width + 0.01f) << "character " << c;
        EXPECT_GE(x1 - x0, 0.25f * width) << "character " << c;
        EXPECT_NEAR(x0 + x1, 0, 0.01f) << "character " << c;
        if (c == 'M') {
            EXPECT_NEAR(x1 - x0, 82, 10);
        }
    }
    // A look at wide and narrow letters and the four symbols, at rest.
    InitializeLetterFX(u"Wil,\u0080\u0081\u0082\u0083", 0);
    ActiveEntry = EntryFunctions[2];
    InitializeFunctions[2]();
    for (int frame = 1; frame <= 61; frame++)
        Frame();
    Shoot("symbols.png");
    EXPECT_GT(Brass(0, 0, 640, 480), 2000);
}
