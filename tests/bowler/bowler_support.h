// Fixture for the bowler tests: the engine with the game's plug-ins on the recording backend (or
// GL on the headless context), the generated disc as the file system, a world bundle with a
// camera and both lights as the drawn world, and a count of the engine's live allocations.
#pragma once
#include "GCN/dlfs.h"
#include "bowler/bowler.h"
#include "bowler/hanim.h"
#include "dvd/dvd.h"
#include "match/scene.h"
#include "pc/pcconfig.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "rwcore.h"
#include "rwhost.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace bowlertest {

// Engine blocks alive (allocated and not yet freed).
inline long& LiveBlocks()
{
    // Being a static inside an inline function, this is one counter for the whole program, however
    // many test files include the header.
    static long count = 0;
    return count;
}
inline void* CountMalloc(size_t n)
{
    // malloc(0) may return null, which a caller would take for a failure, so an empty request gets
    // one byte and counts as a live block.
    void* p = std::malloc(n ? n : 1);
    if (p)
        LiveBlocks()++;
    return p;
}
inline void CountFree(void* p)
{
    // Null is ignored, as free ignores it. Counting it would push the total below the number of
    // blocks really alive.
    if (p) {
        LiveBlocks()--;
        std::free(p);
    }
}
inline void* CountRealloc(void* p, size_t n)
{
    // Only the two edge cases change the count: a null block is a new allocation (+1) and a size
    // of 0 is a free (-1). A plain resize replaces one block with one. If it fails, the old block
    // stays alive, so the count is still right.
    if (!p)
        return CountMalloc(n);
    if (n == 0) {
        CountFree(p);
        return nullptr;
    }
    return std::realloc(p, n);
}
inline void* CountCalloc(size_t n, size_t size)
{
    void* p = std::calloc(n ? n : 1, size ? size : 1);
    if (p)
        LiveBlocks()++;
    return p;
}

// The recording log's records of one kind.
inline std::vector<RwTraceRecord> Records(RwTraceKind kind)
{
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    std::vector<RwTraceRecord> out;
    for (RwInt32 i = 0; i < n; i++)
        if (r[i].kind == kind)
            out.push_back(r[i]);
    return out;
}

// SetUp starts the engine, opens the disc file system and then builds the world. TearDown undoes
// this from the world down to the engine. A derived fixture calls the base SetUp first for engine
// objects of its own, and destroys them before the base TearDown.
class BowlerWorld : public ::testing::Test {
protected:
    _BSPWorld bundle = {};
    // SetUp reads this, so a derived fixture must assign it before calling the base SetUp, as
    // BowlerPictures does for GL.
    RwBackendType backend = rwBACKENDTRACE;
    int fsInstance = 0;

    void SetUp() override
    {
        static bool attached = false;
        if (!attached) {
            attached = true;
            AttachPlugins();  // once per process (the model kit may have attached them already)
        }
        if (backend == rwBACKENDGL) {
            // Host video comes up before the engine selects GL. TearDown shuts it down last, once
            // the engine has let the backend go.
            VIInit();
            ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        }
        ASSERT_TRUE(RwEngineSetBackend(backend));
        static RwMemoryFunctions memory = {CountMalloc, CountFree, CountRealloc, CountCalloc};
        // The engine goes through Init, Open and Start in this order. A failed ASSERT leaves SetUp
        // and skips the test body, but GoogleTest still runs TearDown.
        ASSERT_TRUE(RwEngineInit(&memory, 0, 0));
        RwEngineOpenParams params = {nullptr};
        ASSERT_TRUE(RwEngineOpen(&params));
        ASSERT_TRUE(RwEngineStart());
        RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
        RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
        // Saves the stock reader before replacing it. In the other order DefaultTextureRead would
        // hold DolphinTextureRead itself.
        DefaultTextureRead = RwTextureGetReadCallBack();
        RwTextureSetReadCallBack(DolphinTextureRead);
        if (std::getenv("PINVALE_TEST_LOG"))
            PCGetConfig().log = true;
        if (const char* disc = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = disc;
        DVDTestSetSynchronous(TRUE);
        _rwDolphinFSOpen(&fsInstance, 0, 48);

        // RwBBox takes the upper corner first, so the world reaches 2000 units from the origin
        // along each axis.
        RwBBox box = {{2000, 2000, 2000}, {-2000, -2000, -2000}};
        bundle.world = RpWorldCreate(&box);
        bundle.camera = CameraCreate(640, 480, 1);
        ASSERT_NE(bundle.camera, nullptr);
        RwCameraSetNearClipPlane(bundle.camera, 1.0f);
        RwCameraSetFarClipPlane(bundle.camera, 2000.0f);
        RpWorldAddCamera(bundle.world, bundle.camera);
        bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
        bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
        WorldPointer = &bundle;
        // These globals outlive a test, so each one starts from the same level, mode and head size
        // whatever the test before it set.
        CurrentLevel = 0;
        GameMode = GM_OPENPLAY;
        BigHeadMode = 0;
        BowlingBall = nullptr;
    }

    void TearDown() override
    {
        BowlerUnloadModelFiles();
        BowlingBall = nullptr;
        WorldPointer = nullptr;
        // The world still refers to the camera and the lights, so they are taken out of it before
        // they are destroyed.
        if (bundle.world) {
            RpWorldRemoveCamera(bundle.world, bundle.camera);
            RpWorldRemoveLight(bundle.world, bundle.ambient);
            RpWorldRemoveLight(bundle.world, bundle.directional);
        }
        RpLightDestroy(bundle.ambient);
        if (bundle.directional) {
            // The frame is fetched first because the light no longer leads to it once detached. It
            // is then destroyed separately from the light.
            RwFrame* frame = RpLightGetFrame(bundle.directional);
            RpLightSetFrame(bundle.directional, nullptr);
            RwFrameDestroy(frame);
            RpLightDestroy(bundle.directional);
        }
        CameraDestroy(bundle.camera);
        RpWorldDestroy(bundle.world);
        bundle = {};
        _rwDolphinFSClose(&fsInstance, 0, 48);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        RwEngineSetBackend(rwBACKENDNONE);
        if (backend == rwBACKENDGL)
            VIHostShutdown();
    }

    // A record of the character with its model attached, as the roster and BowlerSetModels give it.
    static void Attach(_MYBOWLER* b, BowlerModelType model)
    {
        *b = _MYBOWLER{};
        b->inUse = 1;
        b->model = model;
        b->approachType = aBowlerFiles[model].approachType;
        // Odd approach types are left-handed: type 3 gives 1, type 2 gives 0.
        b->leftHanded = b->approachType % 2;
        BowlerSetModel(b, model);
    }

    // The result points into the hierarchy's own array and is no copy: it changes with the next
    // animation update and ends with the clump. It is null when the clump has no hierarchy.
    static RwMatrix* Bones(_MYBOWLER* b)
    {
        RpHAnimHierarchy* h = GetHierarchy(b->clump);
        return h ? RpHAnimHierarchyGetMatrixArray(h) : nullptr;
    }
};

}  // namespace bowlertest
