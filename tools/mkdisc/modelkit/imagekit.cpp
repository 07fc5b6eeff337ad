// Image kit: paints, shapes, labels, drawing scripts and the DDS/BMP output.
#include "imagekit.h"

#include "rtbmp.h"
#include "rtdds.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#ifndef MKKIT_FONT_DIR
// The build can define this itself to take the faces from another folder.
#define MKKIT_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leaves *out untouched when the text is refused.
bool MkParseColour(const std::string& text, MkColour* out)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    int v[4] = {0, 0, 0, 255};
    // i steps over pairs of digits, so i + 1 skips the '#' and i / 2 is the channel. Seven
    // characters give i = 0, 2 and 4, and alpha keeps its 255.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        v[i / 2] = hi * 16 + lo;
    }
    *out = MkRGB(v[0], v[1], v[2], v[3]);
    return true;
}

MkColour MkRGB(int r, int g, int b, int a)
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

// Alpha is mixed like the colour channels, and t is not clamped here, so callers keep it within
// 0..1.
MkColour MkLerp(const MkColour& a, const MkColour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// px is sized from the clamped members and not from the arguments, so a negative size gives an
// empty picture. This needs width and height to be initialised before px.
MkImage::MkImage(int w, int h, MkColour fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), px(static_cast<size_t>(width) * height, fill)
{}

// Source-over blending with colours that are not premultiplied. Pixels outside the picture are
// dropped, which lets a label's shadow run over the edge.
void MkImage::Blend(int x, int y, const MkColour& c, float coverage)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const float w = Clamp01(coverage) * Clamp01(c.a);
    if (w <= 0.0f)
        return;
    MkColour& d = At(x, y);
    // keep is what remains of the old pixel, and dividing by the new alpha keeps the colour
    // unpremultiplied. Old alpha 0.5 under w = 0.5 gives keep 0.25 and alpha 0.75, so the new
    // colour counts twice as much as the old.
    const float keep = d.a * (1.0f - w);
    const float a = w + keep;
    if (a <= 0.0f) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * w + d.r * keep) / a;
    d.g = (c.g * w + d.g * keep) / a;
    d.b = (c.b * w + d.b * keep) / a;
    d.a = a;
}

