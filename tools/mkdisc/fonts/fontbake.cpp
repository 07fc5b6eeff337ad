// Bakes the twelve font atlases and their metrics tables at build time.
//
//   fontbake <font dir> <atlas out dir> <metrics.cpp out>
//
// Fonts 1 to 11 are rendered from the DejaVu faces of the build machine through FreeType (the
// game never links FreeType); font 0 is our own set of controller-button pictures. Each atlas is
// an uncompressed 32-bit DDS (white glyphs with coverage in alpha; the button pictures in colour) and each
// metrics table a FontMetrics initialiser in the generated source. Same inputs, same bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The metrics tables are indexed by code minus kFirstCode, so code 0x41 (65) is entry 33. Every
// code that CodesOf or BakeButtons hands out must stay between the two limits, because the glyph
// vectors are indexed without a check; the highest one drawn is 0x492 (1170), entry 1138 of 1159.
constexpr int kFirstCode = 32;
constexpr int kLastCode = 1190;
constexpr int kGlyphCount = kLastCode - kFirstCode + 1;
constexpr int kPad = 1;  // transparent border around every cell (linear filtering)

// x, y and width are whole atlas pixels, while advance and bearing are in 1/64 pixel. A width of 0
// marks a code without a picture, which is what WriteMetrics tests for.
struct Glyph {
    int x = 0, y = 0, advance = 0, bearing = 0, width = 0;
};

// Pixels are four bytes in R, G, B, A order, top row first, and start fully transparent.
struct Atlas {
    int width, height;
    std::vector<uint8_t> rgba;
    Atlas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    // Does no range check, so callers clip first. In a 512-wide atlas, pixel (3, 2) starts at byte
    // (2 * 512 + 3) * 4 = 4108.
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

enum Coverage { COVER_ASCII, COVER_WIDE };

// lineHeight and ascent are fixed inputs: BakeAt shrinks the type until it fits them, never the
// other way round. designSize takes no part in the baking and is only copied into the metrics.
struct Face {
    const char* texture;  // atlas name
    const char* table;    // metrics global
    int lineHeight, ascent, atlasW, atlasH, designSize;
    const char* file;  // DejaVu file, NULL for the button pictures
    Coverage coverage;
};

const Face kFonts[12] = {
    {"GCFONT", "gcnfont", 62, 42, 256, 512, 32, nullptr, COVER_ASCII},
    {"ARIALBD4", "arialbd", 26, 19, 512, 256, 24, "DejaVuSans-Bold.ttf", COVER_WIDE},
    {"ARIALNARROW", "arialnarrow", 26, 19, 512, 256, 24, "DejaVuSansCondensed.ttf", COVER_WIDE},
    {"AMGRAF", "amgraf", 41, 30, 512, 256, 36, "DejaVuSerif-Bold.ttf", COVER_ASCII},
    {"CLOI", "cloi", 37, 29, 512, 256, 36, "DejaVuSerifCondensed-BoldItalic.ttf", COVER_ASCII},
    {"DIGITAL", "digital", 36, 31, 512, 256, 36, "DejaVuSansMono-Bold.ttf", COVER_ASCII},
    {"FRESCPT", "frescpt", 36, 26, 512, 256, 36, "DejaVuSerif-Italic.ttf", COVER_ASCII},
    {"JAPANFNT", "japanfnt", 39, 35, 512, 256, 36, "DejaVuSansCondensed-Bold.ttf", COVER_ASCII},
    {"LUCIDA", "lucida", 43, 31, 512, 256, 36, "DejaVuSans.ttf", COVER_ASCII},
    {"PAPYRUS", "papyrus", 42, 31, 512, 256, 36, "DejaVuSerifCondensed-Italic.ttf", COVER_ASCII},
    {"SIGGY", "siggy", 45, 36, 512, 256, 36, "DejaVuSans-BoldOblique.ttf", COVER_ASCII},
    {"WESTFNT", "westfnt", 38, 34, 512, 256, 36, "DejaVuSerifCondensed-Bold.ttf", COVER_ASCII},
};

// Ends the whole process, so callers need no error path and no cleanup after it. main relies on
// this to keep the previous metrics file when a font fails.
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "fontbake: %s\n", what.c_str());
    std::exit(1);
}

