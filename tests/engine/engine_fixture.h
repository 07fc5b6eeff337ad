// The engine tests' fixtures: the engine started for one test on the recording backend, or
// (GLTest) the GL backend on the headless context; with the world layer and toolkits attached
// (WorldTest), and small builders of test geometry.
#pragma once
#include "rpcollis.h"
#include "rpdmorph.h"
#include "rphanim.h"
#include "rplodatm.h"
#include "rpmatfx.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "rttoc.h"
#include "rwcore.h"
#include "rwhost.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <vector>

// The backend is chosen before the engine is initialised, and the other stages must follow in this
// order. A failed stage returns from here at once, so later ones are not tried.
inline void StartEngine(RwBackendType backend)
{
    ASSERT_TRUE(RwEngineSetBackend(backend));
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    RwEngineOpenParams params = {nullptr};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_TRUE(RwEngineStart());
    // The formats are looked up by file name extension, so tests can read and write images by
    // name.
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImageSetPath("");
}

inline void StopEngine()
{
    // Undoes the start-up stages in reverse order. The backend is reset last, leaving the next
    // test free to choose another.
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    RwEngineSetBackend(rwBACKENDNONE);
}

struct EngineTest : ::testing::Test {
    void SetUp() override
    {
        StartEngine(rwBACKENDTRACE);
        // Drops whatever start-up recorded, so a test sees only its own records.
        RwTraceClear();
    }
    void TearDown() override { StopEngine(); }
};

// The recording log's records of one kind.
inline std::vector<RwTraceRecord> TraceOf(RwTraceKind kind)
{
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    // Records are copied out, so the result stays valid after the log is cleared or grows.
    std::vector<RwTraceRecord> out;
    for (RwInt32 i = 0; i < n; i++)
        if (r[i].kind == kind)
            out.push_back(r[i]);
    return out;
}