void MkImage::Bytes(int x, int y, RwUInt8 out[4]) const
{
    // Clamps and rounds to the nearest byte, so 0.5 becomes 128. There is no bounds test as in
    // Blend; x and y must lie inside the picture.
    const MkColour& c = At(x, y);
    const float v[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<RwUInt8>(Clamp01(v[i]) * 255.0f + 0.5f);
}

// --- paints ----------------------------------------------------------------------------------------

static MkColour AtStop(const std::vector<MkStop>& stops, float t)
{
    // Stops must be in ascending order. Before the first and after the last stop the end colours
    // continue, and no stops at all give a transparent colour.
    if (stops.empty())
        return {0, 0, 0, 0};
    if (t <= stops.front().at)
        return stops.front().colour;
    for (size_t i = 1; i < stops.size(); i++)
        if (t <= stops[i].at) {
            // t is already past stop i - 1 here. Two stops at the same place make a hard edge:
            // with both at 0.5, t = 0.5 still takes the first one's colour and anything above
            // starts from the second's.
            const float span = stops[i].at - stops[i - 1].at;
            return MkLerp(stops[i - 1].colour, stops[i].colour, span > 0.0f ? (t - stops[i - 1].at) / span : 1.0f);
        }
    return stops.back().colour;
}

MkPaint MkSolid(const MkColour& c)
{
    return [c](float, float) { return c; };
}

MkPaint MkLinear(float x0, float y0, float x1, float y1, const MkColour& c0, const MkColour& c1)
{
    return MkLinear(x0, y0, x1, y1, {{0.0f, c0}, {1.0f, c1}});
}

MkPaint MkLinear(float x0, float y0, float x1, float y1, const std::vector<MkStop>& stops)
{
    // t is the point's projection on the line from start to end, as a fraction of its length: from
    // (0,0) to (100,0), x = 25 gives 0.25 whatever y is. If both ends coincide, the first colour
    // fills everything.
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    return [=](float x, float y) {
        const float t = len2 > 0.0f ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0f;
        return AtStop(stops, Clamp01(t));
    };
}

MkPaint MkRadial(float cx, float cy, float r, const MkColour& c0, const MkColour& c1)
{
    return MkRadial(cx, cy, r, {{0.0f, c0}, {1.0f, c1}});
}

MkPaint MkRadial(float cx, float cy, float r, const std::vector<MkStop>& stops)
{
    return [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // A radius of zero or less counts as being wholly outside, so the last stop's colour is
        // used.
        return AtStop(stops, r > 0.0f ? Clamp01(d / r) : 1.0f);
    };
}

MkPaint MkStripes(const MkColour& c0, const MkColour& c1, float period, float angle, float duty)
{
    // The angle is the direction across the stripes: at 0 the position u is just x, so the stripes
    // stand upright.
    const float rad = angle * 3.14159265358979f / 180.0f;
    const float ux = std::cos(rad), uy = std::sin(rad);
    period = std::max(period, 1.0f);
    const float band = Clamp01(duty) * period;
    return [=](float x, float y) {
        const float u = x * ux + y * uy;
        const float s = u - std::floor(u / period) * period;  // 0..period
        // Signed distance to the c0 band [0, band] of this period (negative inside).
        const float sd = s <= band ? -std::min(s, band - s) : std::min(s - band, period - s);
        // Half a pixel of blending on either side of an edge. With period 10 and duty 0.3 the band
        // is 3 wide: s = 1 is all c0, s = 3 is an even mix, and s = 9.8 already has 0.3 of c0
        // because the next period's band is 0.2 away.
        return MkLerp(c1, c0, Clamp01(0.5f - sd));
    };
}

MkPaint MkChecker(const MkColour& c0, const MkColour& c1, float cell)
{
    cell = std::max(cell, 1.0f);
    return [=](float x, float y) {
        // Rounding down, and not towards zero, keeps the cells on both sides of 0 apart. The
        // parity test also holds for negative sums.
        const long ix = static_cast<long>(std::floor(x / cell)), iy = static_cast<long>(std::floor(y / cell));
        return ((ix + iy) & 1) ? c1 : c0;
    };
}

static float Hash(long x, long y, RwUInt32 seed)
{
    // Mixes the lattice point and the seed in unsigned arithmetic, where wrapping is well defined,
    // so the same input gives the same noise again. The low 24 bits, which a float holds exactly,
    // become a value from 0 to 1 inclusive.
    RwUInt32 h = seed * 0x9E3779B9u;
    h ^= static_cast<RwUInt32>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<RwUInt32>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

static float ValueNoise(float x, float y, RwUInt32 seed)
{
    // Blends the hashed values at the four surrounding lattice points. The eased fractions have
    // zero slope at 0 and 1, so neighbouring cells join without visible creases.
    const float fx = std::floor(x), fy = std::floor(y);
    const long ix = static_cast<long>(fx), iy = static_cast<long>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float MkNoiseValue(float x, float y, float scale, RwUInt32 seed, int octaves)
{
    // The lower limit keeps the division for freq finite, and at least one octave keeps weight
    // above zero.
    scale = std::max(scale, 0.01f);
    octaves = std::clamp(octaves, 1, 8);
    float sum = 0.0f, weight = 0.0f, amp = 1.0f, freq = 1.0f / scale;
    for (int o = 0; o < octaves; o++) {
        // Each octave has its own seed, so the layers do not repeat one pattern at different
        // sizes. Dividing by the summed weights (1 + 0.5 + 0.25 = 1.75 for three octaves) brings
        // the result back to 0..1.
        sum += ValueNoise(x * freq, y * freq, seed + static_cast<RwUInt32>(o) * 101u) * amp;
        weight += amp;
        amp *= 0.5f;
        freq *= 2.0f;
    }
    return sum / weight;
}

MkPaint MkNoise(const MkColour& c0, const MkColour& c1, float scale, RwUInt32 seed, int octaves)
{
    return [=](float x, float y) { return MkLerp(c0, c1, MkNoiseValue(x, y, scale, seed, octaves)); };
}

MkPaint MkWood(const MkColour& light, const MkColour& dark, float spacing, RwUInt32 seed)
{
    // The minimum spacing keeps the division by it below valid.
    spacing = std::max(spacing, 1.0f);
    return [=](float x, float y) {
        // Rings: bands across y, bent by slow noise along the board.
        const float warp = (MkNoiseValue(x * 0.15f, y, spacing * 3.0f, seed, 3) - 0.5f) * spacing * 3.0f;
        // v counts rings and its fraction runs from 0 to 1 across one ring. The warp moves the
        // rings by up to one and a half spacings either way.
        const float v = (y + warp) / spacing;
        const float ring = v - std::floor(v);
        // The high power keeps most of the ring light: 0.5 gives about 0.016, 0.9 about 0.53.
        const float late = std::pow(ring, 6.0f);  // the dark late wood at each ring's end
        // Streaks: noise stretched along x.
        const float streak = MkNoiseValue(x * 0.05f, y, 1.5f, seed + 7u, 2);
        return MkLerp(light, dark, Clamp01(0.65f * late + 0.3f * streak));
    };
}

// --- shapes ----------------------------------------------------------------------------------------

void MkFill(MkImage& im, const MkPaint& paint)
{
    // Paints are sampled at pixel centres, hence the half added to the coordinates. A translucent
    // paint mixes with what is already there, since this goes through Blend.
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++)
            im.Blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

// Common loop of the shapes: coverage gives the share of a pixel that the shape takes, and paint
// its colour, both at the pixel centre. The upper bounds are exclusive. The paint is not evaluated
// where the coverage is zero.
void MkCover(MkImage& im, int x0, int y0, int x1, int y1, const std::function<float(float, float)>& coverage,
             const MkPaint& paint)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, im.width);
    y1 = std::min(y1, im.height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float c = coverage(px, py);
            if (c > 0.0f)
                im.Blend(x, y, paint(px, py), c);
        }
}

// A shape's pixel bounds, padded by a pixel for the soft edge and kept within int range.
static int Lo(float v) { return static_cast<int>(std::floor(std::clamp(v, -2.0f, 8194.0f))) - 1; }
// The clamp range reaches past the 4096 pixels that the encoders accept, so it does not cut a
// shape inside such a picture. MkCover does the exact clipping.
static int Hi(float v) { return static_cast<int>(std::ceil(std::clamp(v, -2.0f, 8194.0f))) + 1; }

// Coverage of a shape from its signed distance (negative inside): one pixel of soft edge.
static float FromDistance(float sd) { return Clamp01(0.5f - sd); }

void MkRect(MkImage& im, float x0, float y0, float x1, float y1, const MkPaint& paint)
{
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    // The exact area of each pixel inside the rectangle.
    MkCover(
        im, Lo(x0), Lo(y0), Hi(x1), Hi(y1),
        [=](float px, float py) {
            // Overlap of the pixel with the rectangle along x. With x0 = 10.25 the pixel from 10
            // to 11 is covered 0.75, so edges may lie at fractions of a pixel. The clamp turns a
            // negative overlap into zero.
            const float cx = std::min(px + 0.5f, x1) - std::max(px - 0.5f, x0);
            const float cy = std::min(py + 0.5f, y1) - std::max(py - 0.5f, y0);
            return Clamp01(cx) * Clamp01(cy);
        },
        paint);
}

void MkRoundRect(MkImage& im, float x0, float y0, float x1, float y1, float radius, const MkPaint& paint)
{
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // A radius beyond half the shorter side would make the corner arcs overlap, so the largest one
    // gives a pill shape.
    const float r = std::clamp(radius, 0.0f, std::min(hx, hy));
    MkCover(
        im, Lo(x0), Lo(y0), Hi(x1), Hi(y1),
        [=](float px, float py) {
            // Distance to the box shrunk by r on all sides, minus r. For a box of 100 by 40 with r
            // = 10, the point (98,20) has q = (8,-10) and lies 2 inside, while (98,38) has q =
            // (8,8), is 11.3 from the corner's centre and so lies 1.3 outside.
            const float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return FromDistance(std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r);
        },
        paint);
}

void MkDisc(MkImage& im, float cx, float cy, float r, const MkPaint& paint)
{
    MkCover(
        im, Lo(cx - r), Lo(cy - r), Hi(cx + r), Hi(cy + r),
        [=](float px, float py) { return FromDistance(std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - r); },
        paint);
}

void MkRing(MkImage& im, float cx, float cy, float r, float width, const MkPaint& paint)
{
    // The ring's width goes inwards from r: with r = 20 and width 4 it lies between 16 and 20. A
    // width above r leaves no hole.
    const float inner = r - width;
    MkCover(
        im, Lo(cx - r), Lo(cy - r), Hi(cx + r), Hi(cy + r),
        [=](float px, float py) {
            const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            return FromDistance(std::max(d - r, inner - d));
        },
        paint);
}

void MkSoftDisc(MkImage& im, float cx, float cy, float r, float soft, const MkPaint& paint)
{
    // At least a pixel of falloff keeps the division by soft valid, and at most the radius keeps
    // the centre opaque.
    soft = std::clamp(soft, 1.0f, std::max(r, 1.0f));
    MkCover(
        im, Lo(cx - r), Lo(cy - r), Hi(cx + r), Hi(cy + r),
        [=](float px, float py) {
            const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            // Falls from opaque at r - soft to nothing at r. With r = 20 and soft = 8, a distance
            // of 12 gives 1, 16 gives 0.5 and 20 gives 0.
            const float t = Clamp01((r - d) / soft);
            return t * t * (3.0f - 2.0f * t);
        },
        paint);
}

void MkLine(MkImage& im, float x0, float y0, float x1, float y1, float width, const MkPaint& paint)
{
    const float h = width / 2;
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    MkCover(
        im, Lo(std::min(x0, x1) - h), Lo(std::min(y0, y1) - h), Hi(std::max(x0, x1) + h), Hi(std::max(y0, y1) + h),
        [=](float px, float py) {
            // Nearest point of the segment to the pixel. Clamping t to the ends gives the line
            // round caps, and a line of zero length becomes a dot of the given width.
            const float t = len2 > 0.0f ? Clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0.0f;
            const float ex = px - (x0 + dx * t), ey = py - (y0 + dy * t);
            return FromDistance(std::sqrt(ex * ex + ey * ey) - h);
        },
        paint);
}

void MkPolygon(MkImage& im, const std::vector<RwV2d>& points, const MkPaint& paint)
{
    if (points.size() < 3)
        return;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const RwV2d& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Even-odd test: a ray towards +x flips the state at each edge it crosses, so overlapping
    // parts of a polygon can become holes. Comparing with > on both ends counts a shared corner
    // once, and it skips level edges, which would otherwise divide by zero.
    auto inside = [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const RwV2d& a = points[i];
            const RwV2d& b = points[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    MkCover(
        im, Lo(x0), Lo(y0), Hi(x1), Hi(y1),
        [&](float px, float py) {
            // Tests a 4 by 4 grid of points inside the pixel, so the coverage goes in steps of
            // 1/16. This needs no distance to the outline and works for concave shapes too.
            int hits = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    if (inside(px - 0.5f + (sx + 0.5f) / 4, py - 0.5f + (sy + 0.5f) / 4))
                        hits++;
            return static_cast<float>(hits) / 16.0f;
        },
        paint);
}

void MkGrain(MkImage& im, float amount, RwUInt32 seed, float scale)
{
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++) {
            // k lies between 1 - amount and 1 + amount: amount 0.2 with noise 0.75 gives 1.1. One
            // factor for the three channels changes brightness and little else, and alpha is left
            // as it is.
            const float k = 1.0f + amount * (MkNoiseValue(x + 0.5f, y + 0.5f, scale, seed, 1) - 0.5f) * 2.0f;
            MkColour& c = im.At(x, y);
            c.r = Clamp01(c.r * k);
            c.g = Clamp01(c.g * k);
            c.b = Clamp01(c.b * k);
        }
}

// --- labels ----------------------------------------------------------------------------------------

std::string MkFontFace(int font)
{
    // The faces tools/mkdisc/fonts/fontbake.cpp bakes fonts 1..11 from.
    static const char* const kFaces[12] = {nullptr,
                                           "DejaVuSans-Bold.ttf",
                                           "DejaVuSansCondensed.ttf",
                                           "DejaVuSerif-Bold.ttf",
                                           "DejaVuSerifCondensed-BoldItalic.ttf",
                                           "DejaVuSansMono-Bold.ttf",
                                           "DejaVuSerif-Italic.ttf",
                                           "DejaVuSansCondensed-Bold.ttf",
                                           "DejaVuSans.ttf",
                                           "DejaVuSerifCondensed-Italic.ttf",
                                           "DejaVuSans-BoldOblique.ttf",
                                           "DejaVuSerifCondensed-Bold.ttf"};
    // Entry 0 of the table is a null placeholder so that the font number can be the index; it must
    // not get past this test.
    if (font < 1 || font > 11)
        return "";
    return std::string(MKKIT_FONT_DIR) + "/" + kFaces[font];
}

// The library and its faces are made once and kept for later labels. A returned face is shared and
// stays in the cache, so callers must not free it, and they must set its size before each use
// because another label may have changed it.
static FT_Face LabelFace(const MkLabelStyle& style)
{
    static FT_Library lib = nullptr;
    static std::map<std::string, FT_Face> faces;
    if (!lib && FT_Init_FreeType(&lib) != 0) {
        lib = nullptr;
        return nullptr;
    }
    const std::string path = style.faceFile.empty() ? MkFontFace(style.font) : style.faceFile;
    if (path.empty())
        return nullptr;
    auto it = faces.find(path);
    if (it != faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
        face = nullptr;
    // A failed load is stored as null as well, so a face file that cannot be opened is tried once
    // and not for every label.
    faces[path] = face;
    return face;
}

// UTF-8 to code points; a malformed byte stands for itself.
static std::vector<char32_t> Decode(const std::string& s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow and gives the top bits. C3 A9 has one more
        // byte: 3 shifted by six, with 0x29 added, is U+00E9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
        // A sequence cut off by the end of the string counts as malformed, and the loop below then
        // reads nothing.
        bool ok = i + extra < s.size();
        for (int k = 1; ok && k <= extra; k++) {
            const unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (n & 63);
        }
        // Just the lead byte is passed on, and decoding resumes at the byte after it, so one bad
        // byte does not swallow the valid text that follows.
        if (!ok) {
            out.push_back(c);
            i++;
        } else {
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        }
    }
    return out;
}

static bool SizeFace(FT_Face face, float pixels)
{
    // A width of 0 means the same as the height. The size is rounded to whole pixels, so 20.4 and
    // 20 look alike.
    const FT_UInt px = static_cast<FT_UInt>(std::lround(std::clamp(pixels, 4.0f, 1024.0f)));
    return FT_Set_Pixel_Sizes(face, 0, px) == 0;
}

static float Advance(FT_Face face, char32_t ch)
{
    if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0)
        return 0.0f;
    // Advances are in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel. MkLabel
    // moves its pen by the same rounding, so the measured width fits the drawn text.
    return static_cast<float>((face->glyph->advance.x + 32) >> 6);
}

float MkLabelWidth(const std::string& text, float pixels, const MkLabelStyle& style)
{
    FT_Face face = LabelFace(style);
    if (!face || !SizeFace(face, pixels))
        return 0.0f;
    const std::vector<char32_t> cps = Decode(text);
    float w = 0.0f;
    for (char32_t ch : cps)
        w += Advance(face, ch);
    // Tracking goes between characters: five of them have four gaps.
    if (!cps.empty())
        w += style.tracking * static_cast<float>(cps.size() - 1);
    return w;
}

// x is the left end, centre or right end of the text depending on the alignment, and y is the
// middle of its capitals. False means that there is no usable face or an empty picture; text that
// leaves no mark still counts as drawn.
bool MkLabel(MkImage& im, const std::string& text, float x, float y, float pixels, const MkPaint& paint,
             const MkLabelStyle& style)
{
    FT_Face face = LabelFace(style);
    if (!face || !SizeFace(face, pixels) || im.Empty())
        return false;
    // Measured before any glyph is rendered: the measuring loads glyphs into the same face and
    // would overwrite the current one.
    const float width = MkLabelWidth(text, pixels, style);
    float left = x;
    if (style.align == MKALIGN_CENTRE)
        left = x - width / 2;
    else if (style.align == MKALIGN_RIGHT)
        left = x - width;
    // The height of a rendered 'H' is the cap height at this size; the fraction is used if that
    // glyph cannot be rendered.
    float capTop = pixels * 0.73f;
    if (FT_Load_Char(face, 'H', FT_LOAD_RENDER) == 0)
        capTop = static_cast<float>(face->glyph->bitmap_top);
    // With capitals 20 high and y = 50 the baseline is at 60, so they reach from 40 to 60.
    // Descenders do not shift the text.
    const int baseline = static_cast<int>(std::lround(y + capTop / 2));

    // The text's coverage first, so the outline and the shadow can be made from it.
    std::vector<float> mask(static_cast<size_t>(im.width) * im.height, 0.0f);
    // The box of marked pixels starts inverted, so it stays empty until a glyph pixel falls inside
    // the picture. The upper limits are exclusive.
    int bx0 = im.width, by0 = im.height, bx1 = 0, by1 = 0;
    float pen = std::round(left);
    for (char32_t ch : Decode(text)) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        // bitmap_left and bitmap_top place the bitmap relative to the pen and the baseline; the
        // top is counted upwards, hence the subtraction.
        const int gx = static_cast<int>(pen) + g->bitmap_left, gy = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; row++)
            for (unsigned col = 0; col < g->bitmap.width; col++) {
                const int px = gx + static_cast<int>(col), py = gy + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= im.width || py >= im.height)
                    continue;
                // Rows are pitch bytes apart, which can differ from the bitmap's width. The bytes
                // are grey levels from 0 to 255.
                const float a = g->bitmap.buffer[static_cast<long>(row) * g->bitmap.pitch + col] / 255.0f;
                float& m = mask[static_cast<size_t>(py) * im.width + px];
                // Neighbouring glyphs can touch the same pixel, so their coverage adds up and is
                // capped at 1.
                m = std::min(1.0f, m + a);
                bx0 = std::min(bx0, px);
                by0 = std::min(by0, py);
                bx1 = std::max(bx1, px + 1);
                by1 = std::max(by1, py + 1);
            }
        pen += static_cast<float>((g->advance.x + 32) >> 6) + style.tracking;
    }
    if (bx0 >= bx1)
        return true;  // nothing visible (spaces, or all outside)

    const float grow = std::max(style.outline, 0.0f);
    // body is the silhouette that the shadow and outline use; without an outline it is the text
    // itself.
    std::vector<float> body = mask;
    if (grow > 0.0f) {
        // Outline: the mask widened by a disc of the outline's radius.
        const int r = static_cast<int>(std::ceil(grow));
        std::vector<float> wide(mask.size(), 0.0f);
        for (int py = std::max(by0 - r, 0); py < std::min(by1 + r, im.height); py++)
            for (int px = std::max(bx0 - r, 0); px < std::min(bx1 + r, im.width); px++) {
                // The pixel takes the strongest mask value within reach, weakened by distance.
                // Taking the maximum and not the sum keeps the soft edges of the glyphs soft.
                float best = 0.0f;
                for (int dy = -r; dy <= r; dy++)
                    for (int dx = -r; dx <= r; dx++) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= im.width || qy >= im.height)
                            continue;
                        const float m = mask[static_cast<size_t>(qy) * im.width + qx];
                        // edge is at most 1, so a mask value that is no larger than the best so
                        // far cannot improve it, and the square root is saved.
                        if (m <= best)
                            continue;
                        // Soft rim of one pixel: for an outline of 2, a distance of 1 gives 1, 2
                        // gives 0.5 and 2.5 gives 0.
                        const float edge = Clamp01(grow + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                        best = std::max(best, m * edge);
                    }
                wide[static_cast<size_t>(py) * im.width + px] = best;
            }
        body = wide;
        // The box grows with the outline so that the passes below reach its rim.
        bx0 = std::max(bx0 - r, 0);
        by0 = std::max(by0 - r, 0);
        bx1 = std::min(bx1 + r, im.width);
        by1 = std::min(by1 + r, im.height);
    }
    // Shadow first, then outline, then text, each over the one before. The shadow is cast by the
    // widened shape, and an offset that rounds to zero both ways draws none.
    const int sx = static_cast<int>(std::lround(style.shadowX)), sy = static_cast<int>(std::lround(style.shadowY));
    if (sx != 0 || sy != 0)
        for (int py = by0; py < by1; py++)
            for (int px = bx0; px < bx1; px++)
                im.Blend(px + sx, py + sy, style.shadowColour, body[static_cast<size_t>(py) * im.width + px]);
    if (grow > 0.0f)
        for (int py = by0; py < by1; py++)
            for (int px = bx0; px < bx1; px++)
                im.Blend(px, py, style.outlineColour, body[static_cast<size_t>(py) * im.width + px]);
    for (int py = by0; py < by1; py++)
        for (int px = bx0; px < bx1; px++) {
            const float m = mask[static_cast<size_t>(py) * im.width + px];
            if (m > 0.0f)
                im.Blend(px, py, paint(px + 0.5f, py + 0.5f), m);
        }
    return true;
}