// Metrics code -> the character drawn into it.
std::vector<std::pair<int, uint32_t>> CodesOf(Coverage coverage)
{
    std::vector<std::pair<int, uint32_t>> codes;
    for (int c = 0x20; c <= 0x7F; ++c)
        codes.push_back({c, static_cast<uint32_t>(c)});
    if (coverage == COVER_ASCII)
        return codes;
    // Code and character part ways only here and at 0x492; elsewhere the code is the Unicode value
    // itself.
    codes.push_back({0x92, 0x2019});  // the right-quote picture, also the substitute glyph
    codes.push_back({0xA9, 0xA9});
    codes.push_back({0xAE, 0xAE});
    for (int c = 0xBF; c <= 0xFF; ++c)
        codes.push_back({c, static_cast<uint32_t>(c)});
    // Latin Extended letters of Windows-1252.
    for (int c : {0x152, 0x153, 0x160, 0x161, 0x178, 0x17D, 0x17E, 0x192})
        codes.push_back({c, static_cast<uint32_t>(c)});
    // Cyrillic letters of Windows-1251.
    for (int c = 0x401; c <= 0x45F; ++c)
        if (c != 0x40D && c != 0x450 && c != 0x45D)
            codes.push_back({c, static_cast<uint32_t>(c)});
    // The loop above leaves out 0x40D, 0x450 and 0x45D because Windows-1251 has no such letters.
    // The code 0x492 below is taken by the euro, so the Cyrillic letter with that Unicode value
    // cannot be drawn under its own number.
    codes.push_back({0x490, 0x490});
    codes.push_back({0x491, 0x491});
    codes.push_back({0x492, 0x20AC});  // the euro picture
    return codes;
}

// A copy of one FreeType glyph. All glyphs of a size are collected before any is placed, because
// the fit test needs the tallest and deepest of them. bitmapTop counts rows from the baseline up
// to the top of the bitmap, and advance is already in whole pixels.
struct Rendered {
    int code;
    int bitmapLeft, bitmapTop, w, h, advance;
    std::vector<uint8_t> coverage;
};

