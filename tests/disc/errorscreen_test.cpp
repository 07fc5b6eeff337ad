// The disc-error screen drawn through the engine's recording backend.
#include "GCN/diskerror.h"
#include "GCN/dlfs.h"
#include "text/font.h"
#include "shell/rware.h"
#include "rwhost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<RwTraceRecord> Records(RwTraceKind kind)
{
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    std::vector<RwTraceRecord> out;
    for (RwInt32 i = 0; i < n; i++)
        if (r[i].kind == kind)
            out.push_back(r[i]);
    return out;
}

TEST(DiskErrorScreen, FileSystemPlugInErrorWorldAndFrames)
{
    ASSERT_TRUE(RwEngineSetBackend(rwBACKENDTRACE));
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    // The disc file system is a plug-in: its functions are in while the engine is open.
    EXPECT_EQ(DolphinInstallFileSystem(), 1);
    RwEngineOpenParams params = {nullptr};
    ASSERT_TRUE(RwEngineOpen(&params));
    EXPECT_EQ(RwOsGetFileInterface()->rwfopen, dlFopen);
    EXPECT_EQ(RwOsGetFileInterface()->rwfread, dlFread);
    ASSERT_TRUE(RwEngineStart());
    RsGlobal.width = 640;
    RsGlobal.height = 480;

    GCNDiskErrorDisplayInit();
    ASSERT_NE(ErrorWorldPointer, nullptr);
    RwCamera* camera = ErrorWorld.camera;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(RwCameraGetFarClipPlane(camera), 10000.0f);
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 1.0f);
    const RwV3d* pos = &RwFrameGetLTM(RwCameraGetFrame(camera))->pos;
    EXPECT_FLOAT_EQ(pos->x, 160.0f);
    EXPECT_FLOAT_EQ(pos->y, 275.0f);
    EXPECT_FLOAT_EQ(pos->z, -600.0f);

    Font_SetBuffering(1);
    GCNDiskErrorResetCounters();
    RwTraceClear();
    GCNDiskErrorDisplay(GCNDiskErrorText(DVD_STATE_COVER_OPEN), nullptr, 2);
    EXPECT_EQ(GCNDiskErrorFramesShown(), 2);
    EXPECT_EQ(Records(rwTRACESHOW).size(), 2u);
    std::vector<RwTraceRecord> clears = Records(rwTRACECLEAR);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].object, camera);
    EXPECT_EQ(clears[0].colour.alpha, 0);  // the background colour with a text
    EXPECT_EQ(Font_GetBuffering(), 1);     // buffering is back as it was

    RwTraceClear();
    RwRGBA red = {200, 0, 0, 255};
    GCNDiskErrorDisplay(nullptr, &red, 1);  // without a text the colour is the clear colour
    clears = Records(rwTRACECLEAR);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].colour.red, 200);

    GCNDiskErrorDisplayTerm();
    EXPECT_EQ(ErrorWorldPointer, nullptr);
    RwEngineStop();
    RwEngineClose();
    EXPECT_NE(RwOsGetFileInterface()->rwfopen, dlFopen);
    RwEngineTerm();
    RwEngineSetBackend(rwBACKENDNONE);
}

}  // namespace