// --- drawing scripts -------------------------------------------------------------------------------

namespace {

// Reads the arguments of one command in order. Errors do not stop the reading: a failed read
// records the error and returns a filler value, so callers read all they need and test failed once
// before drawing.
struct Script {
    MkImage& im;
    std::vector<std::string> args;
    size_t next = 0;
    std::string* error;
    bool failed = false;

    bool Fail(const std::string& what)
    {
        // Later errors are often consequences of the first, so the first message is kept.
        if (!failed)
            *error = what;
        failed = true;
        return false;
    }
    bool More() const { return next < args.size(); }
    std::string Word()
    {
        if (!More()) {
            Fail("missing argument");
            return "";
        }
        return args[next++];
    }
    // A number; "N%" is a percentage of the reference (the width, the height or the shorter side).
    float Number(float reference)
    {
        // The reference matters for a percentage alone: "50%" of a width of 640 is 320, while a
        // plain "50" stays 50.
        const std::string s = Word();
        if (failed)
            return 0.0f;
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // Refuses text without a number, infinities and NaN, and anything after the number other
        // than a single percent sign.
        if (end == s.c_str() || !std::isfinite(v) || (*end != 0 && !(end[0] == '%' && end[1] == 0))) {
            Fail("\"" + s + "\" is not a number");
            return 0.0f;
        }
        return static_cast<float>(*end == '%' ? v * reference / 100.0 : v);
    }
    float X() { return Number(static_cast<float>(im.width)); }
    float Y() { return Number(static_cast<float>(im.height)); }
    float Length() { return Number(static_cast<float>(std::min(im.width, im.height))); }
    MkColour Colour(const std::string& s)
    {
        MkColour c;
        if (!MkParseColour(s, &c))
            Fail("\"" + s + "\" is not a colour (#rrggbb or #rrggbbaa)");
        return c;
    }
    MkPaint Paint();
};

// Splits "name(a,b,c)" into its arguments.
bool Call(const std::string& s, std::string* name, std::vector<std::string>* parts)
{
    const size_t open = s.find('(');
    // The text cannot be empty once a '(' was found, so back() is valid here.
    if (open == std::string::npos || s.back() != ')')
        return false;
    *name = s.substr(0, open);
    std::string inner = s.substr(open + 1, s.size() - open - 2);
    std::stringstream ss(inner);
    std::string part;
    // Parts are not trimmed. Quoting a paint lets it contain spaces, but a colour with a space
    // before its '#' is refused by the colour parser.
    while (std::getline(ss, part, ','))
        parts->push_back(part);
    return true;
}

MkPaint Script::Paint()
{
    const std::string s = Word();
    if (failed)
        return MkSolid({});
    // A bare colour is the short form of a solid paint.
    if (!s.empty() && s[0] == '#')
        return MkSolid(Colour(s));
    std::string name;
    std::vector<std::string> p;
    if (!Call(s, &name, &p)) {
        Fail("\"" + s + "\" is not a paint");
        return MkSolid({});
    }
    // The call's numbers and colours go through the same parsers as the command's arguments.
    Script inner{im, p, 0, error};
    MkPaint paint = MkSolid({});
    // Spreads the colours evenly from 0 to 1, starting at argument from: three colours get the
    // stops 0, 0.5 and 1.
    auto colours = [&](size_t from) {
        std::vector<MkStop> stops;
        const size_t n = p.size() - std::min(from, p.size());
        for (size_t i = from; i < p.size(); i++)
            stops.push_back(
                {n > 1 ? static_cast<float>(i - from) / static_cast<float>(n - 1) : 0.0f, inner.Colour(p[i])});
        if (n < 2)
            inner.Fail(name + " needs two colours or more");
        return stops;
    };
    if (name == "linear" && p.size() >= 6) {
        // Separate declarators are evaluated from left to right, so the numbers are taken in the
        // order written. Placed directly in the call to MkLinear, they could be read in another
        // order.
        const float x0 = inner.X(), y0 = inner.Y(), x1 = inner.X(), y1 = inner.Y();
        paint = MkLinear(x0, y0, x1, y1, colours(4));
    } else if (name == "radial" && p.size() >= 5) {
        const float cx = inner.X(), cy = inner.Y(), r = inner.Length();
        paint = MkRadial(cx, cy, r, colours(3));
    } else if (name == "stripes" && (p.size() == 4 || p.size() == 5)) {
        const float period = inner.Length(), angle = inner.Number(0);
        const MkColour c0 = inner.Colour(p[2]), c1 = inner.Colour(p[3]);
        // The colours were taken by index, which does not move the reading position; it still
        // stands at 2 and must skip them to reach the optional last argument.
        inner.next = 4;
        // With a reference of 1, a duty of "30%" reads as 0.3. It is even stripes when left out.
        paint = MkStripes(c0, c1, period, angle, p.size() == 5 ? inner.Number(1) : 0.5f);
    } else if (name == "checker" && p.size() == 3) {
        const float cell = inner.Length();
        paint = MkChecker(inner.Colour(p[1]), inner.Colour(p[2]), cell);
    } else if (name == "noise" && (p.size() == 4 || p.size() == 5)) {
        const float scale = inner.Length(), seed = inner.Number(0);
        const MkColour c0 = inner.Colour(p[2]), c1 = inner.Colour(p[3]);
        inner.next = 4;
        const int octaves = p.size() == 5 ? static_cast<int>(inner.Number(0)) : 4;
        paint = MkNoise(c0, c1, scale, static_cast<RwUInt32>(seed), octaves);
    } else if (name == "wood" && p.size() == 4) {
        const float spacing = inner.Length(), seed = inner.Number(0);
        paint = MkWood(inner.Colour(p[2]), inner.Colour(p[3]), spacing, static_cast<RwUInt32>(seed));
    } else {
        Fail("\"" + s + "\": unknown paint or wrong number of arguments");
        return MkSolid({});
    }
    // Without this the command would draw with a paint whose arguments were refused.
    if (inner.failed)
        failed = true;
    return paint;
}

// Splits a command into words; 'single quotes' keep spaces (and '' is a quote inside them).
bool Words(const std::string& text, std::vector<std::string>* words, std::string* error)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            i++;
        if (i >= text.size())
            break;
        std::string w;
        if (text[i] == '\'') {
            i++;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '\'') {
                    // A doubled quote adds one quote and the word goes on, so 'it''s' gives it's.
                    // This must be tested before the quote is taken as the closing one.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        w += '\'';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    i++;
                    break;
                }
                w += text[i++];
            }
            if (!closed) {
                *error = "unterminated quote";
                return false;
            }
        } else {
            // A quote opens a quoted word just at the start of a word; further in, as here, it is
            // an ordinary character.
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                w += text[i++];
        }
        // A quoted word may be empty and is still added, so '' can stand for an empty argument.
        words->push_back(w);
    }
    return true;
}