// Renders every code at `pixels` and packs the cells row by row. False when they do not fit.
bool BakeAt(FT_Face ftFace, const Face& face, int pixels, Atlas& atlas, std::vector<Glyph>& glyphs)
{
    // A width of 0 tells FreeType to use the same size as the height.
    if (FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixels)))
        Fail("cannot size face");
    std::vector<Rendered> rendered;
    for (auto [code, ch] : CodesOf(face.coverage)) {
        // Index 0 is the face's missing-glyph picture, so such codes are dropped and keep a zero
        // record. The space is exempt because text needs its advance even though there is nothing
        // to draw.
        const FT_UInt index = FT_Get_Char_Index(ftFace, ch);
        if (index == 0 && ch != 0x20)
            continue;  // not in this face
        if (FT_Load_Glyph(ftFace, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(ftFace->glyph, FT_RENDER_MODE_NORMAL))
            continue;
        // FreeType reuses this one slot for the next glyph loaded, so everything needed later is
        // copied out before the loop goes on.
        const FT_GlyphSlot g = ftFace->glyph;
        Rendered r;
        r.code = code;
        r.bitmapLeft = g->bitmap_left;
        r.bitmapTop = g->bitmap_top;
        r.w = static_cast<int>(g->bitmap.width);
        r.h = static_cast<int>(g->bitmap.rows);
        // FreeType gives the advance in 1/64 pixel; adding 32 before the shift rounds to the
        // nearest pixel. An advance of 13.5 pixels is 864, and (864 + 32) >> 6 gives 14.
        r.advance = static_cast<int>((g->advance.x + 32) >> 6);
        r.coverage.resize(static_cast<size_t>(r.w) * r.h);
        // Rows are copied one at a time because the bitmap's pitch may be larger than its width,
        // while the copy is packed tightly.
        for (int y = 0; y < r.h; ++y)
            std::memcpy(&r.coverage[static_cast<size_t>(y) * r.w], g->bitmap.buffer + y * g->bitmap.pitch,
                        static_cast<size_t>(r.w));
        rendered.push_back(std::move(r));
    }

    // Every glyph's top must lie inside the cell; descenders may lose a third of their depth.
    int maxTop = 0, maxDescent = 0;
    for (const Rendered& r : rendered) {
        maxTop = std::max(maxTop, r.bitmapTop);
        maxDescent = std::max(maxDescent, r.h - r.bitmapTop);
    }
    // Whole-number form of "descent greater than one and a half times the depth below the
    // baseline". With lineHeight 26 and ascent 19 the depth is 7: a descent of 10 passes (20
    // against 21) and loses its last 3 rows, while 11 fails (22). Checking this before packing
    // rejects a size without touching the atlas.
    if (maxTop > face.ascent || maxDescent * 2 > (face.lineHeight - face.ascent) * 3)
        return false;

    // Each attempt starts from a blank atlas and table, since a larger size may have drawn several
    // rows before running out of space.
    atlas = Atlas(face.atlasW, face.atlasH);
    glyphs.assign(kGlyphCount, Glyph{});
    int penX = 0, penY = 0;
    for (const Rendered& r : rendered) {
        // The padding is added at the left and right only. A space has an empty bitmap but still
        // gets a cell 2 pixels wide, which keeps its width from being 0 and so its advance from
        // being lost in WriteMetrics.
        const int cellW = r.w + 2 * kPad;
        // One empty row separates the lines of cells, as one empty column separates neighbours
        // below. A 256-high atlas with 26-row cells steps by 27 and holds nine lines: the ninth
        // ends at 8 * 27 + 26 = 242, and a tenth would end at 269.
        if (penX + cellW > atlas.width) {
            penX = 0;
            penY += face.lineHeight + 1;
        }
        if (penY + face.lineHeight > atlas.height)
            return false;
        // Baseline at `ascent` rows below the cell top; what lies outside the cell is cut.
        const int originY = penY + face.ascent - r.bitmapTop;
        for (int y = 0; y < r.h; ++y) {
            const int ay = originY + y;
            // Only descenders are cut here: the test of maxTop above already guarantees that no
            // glyph starts above its cell.
            if (ay < penY || ay >= penY + face.lineHeight)
                continue;
            for (int x = 0; x < r.w; ++x) {
                uint8_t* px = atlas.at(penX + kPad + x, ay);
                px[0] = px[1] = px[2] = 255;
                px[3] = r.coverage[static_cast<size_t>(y) * r.w + x];
            }
        }
        // The cell begins kPad pixels left of the ink, so the bearing moves left by the same
        // amount to keep the ink in place. A bitmapLeft of 2 becomes (2 - 1) * 64 = 64, and a
        // bitmapLeft of 0 becomes -64.
        Glyph& out = glyphs[r.code - kFirstCode];
        out.x = penX;
        out.y = penY;
        out.width = cellW;
        out.bearing = (r.bitmapLeft - kPad) * 64;
        out.advance = r.advance * 64;
        penX += cellW + 1;
    }
    // Cells stay white where transparent so filtering never darkens glyph edges.
    for (size_t i = 0; i < atlas.rgba.size(); i += 4)
        atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
    return true;
}

// Finds the size by trial, rendering the whole face again at each step down. The first size BakeAt
// accepts leaves its result in atlas and glyphs.
void BakeFace(const std::string& fontDir, const Face& face, FT_Library ft, Atlas& atlas, std::vector<Glyph>& glyphs)
{
    FT_Face ftFace;
    const std::string path = fontDir + "/" + face.file;
    if (FT_New_Face(ft, path.c_str(), 0, &ftFace))
        Fail("cannot open " + path);
    // The largest size that fits the cell and the atlas.
    int pixels = face.lineHeight;
    // The loop stops at 6 without trying it, so 7 is the smallest size that can be accepted and
    // reaching 6 means failure.
    while (pixels > 6 && !BakeAt(ftFace, face, pixels, atlas, glyphs))
        --pixels;
    if (pixels <= 6)
        Fail(std::string("atlas too small for ") + face.texture);
    std::printf("fontbake: %s from %s at %d pixels\n", face.texture, face.file, pixels);
    FT_Done_Face(ftFace);
}

