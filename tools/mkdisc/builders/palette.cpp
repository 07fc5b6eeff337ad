// Texture-palette files for the memory-card banner and icons: one RGB5A3 texture each, drawn
// procedurally (a lane-wood gradient with a ball and a pin).
//   design=banner  96 x 32   the game's title strip
//   design=settings 32 x 32  a ball over a gear-like ring
//   design=bowlers  32 x 32  a pin beside a ball
#include "mkdisc.h"

#include "GCN/texPalette.h"

#include <cmath>

namespace {

// Pixels are four bytes each (r, g, b, a), row by row from the top, and start as all zeros.
// Nothing blends: a later shape overwrites an earlier one, so the order of the drawing calls
// decides what lies in front.
struct Canvas {
    int w, h;
    std::vector<u8> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0) {}
    void Set(int x, int y, u8 r, u8 g, u8 b, u8 a = 255)
    {
        // Shapes may hang over the edge, since pixels outside are dropped. The test must come
        // before the index is worked out, because a negative x or y would turn into a huge size_t.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        u8* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    void Disc(double cx, double cy, double radius, u8 r, u8 g, u8 b)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Distances are taken from pixel centres, hence the 0.5. A disc at (16, 16)
                // therefore comes out symmetrical on a 32 x 32 canvas.
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius)
                    Set(x, y, r, g, b);
            }
    }
};

void Wood(Canvas* c)
{
    for (int y = 0; y < c->h; y++)
        for (int x = 0; x < c->w; x++) {
            // grain runs from 0 to 5, giving slanting bands. For x=5, y=0 it is 35 / 5 = 7, then 7
            // % 6 = 1, so the colour is (180, 123, 66). The brightest, (196, 135, 74), still fits
            // a u8.
            int grain = ((x * 7 + y * 3) / 5) % 6;
            c->Set(x, y, static_cast<u8>(176 + grain * 4), static_cast<u8>(120 + grain * 3),
                   static_cast<u8>(64 + grain * 2));
        }
}

void Ball(Canvas* c, double cx, double cy, double r)
{
    c->Disc(cx, cy, r, 24, 40, 160);
    // The three holes are placed and sized as fractions of r, so they scale with the ball. They
    // must follow the body's disc or it would cover them.
    c->Disc(cx - r * 0.3, cy - r * 0.35, r * 0.14, 10, 10, 30);
    c->Disc(cx + r * 0.05, cy - r * 0.45, r * 0.14, 10, 10, 30);
    c->Disc(cx - r * 0.1, cy - r * 0.05, r * 0.16, 10, 10, 30);
}

// A pin: a stack of discs of varying width, red neck stripes.
void Pin(Canvas* c, double cx, double top, double height)
{
    for (int y = 0; y < c->h; y++) {
        double t = (y + 0.5 - top) / height;
        if (t < 0 || t > 1)
            continue;
        // Half the width of this row, as a share of the height. The sine is widest near t = 0.45,
        // about 0.22 of the height. The last term widens the head and fades to nothing at t = 0.2,
        // so the outline has no step there.
        double half = height * (0.12 + 0.1 * std::sin(t * 3.14159 * 1.1) + (t < 0.2 ? 0.06 * (1 - t / 0.2) : 0));
        bool stripe = (t > 0.28 && t < 0.32) || (t > 0.35 && t < 0.38);
        for (int x = 0; x < c->w; x++)
            if (std::fabs(x + 0.5 - cx) <= half)
                stripe ? c->Set(x, y, 200, 24, 24) : c->Set(x, y, 245, 245, 240);
    }
}

}  // namespace

static bool BuildPalette(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    // An unknown name also gets a 32 wide canvas, but the last branch turns it down before out is
    // touched.
    std::string design = req.params.Get("design");
    int w = design == "banner" ? 96 : 32;
    Canvas c(w, 32);
    if (design == "banner") {
        Wood(&c);
        for (int x = 0; x < w; x++)
            c.Set(x, 0, 60, 30, 10), c.Set(x, 31, 60, 30, 10);
        Pin(&c, 14, 3, 26);
        Pin(&c, 26, 5, 24);
        Ball(&c, 74, 16, 11);
        for (int x = 36; x < 60; x += 2)  // a dotted lane arrow row
            c.Disc(x + 1, 16, 1.2, 70, 35, 10);
    } else if (design == "settings") {
        Wood(&c);
        c.Disc(16, 16, 14, 90, 90, 96);
        // The smaller wood-coloured disc cuts the middle out of the grey one, leaving a ring 4
        // pixels wide. The ball of radius 8 then leaves a gap of 2 inside it.
        c.Disc(16, 16, 10, 176, 124, 68);
        Ball(&c, 16, 16, 8);
    } else if (design == "bowlers") {
        Wood(&c);
        Pin(&c, 10, 2, 28);
        Ball(&c, 22, 20, 9);
    } else {
        *error = "design must be banner, settings or bowlers";
        return false;
    }
    TEXWriteImage img;
    img.width = static_cast<u16>(w);
    img.height = 32;
    img.format = TEX_FMT_RGB5A3;
    img.data = TEXEncodeRGB5A3(c.px.data(), w, 32);
    *out = TEXWritePalette({img});
    return true;
}
MKDISC_BUILDER("palette", BuildPalette, "design=banner|settings|bowlers");
