// Shared set-up for the drawing tests: the engine on the recording backend, a 640 x 480 camera
// with an open update, and the fonts loaded from the generated disc the way the game loads them
// (font 1 from the compiled-in archive, the others from the main-menu and a stage archive).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "rwcore.h"
#include "rwhost.h"
#include "support/fontload.h"
#include "text/font.h"

inline RwCamera* TextTestCamera()
{
    static RwCamera* camera = [] {
        RwEngineInit(nullptr, 0, 0);
        RwEngineOpen(nullptr);
        RwEngineSetBackend(rwBACKENDTRACE);
        RwEngineStart();
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwCamera* c = RwCameraCreate();
        RwCameraSetRaster(c, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
        return c;
    }();
    return camera;
}

// Loads every font once (tests/support/fontload.h); true when all twelve atlases were found.
inline bool TextTestLoadFonts()
{
    static bool loaded = [] {
        TextTestCamera();
        TestMountDisc();  // the disc file system under the archive reader
        return TestLoadFonts();
    }();
    return loaded;
}

// The 2-D draws recorded since the last RwTraceClear.
inline std::vector<RwTraceRecord> TextTestDraws()
{
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    std::vector<RwTraceRecord> draws;
    for (RwInt32 i = 0; i < n; ++i)
        if (r[i].kind == rwTRACEIM2D)
            draws.push_back(r[i]);
    return draws;
}