// --- the button pictures ---------------------------------------------------------------------------

struct Rgb {
    uint8_t r, g, b;
};

// Coverage-sampled shapes drawn into one 64-pixel cell of the picture atlas.
class Cell {
public:
    Cell(Atlas& atlas, int x0, int y0, int w, int h) : atlas_(atlas), x0_(x0), y0_(y0), w_(w), h_(h) {}

    // Smooths edges by testing a 4 by 4 grid of points in each pixel; `inside` receives cell
    // coordinates. The share of hits becomes the alpha: 8 of 16 gives 8 * 255 / 16 = 127, and all
    // 16 give 255.
    template <typename Inside> void Fill(Rgb c, Inside inside)
    {
        constexpr int n = 4;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx)
                        if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n))
                            ++hits;
                if (hits)
                    Blend(x, y, c, hits * 255 / (n * n));
            }
    }
    void Circle(double cx, double cy, double r, Rgb c)
    {
        Fill(c, [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    void Ring(double cx, double cy, double r, double t, Rgb c)
    {
        Fill(c, [=](double x, double y) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return d <= r && d >= r - t;
        });
    }
    void RoundRect(double l, double t, double r, double b, double rad, Rgb c)
    {
        Fill(c, [=](double x, double y) {
            if (x < l || x > r || y < t || y > b)
                return false;
            // Clamping gives the nearest point of the inner rectangle, inset by rad on each side.
            // Beside a straight edge only one axis differs from it, so the distance test alters
            // nothing there; in a corner both differ and it cuts the arc. The shape must be at
            // least 2 * rad wide and high, or the bounds given to clamp would cross.
            const double cx = std::clamp(x, l + rad, r - rad), cy = std::clamp(y, t + rad, b - rad);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad;
        });
    }
    // A triangle pointing along (dx, dy) with its tip at (tx, ty).
    void Arrow(double tx, double ty, double dx, double dy, double size, Rgb c)
    {
        // (dx, dy) must have length 1. The base lies `size` behind the tip and reaches 0.7 * size
        // to either side: a tip at (32, 1) pointing up (0, -1) with size 9 has its base corners at
        // (38.3, 10) and (25.7, 10).
        const double ax = tx - dx * size - dy * size * 0.7, ay = ty - dy * size + dx * size * 0.7;
        const double bx = tx - dx * size + dy * size * 0.7, by = ty - dy * size - dx * size * 0.7;
        Fill(c, [=](double x, double y) {
            // The sign of this cross product tells on which side of an edge the point lies. A
            // point is inside when all three signs agree; accepting both signs makes the order of
            // the corners irrelevant.
            auto side = [](double x1, double y1, double x2, double y2, double px, double py) {
                return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
            };
            const double s1 = side(tx, ty, ax, ay, x, y), s2 = side(ax, ay, bx, by, x, y),
                         s3 = side(bx, by, tx, ty, x, y);
            return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        });
    }
    // A label centred at (cx, cy), rendered through FreeType.
    void Label(FT_Face ftFace, const char* text, int pixels, double cx, double cy, Rgb c)
    {
        FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixels));
        int width = 0;
        for (const char* p = text; *p; ++p) {
            FT_Load_Char(ftFace, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT);
            width += static_cast<int>((ftFace->glyph->advance.x + 32) >> 6);
        }
        // The text is taken to rise 0.73 of the size above the baseline, and half of that is added
        // to cy as y grows downwards. At 30 pixels capTop is 22, so a centre of 31 puts the
        // baseline at 42.
        const int capTop = static_cast<int>(std::lround(pixels * 0.73));
        int pen = static_cast<int>(std::lround(cx - width / 2.0));
        const int baseline = static_cast<int>(std::lround(cy + capTop / 2.0));
        for (const char* p = text; *p; ++p) {
            FT_Load_Char(ftFace, static_cast<unsigned char>(*p), FT_LOAD_RENDER);
            const FT_GlyphSlot g = ftFace->glyph;
            for (unsigned y = 0; y < g->bitmap.rows; ++y)
                for (unsigned x = 0; x < g->bitmap.width; ++x) {
                    const int a = g->bitmap.buffer[y * g->bitmap.pitch + x];
                    if (a)
                        Blend(pen + g->bitmap_left + static_cast<int>(x),
                              baseline - g->bitmap_top + static_cast<int>(y), c, a);
                }
            pen += static_cast<int>((g->advance.x + 32) >> 6);
        }
    }

