// Font atlases: the DDS images fontbake made at build time together with the metrics tables
// compiled into the game (manifest: `ART/COMMON/ARIALBD4.DDS fontatlas font=ARIALBD4`).
#include "mkdisc.h"

#include <cstdio>

#ifndef PINVALE_FONT_ATLAS_DIR
#define PINVALE_FONT_ATLAS_DIR "fonts"
#endif

static bool BuildFontAtlas(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    const std::string font = req.params.Get("font");
    if (font.empty()) {
        *error = "fontatlas needs font=NAME";
        return false;
    }
    const std::string path = std::string(PINVALE_FONT_ATLAS_DIR) + "/" + font + ".DDS";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "no font atlas " + path;
        return false;
    }
    u8 chunk[65536];
    size_t n;
    out->clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok)
        *error = "cannot read " + path;
    return ok && !out->empty();
}

MKDISC_BUILDER("fontatlas", BuildFontAtlas, "font=text");
