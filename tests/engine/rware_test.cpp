// Engine start-up module: cameras, view windows, pin level of detail, dictionary clean-up.
#include "engine_fixture.h"
#include "dvd/dvd.h"
#include "shell/debug.h"
#include "text/font.h"
#include "shell/rware.h"
#include "match/scene.h"
#include "standin/standin.h"
#include "frontend/loadscr.h"
#include "bowler/bowler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

struct RwareTest : EngineTest {};

TEST_F(RwareTest, ViewWindowGivesTheLargerSideTheFullValue)
{
    // The last argument decides on the depth buffer: 0 makes none, while the next test passes 1
    // and gets one.
    RwCamera* cam = CameraCreate(64, 48, 0);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(RwCameraGetZRaster(cam), nullptr);
    struct Case {
        float w, h, vw, x, y;
    } cases[] = {{640, 480, 0.4f, 0.4f, 0.3f}, {480, 640, 0.4f, 0.3f, 0.4f}, {100, 100, 0.5f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        // The larger side gets the value itself and the other is scaled by the ratio of the sides:
        // for 640 by 480, 0.4 * 480 / 640 = 0.3.
        CameraSetViewWindow(cam, c.w, c.h, c.vw);
        EXPECT_FLOAT_EQ(RwCameraGetViewWindow(cam)->x, c.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(RwCameraGetViewWindow(cam)->y, c.y) << c.w << "x" << c.h;
    }
    CameraDestroy(cam);
    // Destroying a null camera has to be harmless, which the bundle clean-up further down depends
    // on.
    CameraDestroy(nullptr);
}

TEST_F(RwareTest, CameraSizeRebuildsTheRastersAndTheViewWindow)
{
    RwCamera* cam = CameraCreate(640, 480, 1);
    ASSERT_NE(RwCameraGetZRaster(cam), nullptr);
    RwRect rect = {0, 0, 320, 480};
    CameraSize(cam, &rect, 0.4f, 4.0f / 3.0f);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(cam)), 320);
    EXPECT_EQ(RwRasterGetHeight(RwCameraGetZRaster(cam)), 480);
    // The rect is taller than it is wide, so the height gets the full 0.4 and the width 0.4 * 320
    // / 480, about 0.267.
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(cam)->x, 0.4f * 320 / 480);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(cam)->y, 0.4f);
    RwRect empty = {0, 0, 0, 100};
    CameraSize(cam, &empty, 0.9f, 1.0f);
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(cam)), 320) << "an empty rect changes nothing";
    // Rasters too large to make: both come back at the size of the first call, view window kept.
    RwRect huge = {0, 0, 9000, 100};
    CameraSize(cam, &huge, 0.9f, 1.0f);
    // The fallback is the 640 by 480 the camera was created with, not the 320 by 480 it had just
    // before.
    EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(cam)), 640);
    EXPECT_EQ(RwRasterGetHeight(RwCameraGetZRaster(cam)), 480);
    // Still the value from the first resize: neither the empty nor the oversized rect let its 0.9
    // through.
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(cam)->y, 0.4f);
    CameraDestroy(cam);
}

TEST_F(RwareTest, PinLevelOfDetailByDepthAlongTheView)
{
    RwCamera* cam = CameraCreate(64, 48, 0);
    RwV3d y = {0, 1, 0}, at = {10, 5, -20};
    // Turning and moving the camera makes the test fail if depth were taken along a world axis or
    // from the origin.
    RwFrameRotate(RwCameraGetFrame(cam), &y, 30.0f, rwCOMBINEREPLACE);
    RwFrameTranslate(RwCameraGetFrame(cam), &at, rwCOMBINEPOSTCONCAT);
    const RwMatrix* m = RwFrameGetLTM(RwCameraGetFrame(cam));
    // The level changes exactly at 150, which already belongs to the far side.
    struct Case {
        float depth;
        RwInt32 level;
    } cases[] = {{149, 0}, {150, 2}, {600, 2}, {1000, 2}};
    for (const Case& c : cases) {
        // The pin sits at that depth, off to the side: only the depth counts.
        RwV3d pos = m->pos;
        RwV3dIncrementScaled(&pos, &m->at, c.depth);
        // At depth 149 the sideways step makes the straight distance about 154.3, past the limit,
        // yet level 0 is still expected.
        RwV3dIncrementScaled(&pos, &m->right, 40.0f);
        EXPECT_EQ(PinLODForPosition(cam, &pos), c.level) << c.depth;
    }
    CameraDestroy(cam);
}

// Returning the dictionary carries the walk on to the next one, so the counter ends at the total.
static RwTexDictionary* CountDict(RwTexDictionary* d, void* n)
{
    ++*static_cast<int*>(n);
    return d;
}