private:
    // Draws colour c with alpha a over what is there, keeping colours unmultiplied by alpha. On an
    // empty pixel an alpha of 127 stores the full colour with alpha 127, so soft edges do not
    // darken. Over an opaque 40, white at 127 gives (255 * 127 + 40 * 128) / 255 = 147 and the
    // pixel stays opaque.
    void Blend(int x, int y, Rgb c, int a)
    {
        // Fill never leaves the cell, but Label can; without this clip its pixels would land in a
        // neighbouring picture.
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        uint8_t* p = atlas_.at(x0_ + x, y0_ + y);
        const int da = p[3];
        const int oa = a + da * (255 - a) / 255;
        // Guards the division in mix, for a transparent source on a transparent pixel.
        if (oa == 0)
            return;
        auto mix = [&](int src, int dst) { return static_cast<uint8_t>((src * a + dst * da * (255 - a) / 255) / oa); };
        p[0] = mix(c.r, p[0]);
        p[1] = mix(c.g, p[1]);
        p[2] = mix(c.b, p[2]);
        p[3] = static_cast<uint8_t>(oa);
    }
    Atlas& atlas_;
    int x0_, y0_, w_, h_;
};

void BakeButtons(const std::string& fontDir, FT_Library ft, const Face& face, Atlas& atlas, std::vector<Glyph>& glyphs)
{
    FT_Face ftFace;
    const std::string path = fontDir + "/DejaVuSans-Bold.ttf";
    if (FT_New_Face(ft, path.c_str(), 0, &ftFace))
        Fail("cannot open " + path);
    atlas = Atlas(face.atlasW, face.atlasH);
    glyphs.assign(kGlyphCount, Glyph{});

    const Rgb white{255, 255, 255}, dark{40, 40, 48}, grey{150, 150, 160}, light{215, 215, 222};
    const Rgb green{30, 190, 120}, red{220, 50, 50}, yellow{240, 200, 40}, purple{120, 80, 200};
    const int cellSize = 64;
    // A 256-wide atlas gives 4 columns, so the 29 codes take 8 rows. The last row starts at 448
    // and its 62-row cell ends at 510, inside the 512-high atlas.
    const int columns = face.atlasW / cellSize;

    for (int code = 0x41; code <= 0x5D; ++code) {
        const int slot = code - 0x41;
        const int x0 = (slot % columns) * cellSize, y0 = (slot / columns) * cellSize;
        int width = cellSize, advance = cellSize;
        if (code == 0x58)
            width = 46;
        if (code == 0x5C || code == 0x5D)
            width = 30, advance = 32;
        // The slots stay 64 apart whatever the width; a narrower picture is drawn at the left of
        // its slot and centred on its own width.
        Cell cell(atlas, x0, y0, width, face.lineHeight);
        const double cx = width / 2.0, cy = face.lineHeight / 2.0;

        if (code <= 0x4E) {
            // Sticks: 0x41.. main stick, 0x48.. C-stick; plain, up, down, up/down, left, right, left/right.
            const bool cStick = code >= 0x48;
            // Both sticks share the order of seven directions: 0x48 gives 7 % 7 = 0, plain, and
            // 0x4B gives 10 % 7 = 3, up and down.
            const int dir = (code - 0x41) % 7;
            const Rgb body = cStick ? yellow : light;
            // Each smaller circle covers the middle of the one before, which leaves a dark rim 3
            // pixels wide. The arrows come last because they overlap that rim.
            cell.Circle(cx, cy, 27, dark);
            cell.Circle(cx, cy, 24, grey);
            cell.Circle(cx, cy, 15, body);
            if (cStick)
                cell.Label(ftFace, "C", 16, cx, cy, dark);
            const bool up = dir == 1 || dir == 3, down = dir == 2 || dir == 3;
            const bool left = dir == 4 || dir == 6, right = dir == 5 || dir == 6;
            if (up)
                cell.Arrow(cx, cy - 30, 0, -1, 9, white);
            if (down)
                cell.Arrow(cx, cy + 30, 0, 1, 9, white);
            if (left)
                cell.Arrow(cx - 30, cy, -1, 0, 9, white);
            if (right)
                cell.Arrow(cx + 30, cy, 1, 0, 9, white);
        } else if (code <= 0x55) {
            // The control pad: plain, up, down, up/down, left, right, left/right.
            const int dir = code - 0x4F;
            // Both dark bars go down before either grey one. Finishing one bar at a time would
            // draw the second bar's dark outline across the centre of the cross.
            cell.RoundRect(cx - 9, cy - 27, cx + 9, cy + 27, 4, dark);
            cell.RoundRect(cx - 27, cy - 9, cx + 27, cy + 9, 4, dark);
            cell.RoundRect(cx - 7, cy - 25, cx + 7, cy + 25, 3, grey);
            cell.RoundRect(cx - 25, cy - 7, cx + 25, cy + 7, 3, grey);
            const bool up = dir == 1 || dir == 3, down = dir == 2 || dir == 3;
            const bool left = dir == 4 || dir == 6, right = dir == 5 || dir == 6;
            if (up)
                cell.Arrow(cx, cy - 22, 0, -1, 9, white);
            if (down)
                cell.Arrow(cx, cy + 22, 0, 1, 9, white);
            if (left)
                cell.Arrow(cx - 22, cy, -1, 0, 9, white);
            if (right)
                cell.Arrow(cx + 22, cy, 1, 0, 9, white);
        } else {
            switch (code) {
            case 0x56:  // A
                cell.Circle(cx, cy, 28, dark);
                cell.Circle(cx, cy, 25, green);
                cell.Label(ftFace, "A", 30, cx, cy, white);
                break;
            case 0x57:  // Y
            case 0x58:  // X
                cell.RoundRect(cx - width / 2.0 + 2, cy - 22, cx + width / 2.0 - 2, cy + 22, 18, dark);
                cell.RoundRect(cx - width / 2.0 + 5, cy - 19, cx + width / 2.0 - 5, cy + 19, 15, light);
                cell.Label(ftFace, code == 0x57 ? "Y" : "X", 26, cx, cy, dark);
                break;
            case 0x59:  // R
            case 0x5A:  // L
                cell.RoundRect(3, cy - 16, width - 3, cy + 16, 10, dark);
                cell.RoundRect(6, cy - 13, width - 6, cy + 13, 8, grey);
                cell.Label(ftFace, code == 0x59 ? "R" : "L", 24, cx, cy, white);
                break;
            case 0x5B:  // Z
                cell.RoundRect(6, cy - 15, width - 6, cy + 15, 8, dark);
                cell.RoundRect(9, cy - 12, width - 9, cy + 12, 6, purple);
                cell.Label(ftFace, "Z", 24, cx, cy, white);
                break;
            case 0x5C:  // Start
                cell.Circle(cx, cy, 14, dark);
                cell.Circle(cx, cy, 12, light);
                cell.Arrow(cx + 6, cy, 1, 0, 10, dark);
                break;
            case 0x5D:  // B
                cell.Circle(cx, cy, 14, dark);
                cell.Circle(cx, cy, 12, red);
                cell.Label(ftFace, "B", 16, cx, cy, white);
                break;
            }
        }
        // The bearing is 0 because these pictures have no added padding. Codes outside 0x41 to
        // 0x5D keep their zero records.
        Glyph& g = glyphs[code - kFirstCode];
        g.x = x0;
        g.y = y0;
        g.width = width;
        g.bearing = 0;
        g.advance = advance * 64;
    }
    FT_Done_Face(ftFace);
}

