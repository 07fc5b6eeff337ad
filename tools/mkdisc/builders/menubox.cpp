// Menu-box textures: the screw panel's edge ("BLINE") and corner screw ("BCORNER"), and the
// stages' pause card ("PAUSE"), drawn procedurally and written as DDS through the image kit.
//
//   ART/INTRO/BLINE.DDS      boxline   [colour=#rrggbb]
//   ART/INTRO/BCORNER.DDS    boxcorner [colour=#rrggbb]
//   ART/BWLALLEY/PAUSE.DDS   pausecard [paper=#rrggbb] [border=#rrggbb]
#include "mkdisc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Colour {
    float r, g, b;
};

bool ParseColour(const MkParams& params, const char* key, Colour fallback, Colour* out, std::string* error)
{
    *out = fallback;
    if (!params.Has(key))
        return true;
    const std::string v = params.Get(key);
    unsigned r, g, b;
    if (v.size() != 7 || v[0] != '#' || std::sscanf(v.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) {
        *error = std::string(key) + " must be #rrggbb";
        return false;
    }
    *out = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    return true;
}

u8 Byte(float v) { return static_cast<u8>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v + 0.5f)); }

// An RGBA picture filled by `shade(x, y, rgba)`, written as DDS into `out`.
template <typename Shade>
bool WriteTexture(int width, int height, Shade shade, std::vector<u8>* out, std::string* error)
{
    MkImage image(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            u8 p[4];
            shade(x, y, p);
            image.At(x, y) = MkRGB(p[0], p[1], p[2], p[3]);
        }
    return MkEncodeDDS(image, out, error);
}

void Put(u8* p, Colour c, float light, float alpha)
{
    p[0] = Byte(c.r * light);
    p[1] = Byte(c.g * light);
    p[2] = Byte(c.b * light);
    p[3] = Byte(alpha);
}

// 32 x 8: a bevelled brass strip, symmetric across its thickness (the panel draws it both ways up).
bool BuildBoxLine(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    Colour c;
    if (!ParseColour(req.params, "colour", {222, 176, 96}, &c, error))
        return false;
    static const float kProfile[8] = {0.40f, 0.70f, 0.95f, 1.10f, 1.10f, 0.95f, 0.70f, 0.40f};
    return WriteTexture(
        32, 8, [&](int, int y, u8* p) { Put(p, c, kProfile[y], 255.0f); }, out, error);
}

// 32 x 32: a round screw head lit from the top left, with a diagonal slot, on a clear ground.
bool BuildBoxCorner(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    Colour c;
    if (!ParseColour(req.params, "colour", {200, 200, 208}, &c, error))
        return false;
    return WriteTexture(
        32, 32,
        [&](int x, int y, u8* p) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 14.5f) {
                Put(p, c, 0.0f, 0.0f);
                return;
            }
            const float edge = d > 13.5f ? 14.5f - d : 1.0f;  // soft rim
            float light = 0.95f - 0.02f * (dx + dy);
            if (d > 11.5f)
                light *= 0.7f;  // the rim's bevel
            if (std::fabs(dx - dy) < 2.0f && d < 10.5f)
                light = 0.25f;  // the slot
            Put(p, c, light, 255.0f * edge);
        },
        out, error);
}

// 128 x 128: a paper card with a coloured double border, the pause menu's full-raster background.
bool BuildPauseCard(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    Colour paper, border;
    if (!ParseColour(req.params, "paper", {244, 236, 214}, &paper, error) ||
        !ParseColour(req.params, "border", {40, 70, 140}, &border, error))
        return false;
    return WriteTexture(
        128, 128,
        [&](int x, int y, u8* p) {
            const int edge = std::min(std::min(x, y), std::min(127 - x, 127 - y));
            if (edge < 5 || (edge >= 8 && edge < 10)) {
                Put(p, border, 1.0f, 255.0f);
                return;
            }
            // A faint diagonal weave so the card does not read as a flat fill.
            const float weave = ((x + y) / 4) % 2 ? 0.97f : 1.0f;
            Put(p, paper, weave, 255.0f);
        },
        out, error);
}

}  // namespace

MKDISC_BUILDER("boxline", BuildBoxLine, "colour=colour");
MKDISC_BUILDER("boxcorner", BuildBoxCorner, "colour=colour");
MKDISC_BUILDER("pausecard", BuildPauseCard, "paper=colour border=colour");
