// Image kit: procedural RGBA pictures for the stand-in disc (textures and screen pictures),
// painted in floating point and written with the engine's own DDS and BMP writers.
//
// Conventions: pixel (x, y) covers [x, x + 1) x [y, y + 1) from the top-left, so its centre is
// (x + 0.5, y + 0.5); all coordinates and lengths are in pixels. Colours are 0..1 per channel,
// not premultiplied. A paint gives the colour at a point; a shape gives its coverage, and the
// paint is composited over the picture by coverage times the paint's alpha. Shape edges are
// anti-aliased. Everything is deterministic: the same calls give the same bytes.
#pragma once
#include "rwcore.h"

#include <functional>
#include <string>
#include <vector>

struct MkColour {
    float r = 0, g = 0, b = 0, a = 1;
};
// "#rrggbb" or "#rrggbbaa"; false (out unchanged) on anything else.
bool MkParseColour(const std::string& text, MkColour* out);
MkColour MkRGB(int r, int g, int b, int a = 255);  // from bytes
MkColour MkLerp(const MkColour& a, const MkColour& b, float t);

struct MkImage {
    int width = 0, height = 0;
    std::vector<MkColour> px;  // rows top first

    MkImage() = default;
    MkImage(int w, int h, MkColour fill = {0, 0, 0, 0});
    bool Empty() const { return width <= 0 || height <= 0; }
    MkColour& At(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const MkColour& At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    // Composites c over the pixel with weight coverage * c.a (outside the picture: nothing).
    void Blend(int x, int y, const MkColour& c, float coverage);
    // The pixel as R, G, B, A bytes.
    void Bytes(int x, int y, RwUInt8 out[4]) const;
};

// ---------------------------------------------------------------------------------------------
// Paints
// ---------------------------------------------------------------------------------------------
typedef std::function<MkColour(float x, float y)> MkPaint;

struct MkStop {
    float at;  // 0..1 along the gradient, increasing
    MkColour colour;
};
MkPaint MkSolid(const MkColour& c);
// From c0 at (x0, y0) to c1 at (x1, y1), constant across; clamped beyond the ends.
MkPaint MkLinear(float x0, float y0, float x1, float y1, const MkColour& c0, const MkColour& c1);
MkPaint MkLinear(float x0, float y0, float x1, float y1, const std::vector<MkStop>& stops);
// From c0 at the centre to c1 at radius r and beyond.
MkPaint MkRadial(float cx, float cy, float r, const MkColour& c0, const MkColour& c1);
MkPaint MkRadial(float cx, float cy, float r, const std::vector<MkStop>& stops);
// Bands period pixels apart, angle degrees from the x axis (0: vertical bands along x), c0
// over the first duty of each period, anti-aliased.
MkPaint MkStripes(const MkColour& c0, const MkColour& c1, float period, float angle = 0, float duty = 0.5f);
// Squares of cell pixels, c0 at the top-left.
MkPaint MkChecker(const MkColour& c0, const MkColour& c1, float cell);
// Smooth value noise between c0 and c1 with features about scale pixels big (octaves halving).
MkPaint MkNoise(const MkColour& c0, const MkColour& c1, float scale, RwUInt32 seed, int octaves = 4);
// Wood grain along x: wavy growth rings about spacing pixels apart, light wood with dark
// late-wood lines and fine streaks.
MkPaint MkWood(const MkColour& light, const MkColour& dark, float spacing, RwUInt32 seed);
// Noise in 0..1 (the one the noise paints use), for painters of their own.
float MkNoiseValue(float x, float y, float scale, RwUInt32 seed, int octaves = 4);

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------
void MkFill(MkImage& im, const MkPaint& paint);
// Any shape by its coverage (0..1) at a point, inside the pixel box [x0, x1) x [y0, y1).
void MkCover(MkImage& im, int x0, int y0, int x1, int y1, const std::function<float(float x, float y)>& coverage,
             const MkPaint& paint);
void MkRect(MkImage& im, float x0, float y0, float x1, float y1, const MkPaint& paint);
void MkRoundRect(MkImage& im, float x0, float y0, float x1, float y1, float radius, const MkPaint& paint);
void MkDisc(MkImage& im, float cx, float cy, float r, const MkPaint& paint);
// Outer radius r, width inwards.
void MkRing(MkImage& im, float cx, float cy, float r, float width, const MkPaint& paint);
// Full inside r - soft, fading smoothly to nothing at r (a glow, a soft shadow).
void MkSoftDisc(MkImage& im, float cx, float cy, float r, float soft, const MkPaint& paint);
// A stroke of the given width with round ends.
void MkLine(MkImage& im, float x0, float y0, float x1, float y1, float width, const MkPaint& paint);
// A closed polygon (even-odd), sampled 4 x 4 per pixel.
void MkPolygon(MkImage& im, const std::vector<RwV2d>& points, const MkPaint& paint);
// Multiplies every colour by 1 + amount x (noise - 0.5) x 2: a fine grain (scale pixels).
void MkGrain(MkImage& im, float amount, RwUInt32 seed, float scale = 1.5f);

// ---------------------------------------------------------------------------------------------
// Labels (FreeType over the DejaVu faces the fonts are baked from)
// ---------------------------------------------------------------------------------------------
enum MkAlign { MKALIGN_LEFT, MKALIGN_CENTRE, MKALIGN_RIGHT };
struct MkLabelStyle {
    int font = 1;          // the game's font number 1..11: the face that font is baked from
    std::string faceFile;  // a face file instead (a path), when not empty
    MkAlign align = MKALIGN_CENTRE;
    float tracking = 0;  // extra pixels between letters
    float outline = 0;   // outline width in pixels (0: none)
    MkColour outlineColour = {0, 0, 0, 1};
    float shadowX = 0, shadowY = 0;  // shadow offset (0, 0: none)
    MkColour shadowColour = {0, 0, 0, 0.6f};
};
// The face file of a game font (1..11), "" for others (font 0 holds button pictures).
std::string MkFontFace(int font);
// Draws UTF-8 text at pixels size: x is the left end, centre or right end by the alignment and
// y the middle of the capital letters. False when the face cannot be opened.
bool MkLabel(MkImage& im, const std::string& text, float x, float y, float pixels, const MkPaint& paint,
             const MkLabelStyle& style = MkLabelStyle());
// The advance width of the text at that size (0 when the face cannot be opened).
float MkLabelWidth(const std::string& text, float pixels, const MkLabelStyle& style = MkLabelStyle());

// ---------------------------------------------------------------------------------------------
// Drawing scripts (the texture and picture builders' draw= parameter)
// ---------------------------------------------------------------------------------------------
// Commands separated by ';', arguments by spaces; see docs/modules/mkdisc.md. False with a
// message naming the command on a malformed script.
bool MkDrawScript(MkImage& im, const std::string& script, std::string* error);

// ---------------------------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------------------------
// A 32-bit engine image of the picture (the caller destroys it).
RwImage* MkToRwImage(const MkImage& im);
// DDS (uncompressed A8R8G8B8) and BMP (32-bit) file bytes from the engine's writers, read back
// through the engine's readers and compared pixel for pixel; false with a message otherwise.
bool MkEncodeDDS(const MkImage& im, std::vector<RwUInt8>* out, std::string* error);
bool MkEncodeBMP(const MkImage& im, std::vector<RwUInt8>* out, std::string* error);