// --- output ----------------------------------------------------------------------------------------

// Uncompressed 32-bit DDS (A8R8G8B8, top row first), the console texture format of the disc.
void WriteDds(const std::string& path, const Atlas& atlas)
{
    std::vector<uint8_t> out;
    // Writes the low byte first by shifting, so the file does not depend on the byte order of the
    // build machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    u32(124);                             // header size
    u32(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    u32(static_cast<uint32_t>(atlas.height));
    u32(static_cast<uint32_t>(atlas.width));
    u32(static_cast<uint32_t>(atlas.width) * 4);  // pitch
    u32(0);                                       // depth
    u32(0);                                       // mipmaps
    // Eleven reserved words, needed to keep the later fields at their fixed offsets. The header
    // must come to 124 bytes, or 128 with the four letters before it.
    for (int i = 0; i < 11; ++i)
        u32(0);
    u32(32);          // pixel format size
    u32(0x40 | 0x1);  // RGB with alpha
    u32(0);           // no fourCC
    // Bits per pixel, followed by the masks for red, green, blue and alpha.
    u32(32);
    u32(0x00FF0000);
    u32(0x0000FF00);
    u32(0x000000FF);
    u32(0xFF000000);
    u32(0x1000);  // texture
    for (int i = 0; i < 4; ++i)
        u32(0);
    // The masks describe a little-endian word, so blue is the first byte in the file and alpha the
    // last; red and blue therefore change places with the atlas order.
    for (size_t i = 0; i < atlas.rgba.size(); i += 4)
        out.insert(out.end(), {atlas.rgba[i + 2], atlas.rgba[i + 1], atlas.rgba[i], atlas.rgba[i + 3]});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size())
        Fail("cannot write " + path);
    std::fclose(f);
}

