// The main menu's pictures and models:
//
//   ART/INTRO/MAINMENU.BMP  picture design=mainmenu    a bowling centre at dusk, the right side
//                                                      darkened for the menus drawn over it
//   ART/INTRO/VBSIGN.DDS    texture design=signface    the face of the turning roadside sign
//   ART/INTRO/BEOVRLAY.DDS  texture design=overlay     the banners over the backdrop above and
//                                                      below the roster panels (clear between)
//   ART/INTRO/SIGNHEAD.DFF  menumodel kind=signhead    the sign board: VBSIGN on both faces
//   ART/INTRO/SHORPOLE.DFF  menumodel kind=signpole    its pole, hanging down from above it
//   ART/INTRO/ADDBOW.RWS    menumodel kind=addbowler   a screen-filling plane carrying BEOVRLAY
//
// The sign models are modelled with +z up (the game stands them up with -90 degrees about x)
// and their front towards +y; the frame plane faces a camera at z = -950 looking along +z.
#include "imagekit.h"
#include "mkdisc.h"
#include "modelkit.h"

#include <cmath>

namespace {

void Sized(MkImage* image, int w, int h)
{
    if (image->Empty())
        *image = MkImage(w, h);
}

// A bowling pin standing with its base at (cx, bottom), h tall.
void Pin(MkImage& im, float cx, float bottom, float h)
{
    static const float kProfile[][2] = {{0.09f, 0.00f},  {0.13f, 0.08f}, {0.165f, 0.22f}, {0.17f, 0.33f},
                                        {0.15f, 0.45f},  {0.10f, 0.58f}, {0.065f, 0.66f}, {0.07f, 0.74f},
                                        {0.085f, 0.83f}, {0.08f, 0.92f}, {0.05f, 0.98f},  {0.0f, 1.0f}};
    const int n = static_cast<int>(sizeof kProfile / sizeof kProfile[0]);
    std::vector<RwV2d> pts;
    for (int i = 0; i < n; i++)
        pts.push_back({cx + kProfile[i][0] * h, bottom - kProfile[i][1] * h});
    for (int i = n - 2; i >= 0; i--)
        pts.push_back({cx - kProfile[i][0] * h, bottom - kProfile[i][1] * h});
    MkPolygon(im, pts, MkLinear(cx - 0.17f * h, 0, cx + 0.17f * h, 0, MkRGB(255, 255, 255), MkRGB(190, 190, 204)));
    for (float at : {0.70f, 0.75f})
        MkRect(im, cx - 0.072f * h, bottom - at * h - 0.018f * h, cx + 0.072f * h, bottom - at * h,
               MkSolid(MkRGB(200, 30, 40)));
}

bool DrawMainMenu(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 640, 480);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    // Dusk sky, a moon, a few stars.
    MkFill(im, MkLinear(0, 0, 0, h * 0.62f,
                        {{0, MkRGB(10, 14, 44)}, {0.55f, MkRGB(58, 40, 104)}, {1, MkRGB(226, 122, 76)}}));
    MkSoftDisc(im, w * 0.62f, h * 0.12f, h * 0.05f, h * 0.03f, MkSolid(MkRGB(250, 244, 220)));
    for (int i = 0; i < 40; i++) {
        const float x = std::fmod(i * 157.3f, w), y = std::fmod(i * 61.7f, h * 0.3f);
        MkDisc(im, x, y, 0.9f + (i % 3) * 0.4f, MkSolid(MkRGB(255, 255, 240, 200)));
    }
    // The car park, its lines running to the horizon.
    const float ground = h * 0.62f;
    MkRect(im, 0, ground, w, h, MkLinear(0, ground, 0, h, MkRGB(46, 44, 56), MkRGB(18, 18, 24)));
    for (int i = -6; i <= 12; i++)
        MkLine(im, w * 0.1f + i * w * 0.06f, ground + h * 0.08f, w * 0.1f + i * w * 0.1f, h, 2.0f,
               MkSolid(MkRGB(220, 220, 200, 120)));
    // The bowling centre: a long low building with a roof band, lit windows and a glass entrance.
    const float top = h * 0.40f, bottom = h * 0.64f;
    MkRect(im, w * 0.04f, top, w * 0.96f, bottom, MkNoise(MkRGB(120, 62, 48), MkRGB(92, 44, 36), 6, 3));
    MkRect(im, w * 0.02f, top - h * 0.05f, w * 0.98f, top + h * 0.01f, MkSolid(MkRGB(38, 30, 44)));
    for (int i = 0; i < 9; i++) {
        const float x0 = w * (0.07f + i * 0.1f);
        if (i == 4)
            continue;
        MkRect(im, x0, top + h * 0.05f, x0 + w * 0.07f, top + h * 0.14f,
               MkLinear(0, top + h * 0.05f, 0, top + h * 0.14f, MkRGB(255, 232, 150), MkRGB(230, 160, 70)));
    }
    MkRect(im, w * 0.45f, top + h * 0.04f, w * 0.55f, bottom,
           MkLinear(0, top, 0, bottom, MkRGB(170, 220, 255), MkRGB(80, 130, 190)));
    MkLabelStyle marquee;
    marquee.font = 1;
    marquee.tracking = h * 0.01f;
    marquee.outline = 1.5f;
    marquee.outlineColour = MkRGB(90, 20, 10);
    MkLabel(im, "PINVALE LANES", w * 0.5f, top - h * 0.02f, h * 0.04f, MkSolid(MkRGB(255, 220, 90)), marquee);
    Pin(im, w * 0.16f, bottom - h * 0.005f, h * 0.09f);
    Pin(im, w * 0.84f, bottom - h * 0.005f, h * 0.09f);
    // The menus' side: darker towards the right edge.
    MkRect(im, w * 0.46f, 0, w, h, MkLinear(w * 0.46f, 0, w * 0.6f, 0, MkRGB(0, 0, 10, 0), MkRGB(0, 0, 10, 150)));
    MkGrain(im, 0.03f, 17);
    return true;
}

