// The match's shared 3-D members and the ball pictures:
//
//   ART/BALLS/DBBALL.RWS    ball      texture=BLUBALL holes=BLUHOLE brand=BRAND
//   ART/COMMON/ARROW.RWS    matchmodel kind=arrow texture=REDPIN
//   ART/BALLS/EARTHBAL.DDS  texture   size=256x128 design=ball-earth
//
// `ball`: a centred sphere of radius 4.275 inches (lit, with a sky light baked into its prelit
// colours, as it is drawn outside any world) in the body texture, with optional finger holes
// (`holes=`, three round patches), a round badge (`brand=`) and three coconut eyes (`eyes=`);
// `pole=z` turns the texture's north pole to +z (the models the preview and the spin meter turn
// 270 degrees about x, so the pole shows upright there).
// `matchmodel`: the aim arrow (a floor marker, then the spinning arrow as the last atomic), the
// spin icon (the turning dial first, then its rim), the power/accuracy marker bar and the
// practice selection ring.
//
// Ball designs paint 2:1 pictures wrapped around the sphere (u around, v from the north pole
// down); their noise is sampled on a cylinder so the picture meets itself at u = 0 and 1.
#include "imagekit.h"
#include "mkdisc.h"
#include "modelkit.h"

#include <algorithm>
#include <cmath>