// The atlas sizes are integers printed with ".0f" after them, so 512 becomes the float literal
// 512.0f.
void WriteMetrics(FILE* out, const Face& face, const std::vector<Glyph>& glyphs)
{
    std::fprintf(out, "const FontMetrics %s = {%d, %d, %d.0f, %d.0f, %d, {\n", face.table, face.lineHeight, face.ascent,
                 face.atlasW, face.atlasH, face.designSize);
    // One record per code; zero for codes without a glyph.
    for (int i = 0; i < kGlyphCount; ++i) {
        const Glyph& g = glyphs[i];
        // The record cannot be left out, since a glyph is found by its position alone and every
        // later code would shift.
        if (g.width == 0)
            std::fprintf(out, "    {0, 0, 0, 0, 0},\n");
        else
            std::fprintf(out, "    {%d, %d, %d, %d, %d},  // 0x%04X\n", g.x, g.y, g.advance, g.bearing, g.width,
                         i + kFirstCode);
    }
    std::fprintf(out, "}};\n\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        Fail("usage: fontbake <font dir> <atlas dir> <metrics.cpp>");
    const std::string fontDir = argv[1], atlasDir = argv[2];
    FT_Library ft;
    if (FT_Init_FreeType(&ft))
        Fail("cannot start FreeType");

    const std::string metricsPath = argv[3];
    // The source is written under a temporary name and renamed only after all fonts are done, so a
    // failure midway leaves the old metrics file whole. The atlases are written straight to their
    // final names.
    const std::string tmp = metricsPath + ".tmp";
    FILE* out = std::fopen(tmp.c_str(), "w");
    if (!out)
        Fail("cannot write " + tmp);
    std::fprintf(out, "// Generated by fontbake: metrics of the font atlases baked with them.\n");
    std::fprintf(out, "#include \"text/font.h\"\n\n");

    for (const Face& face : kFonts) {
        Atlas atlas(face.atlasW, face.atlasH);
        std::vector<Glyph> glyphs;
        if (face.file == nullptr)
            BakeButtons(fontDir, ft, face, atlas, glyphs);
        else
            BakeFace(fontDir, face, ft, atlas, glyphs);
        WriteDds(atlasDir + "/" + face.texture + ".DDS", atlas);
        WriteMetrics(out, face, glyphs);
    }
    // Closing flushes the buffered text, so it has to come before the rename.
    std::fclose(out);
    FT_Done_FreeType(ft);
    if (std::rename(tmp.c_str(), metricsPath.c_str()) != 0)
        Fail("cannot write " + metricsPath);
    return 0;
}