// words must not be empty, since the first one is the command; MkDrawScript skips blank commands.
// On failure *error holds the reason with the command's name in front.
bool RunCommand(MkImage& im, const std::vector<std::string>& words, std::string* error)
{
    Script s{im, std::vector<std::string>(words.begin() + 1, words.end()), 0, error};
    const std::string& cmd = words[0];
    if (cmd == "fill") {
        MkFill(im, s.Paint());
    } else if (cmd == "rect") {
        // One declaration per coordinate again fixes the reading order, and the paint follows the
        // numbers.
        const float x0 = s.X(), y0 = s.Y(), x1 = s.X(), y1 = s.Y();
        const MkPaint p = s.Paint();
        if (!s.failed)
            MkRect(im, x0, y0, x1, y1, p);
    } else if (cmd == "roundrect") {
        const float x0 = s.X(), y0 = s.Y(), x1 = s.X(), y1 = s.Y(), r = s.Length();
        const MkPaint p = s.Paint();
        if (!s.failed)
            MkRoundRect(im, x0, y0, x1, y1, r, p);
    } else if (cmd == "disc" || cmd == "ring" || cmd == "softdisc") {
        const float cx = s.X(), cy = s.Y(), r = s.Length();
        // The ring takes its width here and the soft disc its falloff; a plain disc must not read
        // a further argument.
        const float extra = cmd == "disc" ? 0.0f : s.Length();
        const MkPaint p = s.Paint();
        if (!s.failed) {
            if (cmd == "disc")
                MkDisc(im, cx, cy, r, p);
            else if (cmd == "ring")
                MkRing(im, cx, cy, r, extra, p);
            else
                MkSoftDisc(im, cx, cy, r, extra, p);
        }
    } else if (cmd == "line") {
        const float x0 = s.X(), y0 = s.Y(), x1 = s.X(), y1 = s.Y(), w = s.Length();
        const MkPaint p = s.Paint();
        if (!s.failed)
            MkLine(im, x0, y0, x1, y1, w, p);
    } else if (cmd == "grain") {
        // The reference of 1 lets the amount be written as 0.2 or 20%.
        const float amount = s.Number(1), seed = s.Number(0);
        if (!s.failed)
            MkGrain(im, amount, static_cast<RwUInt32>(seed));
    } else if (cmd == "text") {
        // text X Y SIZE FONT ALIGN 'TEXT' PAINT [outline W #c] [shadow DX DY #c] [tracking T]
        const float x = s.X(), y = s.Y(), size = s.Length();
        MkLabelStyle style;
        style.font = static_cast<int>(s.Number(0));
        const std::string align = s.Word();
        const std::string text = s.Word();
        const MkPaint p = s.Paint();
        if (align == "left")
            style.align = MKALIGN_LEFT;
        else if (align == "right")
            style.align = MKALIGN_RIGHT;
        else if (align != "centre")
            s.Fail("alignment must be left, centre or right");
        // Options may come in any order, and a repeated one replaces the earlier values. The
        // failed test ends the loop at the first bad option.
        while (s.More() && !s.failed) {
            const std::string opt = s.Word();
            if (opt == "outline") {
                style.outline = s.Length();
                style.outlineColour = s.Colour(s.Word());
            } else if (opt == "shadow") {
                style.shadowX = s.Length();
                style.shadowY = s.Length();
                style.shadowColour = s.Colour(s.Word());
            } else if (opt == "tracking") {
                style.tracking = s.Length();
            } else {
                s.Fail("unknown option \"" + opt + "\"");
            }
        }
        if (!s.failed && !MkLabel(im, text, x, y, size, p, style))
            s.Fail("no face for font " + std::to_string(style.font));
    } else {
        *error = "unknown command \"" + cmd + "\"";
        return false;
    }
    // Checked after the command has read everything it knows, so what is left over is an argument
    // it does not take.
    if (!s.failed && s.More())
        s.Fail("too many arguments");
    if (s.failed)
        *error = cmd + ": " + *error;
    return !s.failed;
}

}  // namespace