TEST_F(RwareTest, DictionaryCleanUpSparesFontBowlerAndLoadScreen)
{
    RwTexDictionary* spared[3] = {RwTexDictionaryCreate(), RwTexDictionaryCreate(), RwTexDictionaryCreate()};
    // The clean-up recognises the dictionaries to keep by these globals, so they must be set
    // before it runs.
    pFontTexDict = spared[0];
    pBowlerTexDict = spared[1];
    pLoadTexDict = spared[2];
    RwTexDictionary* scene = RwTexDictionaryCreate();
    for (RwTexDictionary* d : {spared[0], spared[1], spared[2], scene}) {
        RwRaster* r = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwTexture* t = RwTextureCreate(r);
        RwTextureSetName(t, "T");
        RwTexDictionaryAddTexture(d, t);
    }
    // A scene texture held three times is still freed (ASan would see a leak otherwise).
    RwTextureAddRef(RwTexDictionaryFindNamedTexture(scene, "T"));
    RwTextureAddRef(RwTexDictionaryFindNamedTexture(scene, "T"));

    RwTexDictionaryForAllTexDictionaries(TexDictDestroyCB, nullptr);
    int count = 0;
    RwTexDictionaryForAllTexDictionaries(CountDict, &count);
    // Four dictionaries went in and only the scene's is gone.
    EXPECT_EQ(count, 3);
    for (RwTexDictionary* d : spared) {
        EXPECT_EQ(RwTexDictionaryGetNumTextures(d), 1);
        // A count of 1 shows that the clean-up left the textures in the kept dictionaries alone
        // too.
        EXPECT_EQ(RwTextureGetRefCount(RwTexDictionaryFindNamedTexture(d, "T")), 1);
        RwTexDictionaryDestroy(d);
    }
    // The dictionaries are destroyed by now, so the globals must not go on pointing at them when
    // later tests run.
    pFontTexDict = pBowlerTexDict = pLoadTexDict = nullptr;
}

TEST_F(RwareTest, DolphinTextureReadPrefersTheConsoleFormat)
{
    RwImage* im = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(im);
    // Each image gets its own first byte (200 and 100 in the PNGs, 50 in the DDS), so the byte
    // read back tells which file was used.
    RwImageGetPixels(im)[0] = 200;
    RwImageWrite(im, (::testing::TempDir() + "BOTH.png").c_str());
    RwImageGetPixels(im)[0] = 100;
    RwImageWrite(im, (::testing::TempDir() + "ONLYPNG.png").c_str());
    RwImageDestroy(im);
    // A DDS with a different first pixel.
    RwImage* dds = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(dds);
    RwImageGetPixels(dds)[0] = 50;
    extern RwImage* RtDDSImageWrite(RwImage*, const RwChar*);
    RtDDSImageWrite(dds, (::testing::TempDir() + "BOTH.DDS").c_str());
    RwImageDestroy(dds);
    // Textures are asked for by bare name below, so the image path has to lead to the folder just
    // written.
    RwImageSetPath(::testing::TempDir().c_str());

    // The previous reader has to be saved before it is replaced. It is put back at the end so that
    // later reads are not affected.
    DefaultTextureRead = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack(DolphinTextureRead);
    RwTexDictionary* d = RwTexDictionaryCreate();
    // Textures that are read in join the current dictionary, so destroying it at the end frees
    // them as well.
    RwTexDictionarySetCurrent(d);
    struct Case {
        const char* name;
        int firstByte;
    } cases[] = {{"BOTH", 50}, {"ONLYPNG", 100}};
    for (const Case& c : cases) {
        RwTexture* t = RwTextureRead(c.name, nullptr);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(RwTextureGetDictionary(t), d) << c.name;
        EXPECT_EQ(RwRasterGetPixels(RwTextureGetRaster(t))[0], c.firstByte) << c.name;
    }
    EXPECT_EQ(RwTextureRead("NOWHERE", nullptr), nullptr);
    RwTextureSetReadCallBack(DefaultTextureRead);
    RwTexDictionaryDestroy(d);
}

