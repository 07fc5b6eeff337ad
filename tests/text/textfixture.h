// Shared set-up for the drawing tests: the engine on the recording backend, a 640 x 480 camera
// with an open update, and the fonts loaded from the generated disc the way the game loads them
// (font 1 from the compiled-in archive, the others from the main-menu and a stage archive).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GCN/dlfs.h"
#include "dvd/dvd.h"
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "rwhost.h"
#include "text/font.h"
#include "archive/fucuse.h"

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

// Loads every font once; true when all twelve atlases were found.
inline bool TextTestLoadFonts()
{
    static bool loaded = [] {
        TextTestCamera();
        if (PCGetConfig().discDir.empty())
            if (const char* disc = std::getenv("PINVALE_DISC"))
                PCGetConfig().discDir = disc;
        DVDTestSetSynchronous(TRUE);
        static int instance;
        _rwDolphinFSOpen(&instance, 0, 48);  // the disc file system under the archive reader
        FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
        Font_Load(FONT_ARIALBD);
        FUCClose();
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        Font_Init();
        Font_Load(FONT_ARIALNARROW);
        FUCClose();
        const struct {
            const char* archive;
            int font;
        } stages[] = {{"GCNFUCS/BWLALLEY.FUC", FONT_FRESCPT}, {"GCNFUCS/PIRASHIP.FUC", FONT_LUCIDA},
                      {"GCNFUCS/TROPICAL.FUC", FONT_SIGGY},   {"GCNFUCS/EGYPT.FUC", FONT_PAPYRUS},
                      {"GCNFUCS/CASTLE.FUC", FONT_CLOI},      {"GCNFUCS/LUNAR.FUC", FONT_DIGITAL},
                      {"GCNFUCS/WESTERN.FUC", FONT_WESTFNT},  {"GCNFUCS/JAPAN.FUC", FONT_JAPANFNT}};
        for (const auto& s : stages) {
            FUCOpen(const_cast<char*>(s.archive), 0, 0);
            Font_Load(s.font);
            FUCClose();
        }
        for (const FontFace& f : font_face)
            if (f.texture == nullptr)
                return false;
        return true;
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