namespace {

const float kBallRadius = 4.275f;
const float kTwoPi = 6.28318531f;

// --- pictures --------------------------------------------------------------------------------

// Seamless noise in 0..1 at picture fraction (u, v): u goes round a circle whose length is
// twice the distance v moves it, as on a 2:1 picture.
float WrapNoise(float u, float v, float scale, RwUInt32 seed, int octaves = 4)
{
    const float ring = 51.0f, shift = 113.0f * v;
    return MkNoiseValue(ring * std::cos(u * kTwoPi) + 400.0f + shift, ring * std::sin(u * kTwoPi) + 400.0f + shift,
                        scale, seed, octaves);
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Every pixel from a function of (u, v).
template <typename F> void Shade(MkImage* im, F colourAt)
{
    for (int y = 0; y < im->height; y++)
        for (int x = 0; x < im->width; x++)
            im->At(x, y) = colourAt((static_cast<float>(x) + 0.5f) / static_cast<float>(im->width),
                                    (static_cast<float>(y) + 0.5f) / static_cast<float>(im->height));
}

bool Sized(MkImage* im, int w, int h)
{
    if (im->Empty())
        *im = MkImage(w, h);
    return true;
}

// A swirled marble of two colours with pale veins.
void Marble(MkImage* im, MkColour dark, MkColour light, RwUInt32 seed)
{
    Shade(im, [&](float u, float v) {
        const float n = WrapNoise(u, v, 40.0f, seed, 5);
        const float swirl = 0.5f + 0.5f * std::sin(n * 14.0f + v * 5.0f);
        MkColour c = MkLerp(dark, light, swirl * swirl);
        const float vein = Clamp01(1.0f - std::fabs(WrapNoise(u, v, 28.0f, seed + 11) - 0.5f) * 40.0f);
        return MkLerp(c, MkRGB(240, 240, 255), vein * 0.6f);
    });
}

bool MarbleNavy(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Marble(im, MkRGB(8, 18, 70), MkRGB(50, 90, 210), 3);
    return true;
}
bool MarbleLime(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Marble(im, MkRGB(70, 160, 40), MkRGB(200, 245, 150), 5);
    return true;
}
bool MarblePink(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Marble(im, MkRGB(110, 10, 90), MkRGB(240, 110, 200), 7);
    return true;
}
bool MarbleRed(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Marble(im, MkRGB(120, 0, 0), MkRGB(230, 50, 30), 9);
    return true;
}

// Blue marble with two eyes and a mouth of jagged teeth.
bool Monster(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Marble(im, MkRGB(10, 40, 170), MkRGB(60, 150, 255), 13);
    const float w = static_cast<float>(im->width), h = static_cast<float>(im->height);
    for (float cx : {0.20f, 0.30f, 0.70f, 0.80f}) {
        MkDisc(*im, cx * w, 0.36f * h, 0.065f * h, MkSolid(MkRGB(250, 250, 240)));
        MkDisc(*im, cx * w + 2.0f, 0.37f * h, 0.03f * h, MkSolid(MkRGB(10, 10, 20)));
    }
    for (float left : {0.13f, 0.63f}) {
        const float x0 = left * w, x1 = (left + 0.24f) * w, top = 0.54f * h, bottom = 0.66f * h;
        MkRoundRect(*im, x0, top, x1, bottom, 4.0f, MkSolid(MkRGB(40, 0, 20)));
        const int teeth = 6;
        for (int t = 0; t < teeth; t++) {
            const float a = x0 + (x1 - x0) * static_cast<float>(t) / teeth, b = a + (x1 - x0) / teeth;
            MkPolygon(*im, {{a, top}, {b, top}, {(a + b) / 2.0f, top + 0.07f * h}}, MkSolid(MkRGB(250, 250, 240)));
            MkPolygon(*im, {{a, bottom}, {(a + b) / 2.0f, bottom - 0.06f * h}, {b, bottom}},
                      MkSolid(MkRGB(250, 250, 240)));
        }
    }
    return true;
}

// Flames rising from the lower half over a dark glowing base.
bool Flames(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    const std::vector<MkStop> ramp = {{0.0f, MkRGB(30, 0, 0)},
                                      {0.35f, MkRGB(170, 10, 0)},
                                      {0.65f, MkRGB(250, 110, 0)},
                                      {0.9f, MkRGB(255, 220, 60)},
                                      {1.0f, MkRGB(255, 250, 200)}};
    Shade(im, [&](float u, float v) {
        const float tongue = WrapNoise(u * 1.0f, v * 0.3f, 14.0f, 21, 3);
        const float t = Clamp01((v - 0.15f) * 1.5f + (tongue - 0.5f) * 1.4f);
        for (size_t i = 1; i < ramp.size(); i++)
            if (t <= ramp[i].at)
                return MkLerp(ramp[i - 1].colour, ramp[i].colour, (t - ramp[i - 1].at) / (ramp[i].at - ramp[i - 1].at));
        return ramp.back().colour;
    });
    return true;
}

// Yellow with black zig-zag bolts.
bool Lightning(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    const float w = static_cast<float>(im->width), h = static_cast<float>(im->height);
    MkFill(*im, MkLinear(0, 0, 0, h, MkRGB(255, 230, 60), MkRGB(230, 160, 0)));
    for (int b = 0; b < 4; b++) {
        float x = (0.1f + 0.25f * static_cast<float>(b)) * w, y = 0.1f * h;
        for (int s = 0; s < 4; s++) {
            const float nx = x + ((s % 2) ? -0.06f : 0.07f) * w, ny = y + 0.2f * h;
            MkLine(*im, x, y, nx, ny, 5.0f, MkSolid(MkRGB(20, 20, 30)));
            x = nx;
            y = ny;
        }
    }
    return true;
}

// Dark mottled iron with rust spots, a seam and rivets round the middle.
bool Cannon(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    const float w = static_cast<float>(im->width), h = static_cast<float>(im->height);
    Shade(im, [&](float u, float v) {
        MkColour c = MkLerp(MkRGB(22, 22, 26), MkRGB(78, 78, 86), WrapNoise(u, v, 12.0f, 31));
        const float rust = Clamp01((WrapNoise(u, v, 30.0f, 37) - 0.62f) * 6.0f);
        return MkLerp(c, MkRGB(110, 55, 25), rust * 0.7f);
    });
    MkRect(*im, 0, 0.47f * h, w, 0.53f * h, MkSolid(MkRGB(14, 14, 16)));
    for (int r = 0; r < 16; r++)
        MkDisc(*im, (static_cast<float>(r) + 0.5f) * w / 16.0f, 0.5f * h, 2.5f, MkSolid(MkRGB(120, 120, 128)));
    return true;
}

// Brown husk with fibres running from pole to pole.
bool Coconut(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Shade(im, [&](float u, float v) {
        const float fibre = WrapNoise(u * 6.0f - std::floor(u * 6.0f), v * 0.1f, 2.0f, 41, 2);
        const float blot = WrapNoise(u, v, 20.0f, 43);
        MkColour c = MkLerp(MkRGB(70, 38, 16), MkRGB(140, 90, 45), blot);
        return MkLerp(c, MkRGB(180, 130, 70), Clamp01((fibre - 0.55f) * 3.0f) * 0.6f);
    });
    MkGrain(*im, 0.15f, 47);
    return true;
}

// Oceans, continents, ice caps and a few clouds.
bool Earth(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    Shade(im, [&](float u, float v) {
        MkColour c = MkLerp(MkRGB(10, 40, 120), MkRGB(30, 90, 190), WrapNoise(u, v, 30.0f, 51));
        const float land = WrapNoise(u, v, 45.0f, 53, 5);
        if (land > 0.55f) {
            const float dry = WrapNoise(u, v, 18.0f, 55);
            c = MkLerp(MkRGB(40, 120, 40), MkRGB(150, 120, 60), Clamp01((dry - 0.4f) * 2.0f));
        }
        const float polar = std::fabs(v - 0.5f) * 2.0f;
        if (polar > 0.74f + (WrapNoise(u, v, 10.0f, 57) - 0.5f) * 0.12f)
            c = MkRGB(240, 245, 250);
        const float cloud = Clamp01((WrapNoise(u, v, 16.0f, 59) - 0.6f) * 4.0f);
        return MkLerp(c, MkRGB(250, 250, 250), cloud * 0.8f);
    });
    return true;
}

// Sandstone with gold bands and rows of picture signs.
bool Hieroglyph(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    const float w = static_cast<float>(im->width), h = static_cast<float>(im->height);
    Shade(im, [&](float u, float v) {
        return MkLerp(MkRGB(190, 150, 90), MkRGB(225, 195, 135), WrapNoise(u, v, 10.0f, 61));
    });
    const MkPaint gold = MkSolid(MkRGB(230, 180, 40)), ink = MkSolid(MkRGB(70, 35, 15)),
                  lapis = MkSolid(MkRGB(25, 55, 140));
    for (float y : {0.18f, 0.5f, 0.82f})
        MkRect(*im, 0, (y - 0.025f) * h, w, (y + 0.025f) * h, y == 0.5f ? lapis : gold);
    for (int row = 0; row < 2; row++) {
        const float cy = (row == 0 ? 0.34f : 0.66f) * h;
        for (int i = 0; i < 12; i++) {
            const float cx = (static_cast<float>(i) + 0.5f) * w / 12.0f;
            switch ((i + row) % 4) {
            case 0:  // ankh
                MkRing(*im, cx, cy - 6.0f, 4.0f, 1.8f, ink);
                MkLine(*im, cx, cy - 2.0f, cx, cy + 10.0f, 2.0f, ink);
                MkLine(*im, cx - 6.0f, cy + 1.0f, cx + 6.0f, cy + 1.0f, 2.0f, ink);
                break;
            case 1:  // eye
                MkPolygon(*im, {{cx - 8.0f, cy}, {cx, cy - 5.0f}, {cx + 8.0f, cy}, {cx, cy + 4.0f}}, ink);
                MkDisc(*im, cx, cy, 2.5f, lapis);
                MkLine(*im, cx - 2.0f, cy + 4.0f, cx - 5.0f, cy + 10.0f, 1.5f, ink);
                break;
            case 2:  // water
                for (int k = 0; k < 3; k++)
                    MkLine(*im, cx - 8.0f + 5.0f * k, cy + (k % 2 ? -3.0f : 3.0f), cx - 3.0f + 5.0f * k,
                           cy + (k % 2 ? 3.0f : -3.0f), 1.8f, lapis);
                break;
            default:  // bird
                MkDisc(*im, cx - 3.0f, cy - 6.0f, 2.5f, ink);
                MkPolygon(*im, {{cx - 4.0f, cy - 4.0f}, {cx + 7.0f, cy + 2.0f}, {cx - 2.0f, cy + 6.0f}}, ink);
                MkLine(*im, cx - 1.0f, cy + 6.0f, cx - 1.0f, cy + 10.0f, 1.5f, ink);
                break;
            }
        }
    }
    return true;
}

// Two gold dragons winding round a red ball.
bool Dragon(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 256, 128);
    const float w = static_cast<float>(im->width), h = static_cast<float>(im->height);
    Shade(im,
          [&](float u, float v) { return MkLerp(MkRGB(110, 5, 10), MkRGB(180, 20, 20), WrapNoise(u, v, 24.0f, 71)); });
    for (int d = 0; d < 2; d++) {
        const float phase = static_cast<float>(d) * 0.5f;
        auto at = [&](float t) {
            return RwV2d{(t + phase - std::floor(t + phase)) * w,
                         (0.5f + 0.28f * std::sin(kTwoPi * (2.0f * t + phase))) * h};
        };
        const int steps = 60;
        for (int s = 0; s < steps; s++) {
            const float t0 = 0.42f * static_cast<float>(s) / steps, t1 = 0.42f * static_cast<float>(s + 1) / steps;
            RwV2d a = at(t0), b = at(t1);
            if (std::fabs(b.x - a.x) > w / 2.0f)
                continue;
            const float width = 9.0f - 5.0f * t0;
            MkLine(*im, a.x, a.y, b.x, b.y, width + 3.0f, MkSolid(MkRGB(90, 50, 0)));
            MkLine(*im, a.x, a.y, b.x, b.y, width, MkSolid(MkRGB(235, 185, 50)));
            if (s % 4 == 0)
                MkDisc(*im, a.x, a.y, 1.5f, MkSolid(MkRGB(150, 90, 10)));
        }
        const RwV2d head = at(0.0f);
        MkDisc(*im, head.x, head.y, 8.0f, MkSolid(MkRGB(235, 185, 50)));
        MkLine(*im, head.x, head.y - 5.0f, head.x - 8.0f, head.y - 14.0f, 2.0f, MkSolid(MkRGB(235, 185, 50)));
        MkLine(*im, head.x + 3.0f, head.y - 5.0f, head.x + 1.0f, head.y - 15.0f, 2.0f, MkSolid(MkRGB(235, 185, 50)));
        MkDisc(*im, head.x - 3.0f, head.y - 2.0f, 1.8f, MkSolid(MkRGB(20, 20, 20)));
    }
    return true;
}

// The spin icon's dial: a blue ring with white arrow heads chasing round it.
bool SpinDial(const MkRequest&, MkImage* im, std::string*)
{
    Sized(im, 128, 128);
    const float c = static_cast<float>(im->width) / 2.0f, r = c - 1.0f;
    MkRing(*im, c, c, r, r * 0.3f, MkRadial(c, c, r, {{0.7f, MkRGB(20, 60, 170)}, {1.0f, MkRGB(90, 160, 255)}}));
    MkRing(*im, c, c, r, 2.0f, MkSolid(MkRGB(230, 240, 255)));
    MkRing(*im, c, c, r * 0.72f, 2.0f, MkSolid(MkRGB(230, 240, 255)));
    const float mid = r * 0.85f;
    for (int k = 0; k < 4; k++) {
        const float a = kTwoPi * static_cast<float>(k) / 4.0f;
        const RwV2d tip = {c + mid * std::cos(a + 0.25f), c + mid * std::sin(a + 0.25f)};
        const RwV2d back1 = {c + (mid + 9.0f) * std::cos(a), c + (mid + 9.0f) * std::sin(a)};
        const RwV2d back2 = {c + (mid - 9.0f) * std::cos(a), c + (mid - 9.0f) * std::sin(a)};
        MkPolygon(*im, {tip, back1, back2}, MkSolid(MkRGB(255, 255, 255)));
        for (int s = 0; s < 6; s++) {
            const float a0 = a - 0.5f + 0.08f * s, a1 = a0 + 0.08f;
            MkLine(*im, c + mid * std::cos(a0), c + mid * std::sin(a0), c + mid * std::cos(a1), c + mid * std::sin(a1),
                   3.0f, MkSolid(MkRGB(255, 255, 255)));
        }
    }
    return true;
}

MKDISC_DESIGN("ball-marble-navy", MarbleNavy);
MKDISC_DESIGN("ball-marble-lime", MarbleLime);
MKDISC_DESIGN("ball-marble-pink", MarblePink);
MKDISC_DESIGN("ball-marble-red", MarbleRed);
MKDISC_DESIGN("ball-monster", Monster);
MKDISC_DESIGN("ball-flames", Flames);
MKDISC_DESIGN("ball-lightning", Lightning);
MKDISC_DESIGN("ball-cannon", Cannon);
MKDISC_DESIGN("ball-coconut", Coconut);
MKDISC_DESIGN("ball-earth", Earth);
MKDISC_DESIGN("ball-hieroglyph", Hieroglyph);
MKDISC_DESIGN("ball-dragon", Dragon);
MKDISC_DESIGN("spin-dial", SpinDial);

// --- models ----------------------------------------------------------------------------------

RwV3d Unit(RwV3d v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? RwV3d{v.x / l, v.y / l, v.z / l} : RwV3d{0.0f, 1.0f, 0.0f};
}
RwV3d Cross(RwV3d a, RwV3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A round patch on a sphere of the given radius about direction d, angular radius angle; the
// texture's inscribed circle maps onto it. Faces outwards.
MkMesh SpherePatch(RwV3d d, float angle, float radius, RwInt16 mat)
{
    d = Unit(d);
    RwV3d e1 = Unit(Cross(std::fabs(d.y) < 0.9f ? RwV3d{0, 1, 0} : RwV3d{1, 0, 0}, d));
    RwV3d e2 = Cross(d, e1);
    MkMesh m;
    const int rings = 3, segments = 16;
    m.Vertex({d.x * radius, d.y * radius, d.z * radius}, d, 0.5f, 0.5f);
    for (int r = 1; r <= rings; r++) {
        const float t = static_cast<float>(r) / rings, th = angle * t;
        for (int s = 0; s < segments; s++) {
            const float ph = kTwoPi * static_cast<float>(s) / segments;
            const float cp = std::cos(ph), sp = std::sin(ph);
            RwV3d n = Unit({std::cos(th) * d.x + std::sin(th) * (cp * e1.x + sp * e2.x),
                            std::cos(th) * d.y + std::sin(th) * (cp * e1.y + sp * e2.y),
                            std::cos(th) * d.z + std::sin(th) * (cp * e1.z + sp * e2.z)});
            m.Vertex({n.x * radius, n.y * radius, n.z * radius}, n, 0.5f + 0.5f * t * cp, 0.5f - 0.5f * t * sp);
        }
    }
    auto ring = [&](int r, int s) { return static_cast<RwUInt32>(1 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; s++)
        m.Tri(0, ring(1, s), ring(1, s + 1), mat);
    for (int r = 1; r < rings; r++)
        for (int s = 0; s < segments; s++)
            m.Quad(ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), ring(r, s + 1), mat);
    return m;
}

bool Emit(RpClump* clump, std::vector<u8>* out, std::string* error)
{
    if (!clump) {
        *error = "could not make the model";
        return false;
    }
    std::vector<RwUInt8> bytes = MkWriteClump(clump);
    RpClumpDestroy(clump);
    if (bytes.empty()) {
        *error = "could not write the model";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

MkMaterial Textured(const std::string& texture, RwRGBA colour = {255, 255, 255, 255})
{
    MkMaterial m;
    m.texture = texture;
    m.colour = colour;
    return m;
}

bool BuildBall(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const MkParams& p = req.params;
    std::vector<MkMaterial> materials = {Textured(p.Get("texture"))};
    const float r = kBallRadius;
    MkMesh ball = MkSphere(r, 16, static_cast<RwInt32>(p.GetInt("segments", 32)), 0);
    // Patches sit just above the surface, on the side facing -z (the preview camera's side).
    auto addPatches = [&](const std::string& texture, const std::vector<RwV3d>& where, float angle) {
        if (texture.empty())
            return;
        const RwInt16 mat = static_cast<RwInt16>(materials.size());
        materials.push_back(Textured(texture));
        for (const RwV3d& d : where)
            ball.Append(SpherePatch(d, angle, r * 1.004f, mat));
    };
    addPatches(p.Get("holes"), {{-0.2f, 0.42f, -0.88f}, {0.2f, 0.42f, -0.88f}, {0.0f, -0.05f, -1.0f}}, 0.13f);
    addPatches(p.Get("brand"), {{1.0f, 0.1f, 0.0f}}, 0.4f);
    // A coconut's three eyes sit in a triangle, where a ball's holes would be.
    addPatches(p.Get("eyes"), {{-0.24f, 0.38f, -0.89f}, {0.24f, 0.38f, -0.89f}, {0.0f, -0.02f, -1.0f}}, 0.17f);
    ball.Shade(RwRGBA{255, 255, 255, 255}, 0.6f, 0.4f);
    if (p.Get("pole", "y") == "z") {
        RwMatrix turn;
        RwMatrixSetIdentity(&turn);
        const RwV3d x = {1.0f, 0.0f, 0.0f};
        RwMatrixRotate(&turn, &x, 90.0f, rwCOMBINEREPLACE);
        ball.Transform(turn);
    }
    return Emit(MkClump({ball}, materials, true, true), out, error);
}
MKDISC_BUILDER("ball", BuildBall, "texture=text holes=text brand=text eyes=text pole=y|z segments=int");

// A flat ring in the xy plane facing -z (towards a camera looking along +z), texture mapped
// over the square of the outer radius.
MkMesh FlatRing(float inner, float outer, RwInt16 mat, float z = 0.0f)
{
    MkMesh m;
    const int segments = 48;
    for (int s = 0; s <= segments; s++) {
        const float a = kTwoPi * static_cast<float>(s) / segments, c = std::cos(a), sn = std::sin(a);
        m.Vertex({inner * c, inner * sn, z}, {0, 0, -1}, 0.5f + 0.5f * inner / outer * c,
                 0.5f - 0.5f * inner / outer * sn);
        m.Vertex({outer * c, outer * sn, z}, {0, 0, -1}, 0.5f + 0.5f * c, 0.5f - 0.5f * sn);
    }
    for (int s = 0; s < segments; s++) {
        const RwUInt32 a = static_cast<RwUInt32>(2 * s);
        m.Quad(a, a + 2, a + 3, a + 1, mat);
    }
    return m;
}

// The mesh with every triangle also facing the other way (seen from both sides whatever the
// cull mode; the left-hander's icon is turned round).
MkMesh TwoSided(MkMesh m)
{
    const size_t n = m.tris.size();
    for (size_t i = 0; i < n; i++) {
        MkTri t = m.tris[i];
        std::swap(t.v[1], t.v[2]);
        m.tris.push_back(t);
    }
    return m;
}

bool BuildMatchModel(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const std::string kind = req.params.Get("kind");
    const std::string texture = req.params.Get("texture");
    const RwRGBA white = {255, 255, 255, 255};
    if (kind == "arrow") {
        // A marker on the lane, then the arrow above it pointing down (the spinning part).
        MkMesh marker = MkCylinder(2.2f, 0.1f, 24, true, 0);
        MkMesh arrow = MkLathe({{0.0f, 1.0f}, {1.8f, 4.0f}, {0.7f, 4.0f}, {0.7f, 9.0f}, {0.0f, 9.0f}}, 16, 0);
        marker.Shade(white, 0.7f, 0.3f);
        arrow.Shade(white, 0.6f, 0.4f);
        return Emit(MkClump({marker, arrow}, {Textured(texture)}, true, false), out, error);
    }
    if (kind == "spinicon") {
        // The turning dial round the ball, then its rim.
        MkMesh dial = TwoSided(FlatRing(5.0f, 7.5f, 0));
        MkMesh rim = TwoSided(FlatRing(7.5f, 8.1f, 1, 0.05f));
        return Emit(MkClump({dial, rim}, {Textured(texture), Textured("", RwRGBA{200, 210, 230, 255})}, true, false),
                    out, error);
    }
    if (kind == "pameter") {
        MkMesh bar = MkBox(10.0f, 1.2f, 0.3f, 0);
        bar.Shade(white, 0.8f, 0.2f);
        return Emit(MkClump({bar}, {Textured(texture)}, true, false), out, error);
    }
    if (kind == "torus") {
        std::vector<RwV2d> profile;
        const int steps = 16;
        for (int i = 0; i <= steps; i++) {
            const float a = -kTwoPi / 4.0f + kTwoPi * static_cast<float>(i) / steps;
            profile.push_back({3.6f + 0.4f * std::cos(a), 0.4f * std::sin(a)});
        }
        MkMesh ring = MkLathe(profile, 32, 0);
        ring.Shade(white, 0.7f, 0.3f);
        return Emit(MkClump({ring}, {Textured(texture, RwRGBA{255, 210, 40, 255})}, true, false), out, error);
    }
    *error = "unknown kind " + kind;
    return false;
}
MKDISC_BUILDER("matchmodel", BuildMatchModel, "kind=arrow|spinicon|pameter|torus texture=text");

}  // namespace