// The engine heap's live blocks, so a test can tell that a pointer still held was freed.
static std::set<void*> LiveBlocks;
// A request for zero bytes becomes one byte, because malloc(0) may return null, which would look
// like a failed allocation.
static void* TrackMalloc(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    LiveBlocks.insert(p);
    return p;
}
static void TrackFree(void* p)
{
    // A null pointer passes through harmlessly: erasing an absent key and freeing null both do
    // nothing.
    LiveBlocks.erase(p);
    std::free(p);
}
static void* TrackRealloc(void* p, size_t n)
{
    void* q = std::realloc(p, n ? n : 1);
    // When realloc fails the old block stays valid, so the record changes only on success. The
    // block may also come back at the same address, which is why the old entry is erased before
    // the new one is inserted.
    if (q) {
        LiveBlocks.erase(p);
        LiveBlocks.insert(q);
    }
    return q;
}
static void* TrackCalloc(size_t n, size_t size)
{
    void* p = std::calloc(n ? n : 1, size ? size : 1);
    LiveBlocks.insert(p);
    return p;
}

// Starts the engine by hand instead of through a fixture, because the tracking functions have to
// be given to RwEngineInit before the engine allocates anything.
TEST(RwareGrab, ScreenGrabLeavesTheRastersPixelStoreAlone)
{
    ASSERT_TRUE(RwEngineSetBackend(rwBACKENDTRACE));
    RwMemoryFunctions tracked = {TrackMalloc, TrackFree, TrackRealloc, TrackCalloc};
    ASSERT_TRUE(RwEngineInit(&tracked, 0, 0));
    RwEngineOpenParams params = {nullptr};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_TRUE(RwEngineStart());
    RwCamera* cam = CameraCreate(8, 4, 0);
    RwRaster* raster = RwCameraGetRaster(cam);

    // No store: one is lent for the lock and taken back.
    RwImage* a = psGrabScreen(cam);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RwImageGetWidth(a), 8);
    EXPECT_EQ(RwImageGetHeight(a), 4);
    EXPECT_EQ(RwRasterGetPixels(raster), nullptr);
    RwImageDestroy(a);

    // A store of its own (left by an earlier lock) is still the raster's, and still allocated.
    ASSERT_NE(RwRasterLock(raster, 0, rwRASTERLOCKREAD), nullptr);
    RwRasterUnlock(raster);
    RwUInt8* own = RwRasterGetPixels(raster);
    RwImage* b = psGrabScreen(cam);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RwRasterGetPixels(raster), own);
    // An unchanged pointer alone proves little, since it could point at a freed block; the list of
    // live blocks settles it.
    EXPECT_EQ(LiveBlocks.count(own), 1u) << "the raster's own pixels were freed";
    RwImageDestroy(b);
    EXPECT_EQ(psGrabScreen(nullptr), nullptr);

    CameraDestroy(cam);
    // There is no fixture here to shut the engine down.
    StopEngine();
}

struct RwareWorldTest : WorldTest {
    // The writer is a plain function pointer, so a lambda passed in cannot capture anything. The
    // stream is closed before the path is returned, so the file is complete when it is read.
    std::string Write(const char* name, void (*fn)(RwStream*))
    {
        std::string path = ::testing::TempDir() + name;
        RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
        fn(s);
        RwStreamClose(s, nullptr);
        return path;
    }
    // Copes with a partly filled bundle, as a failed load leaves null members. Each light is
    // detached before its frame is destroyed, and the world goes after the lights and the camera.
    static void Unload(_BSPWorld* b)
    {
        for (RpLight* light : {b->ambient, b->directional}) {
            if (!light)
                continue;
            RwFrame* f = RpLightGetFrame(light);
            RpLightSetFrame(light, nullptr);
            RwFrameDestroy(f);
            RpLightDestroy(light);
        }
        CameraDestroy(b->camera);
        if (b->world)
            RpWorldDestroy(b->world);
        *b = {};
    }
};