// A camera with a colour (and depth) raster and a frame, for tests.
inline RwCamera* TestCamera(RwInt32 w, RwInt32 h)
{
    RwCamera* c = RwCameraCreate();
    RwCameraSetFrame(c, RwFrameCreate());
    // A depth of 0 asks for the default depth. Both rasters have the same size, as the colour and
    // depth buffers of one camera must.
    RwCameraSetRaster(c, RwRasterCreate(w, h, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(c, RwRasterCreate(w, h, 0, rwRASTERTYPEZBUFFER));
    return c;
}
inline void DestroyTestCamera(RwCamera* c)
{
    RwFrame* f = RwCameraGetFrame(c);
    // The frame is detached before it is destroyed, so the camera never points at a dead frame.
    // The rasters are fetched while the camera still exists, since destroying it does not free
    // them.
    RwCameraSetFrame(c, nullptr);
    RwFrameDestroy(f);
    RwRasterDestroy(RwCameraGetRaster(c));
    RwRasterDestroy(RwCameraGetZRaster(c));
    RwCameraDestroy(c);
}

// Plug-ins attach once per process, before the first engine start.
inline void AttachWorldPlugins()
{
    static bool done = false;
    if (done)
        return;
    // Set before the attach calls, so a failure is reported once and not followed by a second
    // attach in the next test.
    done = true;
    // The world layer comes first because the plug-ins after it extend its geometry, atomics and
    // clumps.
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(RpCollisionPluginAttach());
    ASSERT_TRUE(RpSkinPluginAttach());
    ASSERT_TRUE(RtAnimInitialize());
    ASSERT_TRUE(RpHAnimPluginAttach());
    ASSERT_TRUE(RpLODAtomicPluginAttach());
    ASSERT_TRUE(RpMatFXPluginAttach());
    ASSERT_TRUE(RpDMorphPluginAttach());
    ASSERT_TRUE(RpSplinePluginAttach());
}

struct WorldTest : ::testing::Test {
    RwCamera* camera = nullptr;
    // Derived fixtures override this to run on another backend. It is called from SetUp and not
    // from a constructor, so the override takes effect.
    virtual RwBackendType Backend() const { return rwBACKENDTRACE; }
    void SetUp() override
    {
        // Plug-ins add data to engine objects, so they have to be registered before any such
        // object is created.
        AttachWorldPlugins();
        ASSERT_TRUE(RwEngineSetBackend(Backend()));
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        RwEngineOpenParams params = {nullptr};
        ASSERT_TRUE(RwEngineOpen(&params));
        ASSERT_TRUE(RwEngineStart());
        camera = RwCameraCreate();
        RwCameraSetFrame(camera, RwFrameCreate());
        RwCameraSetRaster(camera, RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(camera, RwRasterCreate(64, 64, 0, rwRASTERTYPEZBUFFER));
        RwTraceClear();
    }
    void TearDown() override
    {
        // The camera and its parts are released while the engine is still running; the engine
        // stages are undone only afterwards.
        RwFrame* f = RwCameraGetFrame(camera);
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(f);
        RwRasterDestroy(RwCameraGetRaster(camera));
        RwRasterDestroy(RwCameraGetZRaster(camera));
        RwCameraDestroy(camera);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        RwEngineSetBackend(rwBACKENDNONE);
    }
    // The atomics drawn (in order) by fn inside one camera update.
    template <typename F> std::vector<const void*> AtomicsDrawn(F fn)
    {
        // Clearing first limits the result to what fn draws. An atomic drawn twice is listed
        // twice, and one that was culled is absent.
        RwTraceClear();
        RwCameraBeginUpdate(camera);
        fn();
        RwCameraEndUpdate(camera);
        std::vector<const void*> out;
        RwInt32 n = 0;
        const RwTraceRecord* r = RwTraceGetRecords(&n);
        for (RwInt32 i = 0; i < n; i++)
            if (r[i].kind == rwTRACEATOMIC)
                out.push_back(r[i].object);
        return out;
    }
    // The colour recorded for the first draw of atomic inside one camera update.
    RwRGBA ColourDrawn(RpAtomic* atomic)
    {
        RwTraceClear();
        RwCameraBeginUpdate(camera);
        RpAtomicRender(atomic);
        RwCameraEndUpdate(camera);
        RwInt32 n = 0;
        const RwTraceRecord* r = RwTraceGetRecords(&n);
        // Matches on the object as well as the kind, and the first match wins if the atomic was
        // drawn in several parts.
        for (RwInt32 i = 0; i < n; i++)
            if (r[i].kind == rwTRACEATOMIC && r[i].object == atomic)
                return r[i].colour;
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the test goes on with a zero colour.
        ADD_FAILURE() << "atomic not drawn";
        return RwRGBA{0, 0, 0, 0};
    }
};

// A triangle in the z = 0 plane facing +z, optionally prelit, with one material.
inline RpGeometry* TriangleGeometry(RwUInt32 flags, RwRGBA prelit = {255, 255, 255, 255},
                                    RwRGBA matColour = {255, 255, 255, 255})
{
    RpGeometry* g = RpGeometryCreate(3, 1, flags | rpGEOMETRYPOSITIONS);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    v[0] = {0, 0, 0};
    v[1] = {1, 0, 0};
    v[2] = {0, 1, 0};
    // The normal and prelight arrays exist only if flags asked for them; otherwise the pointer is
    // null and the fill is skipped.
    if (RwV3d* n = RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(g, 0)))
        for (int i = 0; i < 3; i++)
            n[i] = {0, 0, 1};
    if (RwRGBA* p = RpGeometryGetPreLightColors(g))
        for (int i = 0; i < 3; i++)
            p[i] = prelit;
    RpTriangle* t = RpGeometryGetTriangles(g);
    // The order 0, 1, 2 is counter-clockwise seen from +z, which makes that side the front and
    // agrees with the normals.
    RpGeometryTriangleSetVertexIndices(g, t, 0, 1, 2);
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetColor(m, &matColour);
    RpGeometryTriangleSetMaterial(g, t, m);
    // The geometry took its own reference when the triangle was given the material, so this
    // releases only the local one.
    RpMaterialDestroy(m);
    // Unlocking rebuilds the meshes from the triangles and their materials, so it comes after both
    // are set.
    RpGeometryLock(g, rpGEOMETRYLOCKALL);
    RpGeometryUnlock(g);
    return g;
}

// A clump of one atomic on its own frame below the clump's frame.
inline RpClump* OneAtomicClump(RpGeometry* g, RpAtomic** atomicOut = nullptr)
{
    RpClump* c = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrameAddChild(root, child);
    RpClumpSetFrame(c, root);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetFrame(a, child);
    // The atomic takes its own reference to g; the caller keeps its reference and still has to
    // release it.
    RpAtomicSetGeometry(a, g, 0);
    RpClumpAddAtomic(c, a);
    if (atomicOut)
        *atomicOut = a;
    return c;
}

// The callback returns null to stop after the first atomic. For a clump without atomics it never
// runs and the result is null.
inline RpAtomic* FirstAtomic(RpClump* c)
{
    RpAtomic* out = nullptr;
    RpClumpForAllAtomics(
        c,
        [](RpAtomic* a, void* d) -> RpAtomic* {
            *static_cast<RpAtomic**>(d) = a;
            return nullptr;
        },
        &out);
    return out;
}

// Bytes written to a memory stream by fn(stream).
template <typename F> std::vector<RwUInt8> WriteToMemory(F fn)
{
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    fn(s);
    RwMemory mem = {nullptr, 0};
    // Closing hands over the buffer that the stream allocated while writing, so its address and
    // length are known only now.
    RwStreamClose(s, &mem);
    std::vector<RwUInt8> out(mem.start, mem.start + mem.length);
    // The buffer now belongs to the caller of close and came from the engine's allocator, so it is
    // freed through it once the bytes are copied.
    RwFree(mem.start);
    return out;
}

inline RwStream* ReadFromMemory(std::vector<RwUInt8>& bytes, RwMemory* mem)
{
    // Nothing is copied here: mem points into bytes, so the vector must stay alive and keep its
    // size until the stream is closed.
    mem->start = bytes.data();
    mem->length = static_cast<RwUInt32>(bytes.size());
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, mem);
}
