// Starts the engine for one test: the recording backend, or (GLTest) the GL backend on the
// headless context.
#pragma once
#include "rtbmp.h"
#include "rtpng.h"
#include "rwcore.h"
#include "rwhost.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <vector>

inline void StartEngine(RwBackendType backend)
{
    ASSERT_TRUE(RwEngineSetBackend(backend));
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    RwEngineOpenParams params = {nullptr};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_TRUE(RwEngineStart());
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImageSetPath("");
}

inline void StopEngine()
{
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    RwEngineSetBackend(rwBACKENDNONE);
}

struct EngineTest : ::testing::Test {
    void SetUp() override
    {
        StartEngine(rwBACKENDTRACE);
        RwTraceClear();
    }
    void TearDown() override { StopEngine(); }
};

// The recording log's records of one kind.
inline std::vector<RwTraceRecord> TraceOf(RwTraceKind kind)
{
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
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
    RwCameraSetRaster(c, RwRasterCreate(w, h, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(c, RwRasterCreate(w, h, 0, rwRASTERTYPEZBUFFER));
    return c;
}
inline void DestroyTestCamera(RwCamera* c)
{
    RwFrame* f = RwCameraGetFrame(c);
    RwCameraSetFrame(c, nullptr);
    RwFrameDestroy(f);
    RwRasterDestroy(RwCameraGetRaster(c));
    RwRasterDestroy(RwCameraGetZRaster(c));
    RwCameraDestroy(c);
}