TEST_F(RwareWorldTest, CreateBSPFillsTheBundleOnlyFromAWorldChunk)
{
    std::string world = Write("bsp_world.dff", [](RwStream* s) {
        RwBBox box = {{100, 100, 100}, {-100, -100, -100}};
        RpWorld* w = RpWorldCreate(&box);
        RpWorldStreamWrite(w, s);
        RpWorldDestroy(w);
    });
    // A well-formed chunk of another kind, so the file opens and reads but holds no world.
    std::string other = Write("bsp_other.dff", [](RwStream* s) {
        RwStreamWriteChunkHeader(s, rwID_TEXDICTIONARY, 4);
        RwUInt32 zero = 0;
        RwStreamWrite(s, &zero, 4);
    });
    // The sizes agree, 12 bytes of inner header plus 4 of data making 16, but the data is far too
    // short to describe a world.
    std::string damaged = Write("bsp_damaged.dff", [](RwStream* s) {
        RwStreamWriteChunkHeader(s, rwID_WORLD, 16);
        RwStreamWriteChunkHeader(s, rwID_STRUCT, 4);
        RwUInt32 zero = 0;
        RwStreamWrite(s, &zero, 4);
    });
    std::string missing = ::testing::TempDir() + "bsp_missing.dff";
    RsGlobal = {640, 480};
    // noSetup still loads the world and makes a camera, but it creates no lights and leaves the
    // camera outside the world.
    struct Case {
        const std::string* file;
        int noSetup;
        bool world, camera, setUp;
    } cases[] = {
        {&world, 0, true, true, true},      {&world, 1, true, true, false},
        {&other, 0, false, false, false},   {&damaged, 0, false, false, false},  // as if there were no world chunk
        {&missing, 0, false, false, false},
    };
    char path[] = "";
    for (const Case& c : cases) {
        _BSPWorld b = {};
        b.world = reinterpret_cast<RpWorld*>(&b);  // replaced, even when nothing loads
        CreateBSP(path, const_cast<char*>(c.file->c_str()), &b, c.noSetup);
        SCOPED_TRACE(*c.file + (c.noSetup ? " noSetup" : ""));
        EXPECT_EQ(b.world != nullptr, c.world);
        EXPECT_EQ(b.camera != nullptr, c.camera);
        EXPECT_EQ(b.ambient != nullptr, c.setUp);
        EXPECT_EQ(b.directional != nullptr, c.setUp);
        if (b.camera) {
            EXPECT_EQ(RwCameraGetWorld(b.camera), c.setUp ? b.world : nullptr);
            EXPECT_EQ(RwRasterGetWidth(RwCameraGetRaster(b.camera)), 640);
            EXPECT_NE(RwCameraGetZRaster(b.camera), nullptr);
        }
        if (c.setUp) {
            EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(b.camera), 30000.0f);
            EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(b.camera), 1.0f);
            EXPECT_FLOAT_EQ(RwCameraGetViewWindow(b.camera)->x, 0.4f);
            // The same rule as for any camera: 640 by 480 with 0.4 gives 0.4 * 480 / 640 = 0.3 for
            // the height.
            EXPECT_FLOAT_EQ(RwCameraGetViewWindow(b.camera)->y, 0.3f);
            EXPECT_EQ(RpLightGetWorld(b.ambient), b.world);
            EXPECT_EQ(RpLightGetWorld(b.directional), b.world);
            EXPECT_FLOAT_EQ(RpLightGetColor(b.directional)->red, 0.75f);
            // Turned 35 degrees about x, then -45 about y: it points down and away.
            const RwMatrix* m = RwFrameGetLTM(RpLightGetFrame(b.directional));
            // Turning about y leaves the y component alone, so only the 35 degrees show here: -sin
            // 35 is about -0.574.
            EXPECT_NEAR(m->at.y, -std::sin(35.0f * 3.14159265f / 180.0f), 1e-5f);
        }
        Unload(&b);
    }
}

// Start-up runs in a fresh child process: it installs the engine heap and the disc file system
// for the rest of the process it runs in.
static std::string StartUpLog;
static void KeepLine(const char* line) { StartUpLog += line; }

// Returns the number of failed checks, which becomes the child's exit code. Each failure also
// prints its reason, and the checks carry on after one.
static int StartUpProblems()
{
    // The sink goes in before start-up so that the lines printed during it are caught.
    DebugSetSink(KeepLine);
    int problems = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "start-up: %s\n", what);
            problems++;
        }
    };
    // Has to be checked before the initialise call, since it is about the value the program loads
    // with.
    check(WorldPointer == &GeometryWorld, "the drawn world is not the match's at load");
    check(RsRwInitialize() == 1, "did not report success");
    check(DVDGetAutoFatalMessaging() == TRUE, "the disc library shows no fatal messages of its own");
    check(RwTextureGetReadCallBack() == DolphinTextureRead, "texture reader not installed");
    check(DefaultTextureRead && DefaultTextureRead != DolphinTextureRead, "previous texture reader not kept");
    check(RsGlobal.width == 640 && RsGlobal.height == 480, "screen size");
    check(StartUpLog.find("Width 640 Height 480\n") != std::string::npos, "no size line");
    // Finding no failure means something only because the size line above shows that the log was
    // being captured.
    check(StartUpLog.find("FAILED") == std::string::npos, "an image format did not register");
    return problems;
}

TEST(RwareStartUpDeathTest, StartUpOpensTheEngineAndInstallsTheTextureReader)
{
    // In this style the child runs the test program again from the start instead of going on from
    // a fork, so it carries no engine state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::_Exit ends the child at once, without exit handlers or static destructors, so nothing
    // after the checks can change the exit code.
    EXPECT_EXIT(std::_Exit(StartUpProblems()), ::testing::ExitedWithCode(0), "");
}
