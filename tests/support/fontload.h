// Loading the game's twelve fonts from the generated disc, as the game loads them: font 1 from the
// compiled-in archive, fonts 0, 2 and 3 from the main-menu archive, each stage font from a stage
// archive that carries it. Shared by the drawing tests and tools/fontshot.
#pragma once
#include <cstdlib>

#include "GCN/dlfs.h"
#include "archive/fucuse.h"
#include "dvd/dvd.h"
#include "pc/pcconfig.h"
#include "text/font.h"

// Puts the disc file system under the engine's file functions for a program that started the
// engine without the game's plug-in: the disc is $PINVALE_DISC unless one is set, and reads
// complete synchronously. TestUnmountDisc gives the host files back (to write screenshots).
inline void TestMountDisc()
{
    if (PCGetConfig().discDir.empty())
        if (const char* disc = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = disc;
    DVDTestSetSynchronous(TRUE);
    static int instance;
    _rwDolphinFSOpen(&instance, 0, 48);
}

inline void TestUnmountDisc()
{
    static int instance;
    _rwDolphinFSClose(&instance, 0, 48);
}

// Loads every font through the file functions in force; true when all twelve atlases were found.
inline bool TestLoadFonts()
{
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
}