// Commands run in order on the same picture and stop at the first failure; what the earlier ones
// painted stays.
bool MkDrawScript(MkImage& im, const std::string& script, std::string* error)
{
    std::stringstream ss(script);
    std::string command;
    // The split at ';' comes before quotes are looked at, so a semicolon separates commands even
    // within quoted text.
    while (std::getline(ss, command, ';')) {
        std::vector<std::string> words;
        if (!Words(command, &words, error))
            return false;
        // Blank commands are skipped, which allows a ';' at the end of the script.
        if (words.empty())
            continue;
        std::string why;
        if (!RunCommand(im, words, &why)) {
            *error = why;
            return false;
        }
    }
    return true;
}

// --- output ----------------------------------------------------------------------------------------

RwImage* MkToRwImage(const MkImage& im)
{
    // The caller owns the returned image and destroys it, as Encode does.
    RwImage* image = RwImageCreate(im.width, im.height, 32);
    if (!image)
        return nullptr;
    if (!RwImageAllocatePixels(image)) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwUInt8* pixels = RwImageGetPixels(image);
    // Rows start at multiples of the stride, which may be more than width * 4.
    const int stride = RwImageGetStride(image);
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++)
            im.Bytes(x, y, pixels + static_cast<size_t>(y) * stride + x * 4);
    return image;
}