bool DrawSignFace(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 256, 128);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkLinear(0, 0, 0, h, MkRGB(20, 40, 120), MkRGB(6, 12, 50)));
    MkRing(im, w / 2, h / 2, h * 0.46f, h * 0.04f, MkSolid(MkRGB(255, 210, 80)));
    MkRect(im, 0, 0, w, h * 0.06f, MkSolid(MkRGB(220, 40, 40)));
    MkRect(im, 0, h * 0.94f, w, h, MkSolid(MkRGB(220, 40, 40)));
    Pin(im, w * 0.13f, h * 0.88f, h * 0.72f);
    Pin(im, w * 0.87f, h * 0.88f, h * 0.72f);
    MkLabelStyle name;
    name.font = 11;
    name.outline = 2.0f;
    name.outlineColour = MkRGB(60, 20, 0);
    MkLabel(im, "PINVALE", w / 2, h * 0.38f, h * 0.26f, MkSolid(MkRGB(255, 230, 120)), name);
    MkLabelStyle sub;
    sub.font = 1;
    sub.tracking = 3.0f;
    MkLabel(im, "BOWLING", w / 2, h * 0.70f, h * 0.15f, MkSolid(MkRGB(255, 255, 255)), sub);
    return true;
}

bool DrawOverlay(const MkRequest&, MkImage* image, std::string*)
{
    MkImage& im = *image;
    Sized(image, 512, 384);
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkSolid({0, 0, 0, 0}));
    // A banner along the top with the game's name, a thin one along the foot.
    MkRect(im, 0, 0, w, h * 0.17f, MkLinear(0, 0, 0, h * 0.17f, MkRGB(12, 20, 60, 235), MkRGB(30, 50, 120, 200)));
    MkRect(im, 0, h * 0.165f, w, h * 0.18f, MkSolid(MkRGB(255, 200, 70)));
    MkRect(im, 0, h * 0.86f, w, h, MkLinear(0, h * 0.86f, 0, h, MkRGB(30, 50, 120, 200), MkRGB(12, 20, 60, 235)));
    MkRect(im, 0, h * 0.85f, w, h * 0.865f, MkSolid(MkRGB(255, 200, 70)));
    MkLabelStyle name;
    name.font = 11;
    name.tracking = 2.0f;
    name.outline = 2.0f;
    name.outlineColour = MkRGB(40, 16, 8);
    MkLabel(im, "PINVALE BOWLING", w / 2, h * 0.085f, h * 0.08f, MkSolid(MkRGB(255, 226, 120)), name);
    return true;
}

