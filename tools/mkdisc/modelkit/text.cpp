// Model kit: block letters from a DejaVu face (FreeType, a build-time dependency of the tools).
#include "modelkit.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>

#ifndef MKKIT_FONT_DIR
#define MKKIT_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

// Opens each path at most once and keeps the face in a static map that owns it, so callers must
// not free it. A path that fails to open is stored as null too and is not tried again.
static FT_Face FaceOf(const std::string& file)
{
    static FT_Library lib = nullptr;
    static std::map<std::string, FT_Face> faces;
    if (!lib && FT_Init_FreeType(&lib) != 0)
        return nullptr;
    std::string path = file.empty() ? std::string(MKKIT_FONT_DIR) + "/DejaVuSans-Bold.ttf" : file;
    auto it = faces.find(path);
    if (it != faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
        face = nullptr;
    faces[path] = face;
    return face;
}

MkMesh MkText(char32_t ch, RwReal height, RwReal depth, RwInt32 cells, RwReal* advance, const std::string& fontFile,
              RwInt16 mat)
{
    MkMesh m;
    if (advance)
        *advance = 0;
    FT_Face face = FaceOf(fontFile);
    if (!face || cells < 4 || cells > 256)
        return m;
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)cells) != 0)
        return m;
    if (FT_Load_Char(face, (FT_ULong)ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return m;
    const FT_GlyphSlot g = face->glyph;
    const RwReal cell = height / (RwReal)cells;
    // FreeType gives the advance in 1/64 pixel; the shift leaves whole pixels, which are then
    // scaled to model units. It is set before the loop, so a space returns an empty mesh but still
    // has its width.
    if (advance)
        *advance = (RwReal)(g->advance.x >> 6) * cell;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; row++) {
        // pitch is signed, and the cast to long keeps the product signed; with an unsigned row a
        // negative pitch would wrap.
        const unsigned char* line = bm.buffer + (long)row * bm.pitch;
        unsigned col = 0;
        while (col < bm.width) {
            if (line[col] < 128) {
                col++;
                continue;
            }
            unsigned start = col;
            while (col < bm.width && line[col] >= 128)
                col++;
            // One box per run of filled cells.
            RwReal x0 = (RwReal)(g->bitmap_left + (int)start) * cell, x1 = (RwReal)(g->bitmap_left + (int)col) * cell;
            // bitmap_top counts pixels up from the baseline, so rows below it get a negative y:
            // top 10 and row 12 give -2 cells.
            RwReal yTop = (RwReal)(g->bitmap_top - (int)row) * cell;
            MkMesh box = MkBox(x1 - x0, cell, depth, mat);
            // Mirrored in x: read from the front (-z), the letter runs left to right.
            box.Translate(-(x0 + x1) / 2, yTop - cell / 2, 0);
            m.Append(box);
            if (m.pos.size() > 60000)
                return m;
        }
    }
    return m;
}