static bool SamePixels(const RwImage* a, const RwImage* b)
{
    // The depth of b is tested because it comes from a file; a is made by MkToRwImage with 32
    // bits. Without it the comparison of four bytes per pixel could read past a row.
    if (!a || !b || RwImageGetWidth(a) != RwImageGetWidth(b) || RwImageGetHeight(a) != RwImageGetHeight(b) ||
        RwImageGetDepth(b) != 32)
        return false;
    // Compared row by row because the two images may have different strides, and the padding
    // between rows does not matter.
    for (int y = 0; y < RwImageGetHeight(a); y++)
        if (std::memcmp(RwImageGetPixels(a) + static_cast<size_t>(y) * RwImageGetStride(a),
                        RwImageGetPixels(b) + static_cast<size_t>(y) * RwImageGetStride(b),
                        static_cast<size_t>(RwImageGetWidth(a)) * 4) != 0)
            return false;
    return true;
}

// The common signature of the engine's DDS and BMP writers, which lets Encode serve both.
typedef RwImage* (*WriteFn)(RwImage*, const RwChar*);

// Writes through the engine's file writer into a temporary file, takes its bytes and reads the
// file back with the engine's reader.
static bool Encode(const MkImage& im, WriteFn write, const char* kind, std::vector<RwUInt8>* out, std::string* error)
{
    // Cleared first and again on failure, so the caller never finds bytes of a picture that was
    // not verified.
    out->clear();
    if (im.Empty() || im.width > 4096 || im.height > 4096) {
        *error = std::string(kind) + ": the picture must be 1 to 4096 pixels each way";
        return false;
    }
    RwImage* image = MkToRwImage(im);
    if (!image) {
        *error = std::string(kind) + ": cannot make the engine image";
        return false;
    }
    static int sCount = 0;
    // The process id and a counter keep the names of parallel runs and of successive calls apart.
    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() /
        ("mkkit_" + std::to_string(::getpid()) + "_" + std::to_string(++sCount) + "." + kind);
    bool ok = write(image, tmp.string().c_str()) != nullptr;
    if (ok) {
        std::ifstream in(tmp, std::ios::binary);
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The DDS is decoded from the very bytes that are returned, the BMP from the file, so the
        // file must stay until this is done.
        RwImage* back = std::strcmp(kind, "dds") == 0
                            ? RtDDSImageReadMemory(out->data(), static_cast<RwUInt32>(out->size()))
                            : RtBMPImageRead(tmp.string().c_str());
        // Success means that every pixel came back unchanged, alpha included; a null image from
        // the reader also counts as a failure.
        ok = SamePixels(image, back);
        if (back)
            RwImageDestroy(back);
        if (!ok)
            *error = std::string(kind) + ": the written picture does not read back";
    } else {
        *error = std::string(kind) + ": cannot write the picture";
    }
    RwImageDestroy(image);
    std::error_code ec;
    // Removed on failure too. The error code form does not throw, and a file that was never
    // written is no error here.
    std::filesystem::remove(tmp, ec);
    if (!ok)
        out->clear();
    return ok;
}

bool MkEncodeDDS(const MkImage& im, std::vector<RwUInt8>* out, std::string* error)
{
    return Encode(im, RtDDSImageWrite, "dds", out, error);
}

bool MkEncodeBMP(const MkImage& im, std::vector<RwUInt8>* out, std::string* error)
{
    return Encode(im, RtBMPImageWrite, "bmp", out, error);
}