MKDISC_DESIGN("mainmenu", DrawMainMenu);
MKDISC_DESIGN("signface", DrawSignFace);
MKDISC_DESIGN("overlay", DrawOverlay);

// A quad with explicit corners and texture coordinates (both windings: drawn without culling
// and lit from either side).
void Quad(MkMesh* m, const RwV3d c[4], const RwV3d& n, const float uv[4][2], RwInt16 mat)
{
    RwUInt32 v[4];
    for (int i = 0; i < 4; i++)
        v[i] = m->Vertex(c[i], n, uv[i][0], uv[i][1]);
    m->Tri(v[0], v[1], v[2], mat);
    m->Tri(v[0], v[2], v[3], mat);
}

MkMesh SignHead()
{
    const float hx = 90.0f, hz = 50.0f, hy = 8.0f;
    MkMesh m = MkBox(2 * hx + 8, 2 * hy, 2 * hz + 8, 1);  // the red frame
    // The faces, just outside the frame's; text reads left to right from each side (the screen
    // shows +x on its left).
    const RwV3d front[4] = {{hx, hy + 0.5f, hz}, {-hx, hy + 0.5f, hz}, {-hx, hy + 0.5f, -hz}, {hx, hy + 0.5f, -hz}};
    const RwV3d back[4] = {{-hx, -hy - 0.5f, hz}, {hx, -hy - 0.5f, hz}, {hx, -hy - 0.5f, -hz}, {-hx, -hy - 0.5f, -hz}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Quad(&m, front, {0, 1, 0}, uv, 0);
    Quad(&m, back, {0, -1, 0}, uv, 0);
    return m;
}

// The pole runs from just below the sign (its origin is 20 above the sign's centre, the sign
// 29 high below it) down out of the picture; along z.
MkMesh SignPole()
{
    MkMesh m = MkCylinder(5.0f, 474.0f, 12, true, 0);
    const RwMatrix toZ = {{1, 0, 0}, 0, {0, 0, 1}, 0, {0, -1, 0}, 0, {0, 0, -520.0f}, 0};  // y -> z, top at -46
    m.Transform(toZ);
    return m;
}

MkMesh AddBowlerFrame()
{
    // 0.4 view window at 950: 380 x 285 half extents; a little over so no edge shows.
    const float hx = 384.0f, hy = 288.0f;
    MkMesh m;
    const RwV3d c[4] = {{hx, hy, 0}, {-hx, hy, 0}, {-hx, -hy, 0}, {hx, -hy, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Quad(&m, c, {0, 0, -1}, uv, 0);
    return m;
}

bool BuildMenuModel(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const std::string kind = req.params.Get("kind", "signhead");
    std::vector<MkMaterial> materials(1);
    MkMesh mesh;
    bool lit = true;
    if (kind == "signhead") {
        mesh = SignHead();
        materials[0].texture = "VBSIGN";
        MkMaterial frame;
        frame.colour = {200, 36, 36, 255};
        materials.push_back(frame);
    } else if (kind == "signpole") {
        mesh = SignPole();
        materials[0].colour = {170, 174, 184, 255};
    } else {
        mesh = AddBowlerFrame();
        materials[0].texture = "BEOVRLAY";
        lit = false;
    }
    // Lit models keep a dim prelit share so the unlit side is not black.
    mesh.Paint(lit ? RwRGBA{70, 70, 70, 255} : RwRGBA{255, 255, 255, 255});
    RpClump* c = MkClump({mesh}, materials, true, lit);
    const std::vector<RwUInt8> bytes = c ? MkWriteClump(c) : std::vector<RwUInt8>();
    if (c)
        RpClumpDestroy(c);
    if (bytes.empty()) {
        *error = "could not write the " + kind + " model";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

MKDISC_BUILDER("menumodel", BuildMenuModel, "kind=signhead|signpole|addbowler");
