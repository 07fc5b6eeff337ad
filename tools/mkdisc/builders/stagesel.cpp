// Stage select's members: the carousel boxes, the overlay model and their pictures.
//
//   ART/STAGESEL/BOX1.DFF      stagebox index=1 colour=#rrggbb   box 1 of 8 at its carousel place
//   ART/STAGESEL/STAGESEX.RWS  stageoverlay                      the frame, title and arrows
//   ART/STAGESEL/JAPAN.DDS     texture design=stage-japan        a face picture (and the others)
//
// A box is a slab with its two pictures on opposite sides: material 0 is face 0 (towards the
// camera once the game has turned the box 180 degrees about the world Y axis), material 1 the
// rim, material 2 face 1, laid out to read upright after the flip about the box's X axis. The
// boxes stand on a ring about the world Y axis, box i + 1 one eighth of a turn from box i, so
// that turning the ring by 45 degrees brings the next box in front of the menu camera at
// (0, 0, -950).
#include "mkdisc.h"
#include "modelkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The slab is 4:3 (200 by 150), the same shape as the 256 by 192 face pictures, so they are not
// stretched. The front box's near side lies at z = -350 - 18 = -368, which is 582 units from the
// camera. DrawOverlay's corner brackets are placed to suit that size and distance, so a change
// here moves the box edges away from them.
const float kBoxWidth = 200.0f, kBoxHeight = 150.0f, kBoxDepth = 36.0f;
const float kRingRadius = 350.0f;
// The overlay: a plane filling the view 250 units in front of the camera (view window 0.4, 4:3).
const float kOverlayZ = -700.0f, kOverlayHalfW = 101.0f, kOverlayHalfH = 75.75f;

// Turns a colour with float channels into RenderWare's byte form. The alpha is fixed at 255,
// whatever alpha the source colour has.
RwRGBA Rgba(const MkColour& c)
{
    // Clamping comes first because converting a float outside the byte range is undefined. Adding
    // 0.5 makes the cast round to nearest instead of cutting off: 0.5 gives 127.5 + 0.5 = 128, and
    // 1.0 gives 255.5, cut to 255.
    auto b = [](float v) { return static_cast<RwUInt8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return RwRGBA{b(c.r), b(c.g), b(c.b), 255};
}

// Last step of both builders. The name passed as what only serves to finish the error message. On
// failure out keeps its old contents, and error must point to a string.
bool Emit(const std::vector<RwUInt8>& bytes, std::vector<u8>* out, std::string* error, const char* what)
{
    // An empty buffer is how a failed write shows itself here, since the writer's result carries
    // no other status.
    if (bytes.empty()) {
        *error = std::string("could not write the ") + what;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

// Checks the parameters before it creates any RenderWare object, so the early returns have nothing
// to free. It then builds the same slab for each index; the index affects only the placement in
// the clump's frame, and the colour only the rim material.
bool BuildStageBox(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    // Has to precede the RenderWare calls below: clumps and matrices can only be made once the
    // engine is running.
    MkEngineReady();
    const long index = req.params.GetInt("index", 1);
    // The ring has eight places 45 degrees apart. An index of 9 would turn by a full 360 degrees
    // and land on top of box 1.
    if (index < 1 || index > 8) {
        *error = "index must be 1 to 8";
        return false;
    }
    // The default rim colour goes in as the fallback and the result comes back through the same
    // variable. A false result ends the build with the message left in error.
    MkColour rim = MkRGB(200, 160, 60);
    if (!MkGetColour(req.params, "colour", rim, &rim, error))
        return false;
    MkMesh m = MkBox(kBoxWidth, kBoxHeight, kBoxDepth, 1);
    // MkBox's faces: +z (vertices 0-3, triangles 0-1), -z (4-7, 2-3), then the four sides. The
    // camera side is -z; it sees +x on its left, so u runs from +x to -x. Face 1 (+z) is seen
    // after a half turn about x, which maps (x, y, z) to (x, -y, -z).
    for (size_t t = 0; t < m.tris.size(); t++)
        m.tris[t].mat = t < 2 ? 2 : t < 4 ? 0 : 1;
    // Only the first eight vertices, those of the two picture faces, get new texture coordinates.
    // The rim's vertices keep what MkBox gave them, but every vertex gets a new colour.
    for (size_t k = 0; k < m.pos.size(); k++) {
        const RwV3d& p = m.pos[k];
        // The same u suits both faces because the half turn about x leaves x alone. At x = +100,
        // the camera's left, u is 0; at x = -100 it is 1.
        const float u = 0.5f - p.x / kBoxWidth;
        // Face 1 is stored upside down on purpose. Its edge at y = +75 gets v = 1, the foot of the
        // picture, and the flip then carries that edge to y = -75, so the picture reads upright.
        if (k < 4)
            m.uv[k] = {u, 0.5f + p.y / kBoxHeight};
        else if (k < 8)
            m.uv[k] = {u, 0.5f - p.y / kBoxHeight};
        // Faces lit fully by the menu's 0.4 ambient; the rim shaded from above.
        const RwV3d& n = m.nrm[k];
        // The vertex colour is added to the ambient light: 0.4 of 255 is 102, and 102 + 153 = 255,
        // full brightness. On the rim the normal's y picks the level: upward 140, downward 40, and
        // 90 for the two upright sides.
        const RwUInt8 level = k < 8 ? 153 : static_cast<RwUInt8>(n.y > 0.5f ? 140 : n.y < -0.5f ? 40 : 90);
        m.col[k] = RwRGBA{level, level, level, 255};
    }
    // The list is indexed by the triangle material numbers set above, so it needs exactly these
    // three places. Only the rim's colour is set; the two face materials keep their defaults and
    // name no picture here.
    std::vector<MkMaterial> materials(3);
    materials[1].colour = Rgba(rim);
    RpClump* c = MkClump({m}, materials, true, true);
    if (!c) {
        *error = "could not make the box";
        return false;
    }
    // In front of the camera once turned, then i - 1 eighths of a turn about the world Y axis;
    // the game then turns the file's placement by 180 degrees, so the file holds it turned back.
    RwMatrix* place = RwMatrixCreate();
    // The ring's centre is the world origin, so moving the box out by the radius along -z puts it
    // at the place nearest the camera.
    const RwV3d front = {0.0f, 0.0f, -kRingRadius}, yAxis = {0.0f, 1.0f, 0.0f};
    // Replacing discards whatever the new matrix held, so the placement starts as the pure move
    // out to the ring.
    RwMatrixTranslate(place, &front, rwCOMBINEREPLACE);
    // Postconcat applies the turn after the move, so the box swings round the ring and keeps
    // facing outwards. Applied before the move, it would spin the box on the spot. Index 1 turns
    // by 0 degrees, index 3 by -90, which puts it on the x axis, and index 5 by -180, straight
    // behind the centre.
    RwMatrixRotate(place, &yAxis, -45.0f * static_cast<float>(index - 1), rwCOMBINEPOSTCONCAT);
    // With this half turn box 1 is stored at z = +350 and box 5 at z = -350; the game's own half
    // turn swaps them back.
    RwMatrixRotate(place, &yAxis, 180.0f, rwCOMBINEPOSTCONCAT);
    // The placement goes into the clump's frame and leaves the vertices centred on the box, so the
    // box can still be flipped about its own x axis. It must be set before the clump is written.
    RwFrameTransform(RpClumpGetFrame(c), place, rwCOMBINEREPLACE);
    // The frame has taken its own copy of the transform, so the matrix can go.
    RwMatrixDestroy(place);
    // The result is held in a variable so that the clump is destroyed on success and on failure
    // alike.
    bool ok = Emit(MkWriteClump(c), out, error, "box");
    RpClumpDestroy(c);
    return ok;
}
// The last string lists the parameters a manifest line may give; its names match the ones
// BuildStageBox reads.
MKDISC_BUILDER("stagebox", BuildStageBox, "index=int colour=colour");

// A quad of the overlay facing the camera: screen fractions (left, top, right, bottom) and
// texture corners; flipU mirrors the picture, turn swaps u and v (an arrow turned upwards).
void OverlayQuad(MkMesh* m, float l, float t, float r, float b, RwInt16 mat, bool flipU = false, int turn = 0)
{
    // Screen fractions run left to right, but the camera sees +x on its left, so the sign is
    // reversed: 0 maps to x = +101, 0.5 to 0 and 1 to -101.
    auto x = [](float s) { return (0.5f - s) * 2.0f * kOverlayHalfW; };
    // World y points up while the fractions count down from the top: 0 maps to +75.75 and 1 to
    // -75.75.
    auto y = [](float s) { return (0.5f - s) * 2.0f * kOverlayHalfH; };
    const RwV3d n = {0, 0, -1};
    // Corners go clockwise on the screen from the top left. The table of texture corners below
    // keeps the same order, so the two must be changed together.
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    RwUInt32 v[4];
    for (int k = 0; k < 4; k++) {
        float u = uvs[k][0], vv = uvs[k][1];
        if (flipU)
            u = 1 - u;
        // The arrow picture points towards u = 1, so u = 1 has to land on the side the arrow
        // should point to. For turn 1 the top corners (0, 0) and (1, 0) become (1, 0) and (1, 1),
        // putting u = 1 along the top. For turn 2 the bottom corners (0, 1) and (1, 1) become (1,
        // 1) and (1, 0), putting it along the bottom.
        if (turn == 1)
            std::swap(u, vv), u = 1 - u;  // the arrow points up
        else if (turn == 2)
            std::swap(u, vv), vv = 1 - vv;  // the arrow points down
        // Vertex hands back the index of the new vertex, kept so that the quad below can refer to
        // it. All quads share the depth kOverlayZ.
        v[k] = m->Vertex({x(corners[k][0]), y(corners[k][1]), kOverlayZ}, n, u, vv, {0, 0, 0, 255});
    }
    // The corners are passed in reverse, top left, bottom left, bottom right, top right. That
    // winds the quad anticlockwise as the camera sees it, in agreement with the normal along -z;
    // the other order would make it face away.
    m->Quad(v[0], v[3], v[2], v[1], mat);
}

// Collects five quads in one mesh: one over the whole view and four small arrows. It takes no
// parameters, and the clump gets no placement because the vertices are already in world units in
// front of the menu camera.
bool BuildStageOverlay(const MkRequest&, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    MkMesh m;
    // The full range 0 to 1 covers the whole plane, so fractions in DrawOverlay's picture and
    // fractions given to OverlayQuad mean the same place on the screen.
    OverlayQuad(&m, 0, 0, 1, 1, 0);
    // Arrows beside and above the front box: turn left and right, flip up and down.
    OverlayQuad(&m, 0.745f, 0.46f, 0.795f, 0.54f, 1);
    // The mirror image of the right arrow: 1 - 0.795 = 0.205 and 1 - 0.745 = 0.255. Moving one
    // means moving the other. The same holds for the up and down arrows, where 1 - 0.785 = 0.215
    // and 1 - 0.735 = 0.265.
    OverlayQuad(&m, 0.205f, 0.46f, 0.255f, 0.54f, 1, true);
    OverlayQuad(&m, 0.475f, 0.215f, 0.525f, 0.265f, 1, false, 1);
    OverlayQuad(&m, 0.475f, 0.735f, 0.525f, 0.785f, 1, false, 2);
    // The places in this list are the material numbers given to OverlayQuad: 0 for the full-view
    // picture, 1 for the single arrow picture that all four arrows share.
    std::vector<MkMaterial> materials(2);
    materials[0].texture = "OVERLAYX";
    materials[1].texture = "X";
    RpClump* c = MkClump({m}, materials, false, true);
    if (!c) {
        *error = "could not make the overlay";
        return false;
    }
    bool ok = Emit(MkWriteClump(c), out, error, "overlay");
    RpClumpDestroy(c);
    return ok;
}
MKDISC_BUILDER("stageoverlay", BuildStageOverlay);

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------
void Sized(MkImage* image, int w, int h)
{
    // The default size applies only to an empty image. One that already has a size keeps it, which
    // is why the pictures are laid out in fractions of the width and height instead of fixed
    // pixels.
    if (image->Empty())
        *image = MkImage(w, h);
}

// Scales the three colour channels and leaves the alpha alone. Nothing is clamped, so a factor
// above 1 brightens, as the saloon doors do with 1.2.
MkColour Shade(const MkColour& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The stage's name on a dark band along the foot of the picture.
void NameBand(MkImage& im, const char* name, const MkColour& accent)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkRect(im, 0, h * 0.8f, w, h, MkSolid(MkRGB(8, 8, 16, 200)));
    // The extra pixel keeps the accent line visible on a small picture, where a hundredth of the
    // height would be less than one pixel.
    MkRect(im, 0, h * 0.8f, w, h * 0.81f + 1, MkSolid(accent));
    MkLabelStyle style;
    style.font = 1;
    style.tracking = h * 0.006f;
    style.outline = h * 0.008f;
    style.outlineColour = MkRGB(0, 0, 0);
    float size = h * 0.11f;
    // Shrinks the name one unit at a time until it fits in 92 percent of the width. At 256 by 192
    // it starts at about 21 and has about 235 pixels to fit into. The test on 6 ends the loop even
    // for a name that never fits.
    while (size > 6 && MkLabelWidth(name, size, style) > w * 0.92f)
        size -= 1;
    // 0.905 is midway between the accent line's lower edge at 0.81 and the foot of the picture, so
    // the name sits in the middle of the dark part.
    MkLabel(im, name, w / 2, h * 0.905f, size, MkSolid(MkRGB(255, 255, 255)), style);
}

// A thin frame round the picture.
void Border(MkImage& im, const MkColour& c)
{
    // The thickness comes from the height for all four sides, so the frame is equally wide all
    // round: 4.8 pixels at a height of 192.
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height), t = h * 0.025f;
    MkRect(im, 0, 0, w, t, MkSolid(c));
    MkRect(im, 0, h - t, w, h, MkSolid(c));
    MkRect(im, 0, 0, t, h, MkSolid(c));
    MkRect(im, w - t, 0, w, h, MkSolid(c));
}

// Scatters count stars between the top and bottom. The numbers come from a small generator started
// with seed, so a design yields the same picture on every run; each caller passes its own seed to
// get a different sky.
void Stars(MkImage& im, float bottom, RwUInt32 seed, int count)
{
    const float w = static_cast<float>(im.width);
    RwUInt32 s = seed;
    auto next = [&s]() {
        // Unsigned arithmetic wraps modulo 2 to the 32, which the generator relies on. A signed
        // type would overflow instead.
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits discards the least random ones and leaves 24, which a float
        // holds exactly. Dividing by 2 to the 24 gives a value from 0 up to but not including 1.
        return static_cast<float>(s >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; i++) {
        // The declarations are evaluated left to right, so each star uses up four numbers in a
        // fixed order: x, y, radius, then alpha. Adding or reordering a call changes every star
        // after it. The radius runs from 0.6 to 1.7 pixels and does not grow with the picture.
        const float x = next() * w, y = next() * bottom, r = 0.6f + next() * 1.1f;
        MkDisc(im, x, y, r, MkSolid(MkRGB(255, 255, 240, 200 + static_cast<int>(next() * 55))));
    }
}

// Painted from back to front: a faint halo, the disc, then two darker spots. The disc's bright
// centre is shifted up and to the left by 0.3 of the radius to make it look round.
void Moon(MkImage& im, float cx, float cy, float r)
{
    MkSoftDisc(im, cx, cy, r * 2.2f, r * 1.4f, MkSolid(MkRGB(200, 210, 255, 60)));
    MkDisc(im, cx, cy, r, MkRadial(cx - r * 0.3f, cy - r * 0.3f, r * 1.4f, MkRGB(255, 255, 235), MkRGB(200, 200, 185)));
    MkDisc(im, cx + r * 0.3f, cy + r * 0.2f, r * 0.18f, MkSolid(MkRGB(180, 180, 170, 150)));
    MkDisc(im, cx - r * 0.35f, cy - r * 0.1f, r * 0.12f, MkSolid(MkRGB(180, 180, 170, 150)));
}

// The halo takes the sun's own colour at an alpha of 0.35 and goes first, so the solid disc covers
// its middle.
void Sun(MkImage& im, float cx, float cy, float r, const MkColour& c)
{
    MkSoftDisc(im, cx, cy, r * 2.5f, r * 1.8f, MkSolid({c.r, c.g, c.b, 0.35f}));
    MkDisc(im, cx, cy, r, MkSolid(c));
}

// Paints only down to the horizon, with the gradient spanning exactly that height. The caller has
// to cover everything below.
void Sky(MkImage& im, float horizon, const MkColour& top, const MkColour& low)
{
    MkRect(im, 0, 0, static_cast<float>(im.width), horizon, MkLinear(0, 0, 0, horizon, top, low));
}

// A bowling pin standing at (cx, bottom), h tall.
void Pin(MkImage& im, float cx, float bottom, float h, const MkColour& body = MkRGB(250, 250, 250))
{
    // The right-hand outline from foot to tip, as pairs of half-width and height, both in
    // fractions of the pin's height. The widest half-width is 0.17, which the shading below also
    // uses.
    static const float kProfile[][2] = {{0.09f, 0.00f},  {0.13f, 0.08f}, {0.165f, 0.22f}, {0.17f, 0.33f},
                                        {0.15f, 0.45f},  {0.10f, 0.58f}, {0.065f, 0.66f}, {0.07f, 0.74f},
                                        {0.085f, 0.83f}, {0.08f, 0.92f}, {0.05f, 0.98f},  {0.0f, 1.0f}};
    std::vector<RwV2d> pts;
    // Up the right side. Picture y grows downwards, so heights are subtracted from the bottom.
    for (const auto& p : kProfile)
        pts.push_back({cx + p[0] * h, bottom - p[1] * h});
    // Back down the left side with the half-widths negated. It starts at entry 10 because entry 11
    // is the tip, which lies on the axis and is already in the list: 12 + 11 = 23 points. Adding a
    // row to the profile means raising this 10.
    for (int i = 10; i >= 0; i--)
        pts.push_back({cx - kProfile[i][0] * h, bottom - kProfile[i][1] * h});
    MkPolygon(im, pts, MkLinear(cx - 0.17f * h, 0, cx + 0.17f * h, 0, body, Shade(body, 0.75f)));
    // The red band is centred on height 0.74, where the profile's half-width is also 0.07, so it
    // spans the neck exactly.
    MkRect(im, cx - 0.07f * h, bottom - 0.76f * h, cx + 0.07f * h, bottom - 0.72f * h, MkSolid(MkRGB(200, 30, 40)));
}

// A lane running from the foot of the picture to a rack of pins at deckY.
void Lane(MkImage& im, float deckY, float footY, const MkColour& light, const MkColour& dark, const MkColour& pin)
{
    const float cx = im.width / 2.0f, w = static_cast<float>(im.width);
    // The dark shape is drawn first and is wider than the wood at both ends, so what stays visible
    // on either side becomes the gutters.
    MkPolygon(im, {{cx - w * 0.09f, deckY}, {cx + w * 0.09f, deckY}, {cx + w * 0.42f, footY}, {cx - w * 0.42f, footY}},
              MkSolid(MkRGB(20, 20, 26)));
    MkPolygon(im,
              {{cx - w * 0.075f, deckY}, {cx + w * 0.075f, deckY}, {cx + w * 0.36f, footY}, {cx - w * 0.36f, footY}},
              MkWood(light, dark, 7, 3));
    // Five aiming marks, 60 percent of the way from the pins to the foot and evenly spaced about
    // the centre line. Their spacing follows the width, but the marks themselves have a fixed
    // pixel size.
    for (int i = -2; i <= 2; i++) {
        const float y = deckY + 0.6f * (footY - deckY), x = cx + i * w * 0.045f;
        MkPolygon(im, {{x, y - 6}, {x + 3, y + 3}, {x - 3, y + 3}}, MkSolid(MkRGB(40, 20, 10, 200)));
    }
    const float pinH = (footY - deckY) * 0.42f;
    // Row 3 is the back row with four pins and row 0 the single head pin, 4 + 3 + 2 + 1 = 10 in
    // all. Going from back to front lets nearer pins overlap farther ones. Subtracting row / 2
    // centres each row, so row 3 gets offsets of -1.5, -0.5, 0.5 and 1.5. Each row back is higher
    // in the picture and 4 percent shorter.
    for (int row = 3; row >= 0; row--)
        for (int k = 0; k <= row; k++)
            Pin(im, cx + (k - row / 2.0f) * pinH * 0.42f, deckY + pinH * 0.05f - row * pinH * 0.1f,
                pinH * (1.0f - 0.04f * row), pin);
}

// --- the sixteen faces ------------------------------------------------------------------------

void BowlingAlley(MkImage& im)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkLinear(0, 0, 0, h, MkRGB(60, 30, 20), MkRGB(20, 10, 8)));
    // Neighbouring lanes' lights and the back wall with a marquee.
    MkRect(im, 0, h * 0.1f, w, h * 0.3f, MkSolid(MkRGB(120, 30, 40)));
    for (int i = 0; i < 6; i++)
        MkSoftDisc(im, w * (0.1f + i * 0.16f), h * 0.2f, h * 0.06f, h * 0.04f, MkSolid(MkRGB(255, 220, 120)));
    MkRect(im, 0, h * 0.3f, w, h * 0.36f, MkSolid(MkRGB(30, 30, 40)));
    // The lane stops at 0.8 of the height because NameBand covers everything below that.
    Lane(im, h * 0.36f, h * 0.8f, MkRGB(236, 190, 124), MkRGB(160, 100, 46), MkRGB(250, 250, 250));
    MkSoftDisc(im, w * 0.62f, h * 0.7f, h * 0.07f, h * 0.03f, MkSolid(MkRGB(0, 0, 0, 100)));
    MkDisc(im, w * 0.61f, h * 0.68f, h * 0.06f,
           MkRadial(w * 0.59f, h * 0.66f, h * 0.08f, MkRGB(90, 140, 255), MkRGB(10, 30, 120)));
}

void AlienAlley(MkImage& im)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkLinear(0, 0, 0, h, MkRGB(30, 6, 60), MkRGB(4, 0, 14)));
    Stars(im, h * 0.5f, 5, 60);
    // A ringed planet and a flying saucer.
    MkDisc(im, w * 0.2f, h * 0.2f, h * 0.1f,
           MkRadial(w * 0.18f, h * 0.17f, h * 0.14f, MkRGB(255, 140, 220), MkRGB(120, 20, 120)));
    MkRing(im, w * 0.2f, h * 0.2f, h * 0.17f, h * 0.015f, MkSolid(MkRGB(255, 200, 255, 200)));
    MkSoftDisc(im, w * 0.78f, h * 0.16f, h * 0.12f, h * 0.06f, MkSolid(MkRGB(120, 255, 140, 120)));
    MkDisc(im, w * 0.78f, h * 0.13f, h * 0.04f, MkSolid(MkRGB(150, 255, 200, 220)));
    MkPolygon(im, {{w * 0.7f, h * 0.17f}, {w * 0.86f, h * 0.17f}, {w * 0.82f, h * 0.2f}, {w * 0.74f, h * 0.2f}},
              MkSolid(MkRGB(180, 190, 210)));
    MkRect(im, 0, h * 0.34f, w, h * 0.36f, MkSolid(MkRGB(0, 255, 220)));
    Lane(im, h * 0.36f, h * 0.8f, MkRGB(60, 40, 140), MkRGB(20, 10, 60), MkRGB(120, 255, 160));
    // The light strips widen towards the viewer like the lane: the left one runs from 0.08 to the
    // left edge, the right one from 0.92 to the right edge.
    for (float x : {0.08f, 0.92f})
        MkLine(im, w * x, h * 0.36f, w * (x < 0.5f ? 0.0f : 1.0f), h * 0.8f, 3, MkSolid(MkRGB(0, 255, 220)));
}

void JapaneseGarden(MkImage& im, bool night)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (night) {
        Sky(im, h * 0.6f, MkRGB(8, 10, 40), MkRGB(40, 30, 80));
        Stars(im, h * 0.5f, 11, 40);
        Moon(im, w * 0.8f, h * 0.17f, h * 0.07f);
    } else {
        Sky(im, h * 0.6f, MkRGB(120, 190, 250), MkRGB(250, 220, 230));
        Sun(im, w * 0.82f, h * 0.17f, h * 0.06f, MkRGB(255, 240, 200));
    }
    // One factor darkens the landscape for the night version, so both share the same shapes.
    // Things meant to stand out at night get a milder factor or a colour of their own.
    const float dim = night ? 0.45f : 1.0f;
    // A snowy mountain, the pond and the garden.
    MkPolygon(im, {{w * 0.35f, h * 0.6f}, {w * 0.6f, h * 0.22f}, {w * 0.85f, h * 0.6f}},
              MkSolid(Shade(MkRGB(120, 130, 170), dim)));
    // The snow shares the mountain's peak, and its lower corners lie on the slopes: at height 0.31
    // the mountain reaches from about 0.54 to 0.66. The middle point at 0.29 gives the snow a
    // notched lower edge. Moving the mountain means moving this too.
    MkPolygon(im, {{w * 0.54f, h * 0.31f}, {w * 0.6f, h * 0.22f}, {w * 0.66f, h * 0.31f}, {w * 0.6f, h * 0.29f}},
              MkSolid(Shade(MkRGB(250, 250, 255), dim)));
    MkRect(im, 0, h * 0.6f, w, h, MkSolid(Shade(MkRGB(80, 150, 70), dim)));
    MkPolygon(im, {{w * 0.45f, h * 0.66f}, {w * 0.95f, h * 0.64f}, {w * 0.98f, h * 0.78f}, {w * 0.5f, h * 0.8f}},
              MkSolid(Shade(MkRGB(60, 120, 180), dim)));
    // A red gate.
    const MkColour red = Shade(MkRGB(210, 40, 30), night ? 0.6f : 1.0f);
    MkRect(im, w * 0.08f, h * 0.36f, w * 0.11f, h * 0.72f, MkSolid(red));
    MkRect(im, w * 0.33f, h * 0.36f, w * 0.36f, h * 0.72f, MkSolid(red));
    MkPolygon(im, {{w * 0.03f, h * 0.3f}, {w * 0.41f, h * 0.3f}, {w * 0.39f, h * 0.35f}, {w * 0.05f, h * 0.35f}},
              MkSolid(red));
    MkRect(im, w * 0.06f, h * 0.41f, w * 0.38f, h * 0.44f, MkSolid(red));
    MkRect(im, w * 0.03f, h * 0.28f, w * 0.41f, h * 0.3f, MkSolid(MkRGB(20, 20, 20)));
    // Blossom.
    const MkColour petal = night ? MkRGB(140, 90, 130) : MkRGB(255, 180, 210);
    MkLine(im, w * 0.88f, h * 0.8f, w * 0.9f, h * 0.45f, 5, MkSolid(MkRGB(70, 40, 30)));
    // Integer arithmetic lays out the clusters: i % 4 picks one of four columns and i / 2 gives
    // the rows 0, 0, 1, 1, 2, 2, 3. The discs are wider than their spacing, so they merge into one
    // crown.
    for (int i = 0; i < 7; i++)
        MkDisc(im, w * (0.8f + 0.03f * (i % 4)), h * (0.38f + 0.04f * (i / 2)), h * 0.06f, MkSolid(petal));
    // Lanterns are drawn last and undimmed, so they glow over the dark garden.
    if (night)
        for (float x : {0.2f, 0.5f})
            MkSoftDisc(im, w * x, h * 0.7f, h * 0.05f, h * 0.03f, MkSolid(MkRGB(255, 200, 90, 230)));
}

void WesternTown(MkImage& im, bool night)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (night) {
        Sky(im, h * 0.62f, MkRGB(10, 10, 40), MkRGB(60, 40, 80));
        Stars(im, h * 0.5f, 13, 45);
        Moon(im, w * 0.18f, h * 0.15f, h * 0.06f);
    } else {
        Sky(im, h * 0.62f, MkRGB(90, 160, 230), MkRGB(250, 200, 140));
        Sun(im, w * 0.15f, h * 0.16f, h * 0.07f, MkRGB(255, 245, 190));
    }
    const float dim = night ? 0.4f : 1.0f;
    MkPolygon(im, {{0, h * 0.62f}, {w * 0.2f, h * 0.45f}, {w * 0.3f, h * 0.47f}, {w * 0.32f, h * 0.62f}},
              MkSolid(Shade(MkRGB(190, 90, 50), dim)));  // a mesa
    MkRect(im, 0, h * 0.62f, w, h, MkSolid(Shade(MkRGB(220, 170, 100), dim)));
    // The saloon: a false front with a sign, swing doors and windows.
    const MkColour wood = Shade(MkRGB(150, 90, 45), dim);
    MkRect(im, w * 0.4f, h * 0.25f, w * 0.85f, h * 0.72f, MkSolid(wood));
    MkRect(im, w * 0.4f, h * 0.5f, w * 0.85f, h * 0.53f, MkSolid(Shade(wood, 0.6f)));
    MkRect(im, w * 0.46f, h * 0.28f, w * 0.79f, h * 0.36f, MkSolid(Shade(MkRGB(240, 220, 170), dim)));
    MkLabelStyle sign;
    sign.font = 11;
    MkLabel(im, "SALOON", w * 0.625f, h * 0.32f, h * 0.07f, MkSolid(MkRGB(120, 30, 20)), sign);
    // Dark panes by day and lit ones at night. The night colour is not scaled by dim, or the
    // windows would fade with the wall.
    const MkColour glass = night ? MkRGB(255, 210, 100) : MkRGB(60, 50, 40);
    MkRect(im, w * 0.45f, h * 0.39f, w * 0.53f, h * 0.47f, MkSolid(glass));
    MkRect(im, w * 0.72f, h * 0.39f, w * 0.8f, h * 0.47f, MkSolid(glass));
    MkRect(im, w * 0.57f, h * 0.56f, w * 0.68f, h * 0.72f, MkSolid(night ? MkRGB(255, 200, 90) : MkRGB(40, 25, 15)));
    // The swing doors are shorter than the doorway painted just before (0.6 to 0.67 within 0.56 to
    // 0.72), so the opening shows above and below them.
    MkRect(im, w * 0.57f, h * 0.6f, w * 0.68f, h * 0.67f, MkSolid(Shade(wood, 1.2f)));
    // A cactus.
    const MkColour green = Shade(MkRGB(60, 140, 60), dim);
    MkRoundRect(im, w * 0.17f, h * 0.42f, w * 0.22f, h * 0.78f, w * 0.025f, MkSolid(green));
    MkRoundRect(im, w * 0.11f, h * 0.5f, w * 0.14f, h * 0.62f, w * 0.015f, MkSolid(green));
    // The crosspiece runs to 0.18, a little inside the trunk that starts at 0.17, so no gap opens
    // between arm and trunk. The right arm does the same from 0.21.
    MkRect(im, w * 0.11f, h * 0.59f, w * 0.18f, h * 0.62f, MkSolid(green));
    MkRoundRect(im, w * 0.25f, h * 0.46f, w * 0.28f, h * 0.58f, w * 0.015f, MkSolid(green));
    MkRect(im, w * 0.21f, h * 0.55f, w * 0.28f, h * 0.58f, MkSolid(green));
}

// Draws two worlds from one layout: the flag swaps the sky, the ground colour and the bodies in
// the sky, while craters, domes and mast stay in place. DrawFace passes the table's night field
// here, so true means Mars.
void MoonBase(MkImage& im, bool mars)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (mars) {
        Sky(im, h * 0.58f, MkRGB(120, 50, 30), MkRGB(230, 150, 100));
        Sun(im, w * 0.75f, h * 0.16f, h * 0.04f, MkRGB(255, 240, 220));
        MkDisc(im, w * 0.2f, h * 0.14f, h * 0.025f, MkSolid(MkRGB(200, 180, 160)));
    } else {
        Sky(im, h * 0.58f, MkRGB(0, 0, 6), MkRGB(10, 10, 24));
        Stars(im, h * 0.55f, 17, 70);
        // The Earth.
        const float ex = w * 0.78f, ey = h * 0.18f, er = h * 0.1f;
        MkDisc(im, ex, ey, er,
               MkRadial(ex - er * 0.3f, ey - er * 0.3f, er * 1.3f, MkRGB(90, 160, 255), MkRGB(10, 40, 120)));
        MkDisc(im, ex - er * 0.3f, ey - er * 0.1f, er * 0.35f, MkSolid(MkRGB(60, 170, 70)));
        MkDisc(im, ex + er * 0.35f, ey + er * 0.3f, er * 0.25f, MkSolid(MkRGB(60, 170, 70)));
        // A translucent black disc shifted to the right puts that side of the globe in shadow. It
        // reaches 0.45 + 0.7 = 1.15 radii from the centre, a little past the globe, where it
        // barely shows against the near-black sky.
        MkDisc(im, ex + er * 0.45f, ey, er * 0.7f, MkSolid(MkRGB(0, 0, 0, 120)));
    }
    const MkColour ground = mars ? MkRGB(190, 80, 40) : MkRGB(150, 150, 160);
    MkRect(im, 0, h * 0.58f, w, h, MkLinear(0, h * 0.58f, 0, h, Shade(ground, 0.8f), ground));
    // Craters.
    for (const auto& c : {std::pair<float, float>{0.12f, 0.7f}, {0.85f, 0.72f}, {0.6f, 0.76f}, {0.35f, 0.65f}}) {
        // A dark disc, then a smaller and lighter one shifted right and down by a pixel or two.
        // The dark crescent left at the upper left reads as the crater's shaded wall.
        MkDisc(im, w * c.first, h * c.second, h * 0.045f, MkSolid(Shade(ground, 0.6f)));
        MkDisc(im, w * c.first + 2, h * c.second + 1, h * 0.035f, MkSolid(Shade(ground, 0.8f)));
    }
    // Domes joined by a tube, a mast with a light.
    const MkColour dome = mars ? MkRGB(230, 230, 220) : MkRGB(220, 230, 245);
    // The tube is drawn before the domes so that they hide its ends.
    MkRect(im, w * 0.3f, h * 0.55f, w * 0.66f, h * 0.58f, MkSolid(Shade(dome, 0.7f)));
    for (const auto& d : {std::pair<float, float>{0.3f, 0.13f}, {0.55f, 0.17f}, {0.72f, 0.09f}}) {
        const float cx = w * d.first, r = h * d.second;
        // Paints a half disc. The integer bounds enclose the circle with a margin of 2 pixels but
        // stop at the ground line, which cuts off the lower half. The function decides for a point
        // inside those bounds whether it belongs to the dome, by comparing squared distances
        // without a square root.
        MkCover(
            im, static_cast<int>(cx - r - 2), static_cast<int>(h * 0.58f - r - 2), static_cast<int>(cx + r + 2),
            static_cast<int>(h * 0.58f),
            [&](float x, float y) {
                const float dx = x - cx, dy = y - h * 0.58f;
                return dx * dx + dy * dy <= r * r ? 1.0f : 0.0f;
            },
            MkRadial(cx - r * 0.4f, h * 0.58f - r * 0.7f, r * 1.4f, dome, Shade(dome, 0.55f)));
        for (int k = -1; k <= 1; k++)
            MkDisc(im, cx + k * r * 0.35f, h * 0.58f - r * 0.35f, r * 0.08f, MkSolid(MkRGB(255, 220, 120)));
    }
    MkLine(im, w * 0.45f, h * 0.58f, w * 0.45f, h * 0.3f, 2, MkSolid(MkRGB(200, 200, 210)));
    MkSoftDisc(im, w * 0.45f, h * 0.3f, h * 0.03f, h * 0.02f, MkSolid(MkRGB(255, 60, 60)));
}

void Castle(MkImage& im, bool night)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (night) {
        Sky(im, h * 0.7f, MkRGB(6, 8, 30), MkRGB(40, 40, 90));
        Stars(im, h * 0.5f, 19, 40);
        Moon(im, w * 0.84f, h * 0.15f, h * 0.07f);
    } else {
        Sky(im, h * 0.7f, MkRGB(80, 150, 240), MkRGB(200, 230, 255));
        for (float x : {0.15f, 0.75f})
            for (int k = 0; k < 3; k++)
                MkDisc(im, w * (x + 0.05f * k), h * 0.14f, h * 0.05f, MkSolid(MkRGB(255, 255, 255, 230)));
    }
    const float dim = night ? 0.45f : 1.0f;
    MkPolygon(im, {{0, h * 0.82f}, {w * 0.3f, h * 0.66f}, {w * 0.7f, h * 0.66f}, {w, h * 0.82f}, {w, h}, {0, h}},
              MkSolid(Shade(MkRGB(70, 150, 60), dim)));
    // The darker stone is derived from the lighter one, which already includes the night factor,
    // so it must not be dimmed again.
    const MkColour stone = Shade(MkRGB(170, 170, 180), dim), dark = Shade(stone, 0.75f);
    // The curtain wall with battlements, two towers with cones and flags, the keep, a gate.
    MkRect(im, w * 0.2f, h * 0.45f, w * 0.8f, h * 0.7f, MkSolid(stone));
    // Each battlement is 0.04 wide with an equal gap. The eighth runs from 0.2 + 7 * 0.08 = 0.76
    // to 0.80, ending flush with the wall.
    for (int i = 0; i < 8; i++)
        MkRect(im, w * (0.2f + i * 0.08f), h * 0.41f, w * (0.24f + i * 0.08f), h * 0.45f, MkSolid(stone));
    MkRect(im, w * 0.4f, h * 0.25f, w * 0.6f, h * 0.45f, MkSolid(dark));
    // The same on the keep with wider blocks: the third runs from 0.55 to 0.60, the keep's right
    // edge.
    for (int i = 0; i < 3; i++)
        MkRect(im, w * (0.4f + i * 0.075f), h * 0.21f, w * (0.45f + i * 0.075f), h * 0.25f, MkSolid(dark));
    for (float x : {0.14f, 0.86f}) {
        // The towers reach from 0.08 to 0.20 and from 0.80 to 0.92, so they meet the curtain wall
        // exactly at its ends.
        MkRect(im, w * (x - 0.06f), h * 0.3f, w * (x + 0.06f), h * 0.7f, MkSolid(dark));
        MkPolygon(im, {{w * (x - 0.075f), h * 0.3f}, {w * x, h * 0.1f}, {w * (x + 0.075f), h * 0.3f}},
                  MkSolid(Shade(MkRGB(60, 70, 160), night ? 0.6f : 1.0f)));
        MkLine(im, w * x, h * 0.1f, w * x, h * 0.04f, 1.5f, MkSolid(MkRGB(60, 40, 30)));
        MkPolygon(im, {{w * x, h * 0.04f}, {w * (x + 0.05f), h * 0.06f}, {w * x, h * 0.08f}},
                  MkSolid(MkRGB(220, 30, 40)));
        MkRoundRect(im, w * (x - 0.015f), h * 0.4f, w * (x + 0.015f), h * 0.48f, 3,
                    MkSolid(night ? MkRGB(255, 200, 90) : MkRGB(30, 30, 40)));
    }
    MkRoundRect(im, w * 0.45f, h * 0.55f, w * 0.55f, h * 0.72f, w * 0.05f, MkSolid(MkRGB(60, 35, 20)));
    for (float x : {0.47f, 0.53f})
        MkRoundRect(im, w * (x - 0.012f), h * 0.3f, w * (x + 0.012f), h * 0.38f, 3,
                    MkSolid(night ? MkRGB(255, 200, 90) : MkRGB(30, 30, 40)));
}

void EgyptianTemple(MkImage& im, bool night)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (night) {
        Sky(im, h * 0.62f, MkRGB(6, 10, 40), MkRGB(50, 50, 100));
        Stars(im, h * 0.55f, 23, 60);
        Moon(im, w * 0.15f, h * 0.16f, h * 0.06f);
    } else {
        Sky(im, h * 0.62f, MkRGB(110, 170, 240), MkRGB(250, 230, 180));
        Sun(im, w * 0.15f, h * 0.15f, h * 0.07f, MkRGB(255, 250, 210));
    }
    const float dim = night ? 0.45f : 1.0f;
    MkRect(im, 0, h * 0.62f, w, h, MkSolid(Shade(MkRGB(230, 190, 120), dim)));
    // Two pyramids (lit and shaded sides).
    for (const auto& p : {std::pair<float, float>{0.72f, 0.3f}, {0.42f, 0.2f}}) {
        // s serves as both the height and the width of the lit side. For the first pyramid it is
        // 0.6 of the picture's height, so the peak stands at 0.64 - 0.6 = 0.04. The shaded side is
        // only 0.7 as wide, which makes the pyramid look seen at an angle.
        const float cx = w * p.first, s = h * p.second * 2.0f, base = h * 0.64f;
        MkPolygon(im, {{cx - s, base}, {cx, base - s}, {cx, base}}, MkSolid(Shade(MkRGB(235, 200, 130), dim)));
        MkPolygon(im, {{cx, base}, {cx, base - s}, {cx + s * 0.7f, base}}, MkSolid(Shade(MkRGB(180, 140, 80), dim)));
    }
    // A temple front: columns under a lintel.
    const MkColour sand = Shade(MkRGB(210, 170, 100), dim);
    MkRect(im, w * 0.04f, h * 0.42f, w * 0.3f, h * 0.47f, MkSolid(Shade(sand, 0.8f)));
    // Columns 0.03 wide stand 0.065 apart; the last covers 0.25 to 0.28, so all four fit under the
    // lintel, which ends at 0.3.
    for (int i = 0; i < 4; i++)
        MkRect(im, w * (0.055f + i * 0.065f), h * 0.47f, w * (0.085f + i * 0.065f), h * 0.75f, MkSolid(sand));
    MkRect(im, w * 0.03f, h * 0.75f, w * 0.31f, h * 0.78f, MkSolid(Shade(sand, 0.8f)));
    // An obelisk.
    MkPolygon(im,
              {{w * 0.88f, h * 0.76f},
               {w * 0.895f, h * 0.36f},
               {w * 0.91f, h * 0.33f},
               {w * 0.925f, h * 0.36f},
               {w * 0.94f, h * 0.76f}},
              MkSolid(Shade(MkRGB(200, 150, 90), dim)));
    // Torch flames, one at either end of the lintel and just above it, left undimmed.
    if (night)
        for (float x : {0.04f, 0.3f})
            MkSoftDisc(im, w * x, h * 0.4f, h * 0.05f, h * 0.03f, MkSolid(MkRGB(255, 170, 60, 240)));
}

void TropicalBeach(MkImage& im, bool night)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (night) {
        Sky(im, h * 0.5f, MkRGB(10, 10, 50), MkRGB(120, 60, 110));
        Stars(im, h * 0.4f, 29, 40);
        Moon(im, w * 0.62f, h * 0.2f, h * 0.06f);
    } else {
        Sky(im, h * 0.5f, MkRGB(40, 150, 240), MkRGB(170, 230, 255));
        Sun(im, w * 0.62f, h * 0.16f, h * 0.07f, MkRGB(255, 250, 200));
    }
    const float dim = night ? 0.45f : 1.0f;
    MkRect(im, 0, h * 0.5f, w, h * 0.68f,
           MkLinear(0, h * 0.5f, 0, h * 0.68f, Shade(MkRGB(20, 120, 200), dim), Shade(MkRGB(40, 200, 210), dim)));
    for (int i = 0; i < 5; i++)
        MkLine(im, w * (0.45f + 0.08f * i), h * (0.54f + 0.025f * i), w * (0.55f + 0.08f * i), h * (0.54f + 0.025f * i),
               1.5f, MkSolid(MkRGB(255, 255, 255, night ? 90 : 160)));
    // The moon's reflection on the water, 0.58 to 0.66, is centred on 0.62, the moon's own place.
    // It is drawn before the sand, which then covers its lower end.
    if (night)
        MkRect(im, w * 0.58f, h * 0.5f, w * 0.66f, h * 0.68f,
               MkStripes(MkRGB(255, 250, 220, 150), MkRGB(0, 0, 0, 0), 4, 90));
    MkPolygon(im, {{0, h * 0.62f}, {w * 0.5f, h * 0.7f}, {w, h * 0.68f}, {w, h}, {0, h}},
              MkSolid(Shade(MkRGB(245, 220, 160), dim)));
    // A palm tree leaning over the sand, with coconuts.
    const MkColour trunk = Shade(MkRGB(140, 95, 50), dim), leaf = Shade(MkRGB(40, 160, 50), night ? 0.5f : 1.0f);
    std::vector<RwV2d> t;
    // Eleven points up the trunk. The height rises evenly while the sideways shift grows with the
    // square of s, so the trunk starts upright and leans more towards the top, from (0.2, 0.82) to
    // (0.3, 0.27).
    for (int k = 0; k <= 10; k++) {
        const float s = k / 10.0f;
        t.push_back({w * (0.2f + 0.1f * s * s), h * (0.82f - 0.55f * s)});
    }
    // Starts at 1 because each piece joins a point to the one before it. The line narrows from
    // 0.043 of the height at the foot to 0.025 at the top.
    for (size_t k = 1; k < t.size(); k++)
        MkLine(im, t[k - 1].x, t[k - 1].y, t[k].x, t[k].y, h * (0.045f - 0.002f * k), MkSolid(trunk));
    const RwV2d top = t.back();
    for (int a = 0; a < 7; a++) {
        // Seven leaves 0.75 radians apart, from -2.9 to 1.6. As y grows downwards, negative angles
        // point up: the first leaf goes left and slightly up, and the last almost straight down.
        const float ang = -2.9f + a * 0.75f;
        // The added 0.06 of the height lets the tips droop below the direction the angle gives.
        const float ex = top.x + std::cos(ang) * w * 0.16f, ey = top.y + std::sin(ang) * h * 0.16f + h * 0.06f;
        // The middle point is set above the higher of the two ends, so that the leaf arches
        // instead of running straight.
        const float mx = (top.x + ex) / 2, my = std::min(top.y, ey) - h * 0.03f;
        MkPolygon(im, {{top.x, top.y}, {mx, my}, {ex, ey}, {mx, my + h * 0.05f}}, MkSolid(leaf));
    }
    for (int k = 0; k < 3; k++)
        MkDisc(im, top.x - 4 + k * 5, top.y + 6, h * 0.018f, MkSolid(Shade(MkRGB(100, 60, 20), dim)));
}

void PirateShip(MkImage& im, bool night)
{
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    if (night) {
        Sky(im, h * 0.62f, MkRGB(4, 6, 30), MkRGB(30, 40, 80));
        Stars(im, h * 0.5f, 31, 50);
        Moon(im, w * 0.82f, h * 0.16f, h * 0.07f);
    } else {
        Sky(im, h * 0.62f, MkRGB(70, 150, 230), MkRGB(210, 235, 250));
        Sun(im, w * 0.85f, h * 0.14f, h * 0.06f, MkRGB(255, 250, 210));
    }
    const float dim = night ? 0.45f : 1.0f;
    MkRect(im, 0, h * 0.62f, w, h,
           MkLinear(0, h * 0.62f, 0, h, Shade(MkRGB(30, 110, 170), dim), Shade(MkRGB(10, 50, 100), dim)));
    // The hull, three masts with square sails, the black flag.
    const MkColour hull = Shade(MkRGB(110, 60, 30), night ? 0.6f : 1.0f);
    MkPolygon(im, {{w * 0.12f, h * 0.56f}, {w * 0.88f, h * 0.52f}, {w * 0.78f, h * 0.72f}, {w * 0.22f, h * 0.72f}},
              MkSolid(hull));
    MkRect(im, w * 0.18f, h * 0.6f, w * 0.82f, h * 0.62f, MkSolid(MkRGB(230, 190, 60)));
    for (int i = 0; i < 5; i++)
        MkDisc(im, w * (0.3f + i * 0.1f), h * 0.66f, h * 0.015f, MkSolid(MkRGB(20, 20, 20)));
    const MkColour sail = Shade(MkRGB(245, 235, 210), night ? 0.55f : 1.0f);
    for (const auto& m : {std::pair<float, float>{0.3f, 0.7f}, {0.5f, 0.9f}, {0.7f, 0.75f}}) {
        // The second number of the pair scales both the mast and its sails. The tallest, 0.9,
        // reaches 0.56 - 0.45 = 0.11 of the height from the top, and the first, 0.7, reaches 0.21.
        const float x = w * m.first, top = h * (0.56f - 0.5f * m.second);
        MkLine(im, x, h * 0.56f, x, top, 2.5f, MkSolid(Shade(MkRGB(80, 50, 25), dim)));
        const float half = w * 0.07f * m.second;
        MkRoundRect(im, x - half, top + h * 0.04f, x + half, top + h * 0.18f, 3, MkSolid(sail));
        MkRoundRect(im, x - half * 1.15f, top + h * 0.21f, x + half * 1.15f, h * 0.5f, 3, MkSolid(sail));
    }
    // The top of the middle mast, worked out again by hand: 0.45 is 0.5 times its scale of 0.9.
    // Changing that mast without this line would leave the flag floating.
    const float fx = w * 0.5f, fy = h * (0.56f - 0.45f);
    MkRect(im, fx, fy - h * 0.01f, fx + w * 0.08f, fy + h * 0.06f, MkSolid(MkRGB(15, 15, 15)));
    MkDisc(im, fx + w * 0.04f, fy + h * 0.02f, h * 0.014f, MkSolid(MkRGB(240, 240, 240)));
    MkLine(im, fx + w * 0.025f, fy + h * 0.045f, fx + w * 0.055f, fy + h * 0.045f, 1.5f, MkSolid(MkRGB(240, 240, 240)));
    if (night)
        for (int i = 0; i < 3; i++)
            MkSoftDisc(im, w * (0.35f + i * 0.15f), h * 0.58f, h * 0.03f, h * 0.02f, MkSolid(MkRGB(255, 200, 90)));
    for (int i = 0; i < 6; i++)
        MkLine(im, w * (0.05f + 0.17f * i), h * 0.78f, w * (0.12f + 0.17f * i), h * 0.78f, 1.5f,
               MkSolid(MkRGB(255, 255, 255, night ? 70 : 140)));
}

// One row describes one face picture: what to paint, which variant, and how to label and frame it.
// DrawFace is the code that puts these together.
struct FaceDesign {
    const char* name;  // on the band
    void (*draw)(MkImage&, bool);
    // Handed to draw as its second argument. For most scenes it means night, but AlleyDraw takes
    // it as the alien lane and MoonBase as Mars.
    bool night;
    MkColour accent;
};

// The order matters: the scene paints freely over the whole picture, the band then covers its
// foot, and the border goes last so that it also frames the band. The frame is the accent at 80
// percent, a shade darker than the line above the name.
void DrawFace(MkImage* image, const FaceDesign& face)
{
    Sized(image, 256, 192);
    MkImage& im = *image;
    // Clears whatever the image held, so a scene that leaves a spot unpainted shows black there.
    MkFill(im, MkSolid(MkRGB(0, 0, 0)));
    face.draw(im, face.night);
    NameBand(im, face.name, face.accent);
    Border(im, Shade(face.accent, 0.8f));
}

// Gives the two lanes the signature that FaceDesign's draw pointer needs.
void AlleyDraw(MkImage& im, bool cosmic) { cosmic ? AlienAlley(im) : BowlingAlley(im); }

// The position in this table is the number given to DrawFaceN in the registrations at the end.
// Inserting or moving a row shifts every later picture to another design name, so both lists must
// change together.
const FaceDesign kFaces[] = {
    {"BOWLING ALLEY", AlleyDraw, false, MkRGB(230, 180, 60)},
    {"ALIEN BOWL", AlleyDraw, true, MkRGB(120, 255, 170)},
    {"ASIAN GARDEN", JapaneseGarden, false, MkRGB(230, 70, 60)},
    {"ASIAN NIGHT", JapaneseGarden, true, MkRGB(230, 70, 60)},
    {"WESTERN TOWN", WesternTown, false, MkRGB(220, 150, 70)},
    {"WESTERN NIGHT", WesternTown, true, MkRGB(220, 150, 70)},
    {"MOON BASE", MoonBase, false, MkRGB(170, 190, 230)},
    {"MARTIAN BASE", MoonBase, true, MkRGB(230, 110, 60)},
    {"MEDIEVAL CASTLE", Castle, false, MkRGB(120, 140, 230)},
    {"MEDIEVAL NIGHT", Castle, true, MkRGB(120, 140, 230)},
    {"EGYPTIAN TEMPLE", EgyptianTemple, false, MkRGB(240, 200, 90)},
    {"EGYPTIAN NIGHT", EgyptianTemple, true, MkRGB(240, 200, 90)},
    {"TROPICAL BEACH", TropicalBeach, false, MkRGB(60, 210, 200)},
    {"TROPICAL NIGHT", TropicalBeach, true, MkRGB(60, 210, 200)},
    {"PIRATE SHIP", PirateShip, false, MkRGB(230, 190, 60)},
    {"NIGHT SHIP", PirateShip, true, MkRGB(230, 190, 60)},
};

// The registered functions have no parameter for a table row, so the row is fixed at compile time
// and each face gets a function of its own. N must be a valid index of kFaces, 0 to 15.
template <int N> bool DrawFaceN(const MkRequest&, MkImage* image, std::string*)
{
    DrawFace(image, kFaces[N]);
    return true;
}

// A locked face: a padlock over dark bars and "LOCKED".
bool DrawLocked(const MkRequest&, MkImage* image, std::string*)
{
    Sized(image, 256, 192);
    MkImage& im = *image;
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkFill(im, MkLinear(0, 0, 0, h, MkRGB(50, 50, 60), MkRGB(20, 20, 26)));
    // The stripes are almost transparent and their other colour fully so, so they only tint the
    // gradient, which has to be painted first.
    MkFill(im, MkStripes(MkRGB(255, 255, 255, 14), MkRGB(0, 0, 0, 0), 18, 45));
    // The whole padlock is measured in s, so changing this one value scales it about its centre.
    const float cx = w / 2, cy = h * 0.42f, s = h * 0.2f;
    // A full ring stands in for the shackle. It reaches down to about cy, but the body drawn next
    // starts at cy - 0.45 s and hides the lower part.
    MkRing(im, cx, cy - s * 0.55f, s * 0.62f, s * 0.2f, MkSolid(MkRGB(190, 190, 200)));
    MkRoundRect(im, cx - s, cy - s * 0.45f, cx + s, cy + s * 0.95f, s * 0.18f,
                MkLinear(0, cy - s, 0, cy + s, MkRGB(250, 210, 90), MkRGB(170, 120, 30)));
    MkDisc(im, cx, cy + s * 0.15f, s * 0.18f, MkSolid(MkRGB(40, 30, 10)));
    MkRect(im, cx - s * 0.06f, cy + s * 0.15f, cx + s * 0.06f, cy + s * 0.6f, MkSolid(MkRGB(40, 30, 10)));
    NameBand(im, "LOCKED", MkRGB(200, 60, 60));
    Border(im, MkRGB(120, 40, 40));
    return true;
}

// The overlay: the title banner at the top and a glowing frame round the front box; clear
// elsewhere.
bool DrawOverlay(const MkRequest&, MkImage* image, std::string*)
{
    // There is no fill here, unlike in the faces: pixels that are not drawn on must stay clear so
    // that the boxes behind the overlay show through.
    Sized(image, 640, 480);
    MkImage& im = *image;
    const float w = static_cast<float>(im.width), h = static_cast<float>(im.height);
    MkRoundRect(im, w * 0.28f, h * 0.03f, w * 0.72f, h * 0.14f, h * 0.03f, MkSolid(MkRGB(10, 16, 40, 210)));
    MkLabelStyle title;
    title.font = 1;
    title.tracking = h * 0.006f;
    title.outline = h * 0.005f;
    title.outlineColour = MkRGB(60, 30, 0);
    MkLabel(im, "SELECT A STAGE", w / 2, h * 0.085f, h * 0.06f,
            MkLinear(0, h * 0.05f, 0, h * 0.12f, MkRGB(255, 245, 200), MkRGB(240, 170, 50)), title);
    // Corner brackets round the front box (it spans about 0.29 to 0.71 of the screen).
    const MkPaint gold = MkSolid(MkRGB(255, 210, 90, 230));
    // Just outside the box: its half-width of 100 at a distance of 582 fills 100 / (0.4 * 582),
    // about 0.43, of the half view, so its edges fall near 0.285 and 0.715. The arm length comes
    // from the height in both directions, so the brackets have equal legs.
    const float l = w * 0.27f, r = w * 0.73f, t = h * 0.275f, b = h * 0.725f, arm = h * 0.07f, th = 3.0f;
    for (const auto& c : {std::pair<float, float>{l, t}, {r, t}, {l, b}, {r, b}}) {
        // The signs turn both arms inwards, towards the middle of the picture, so one loop body
        // serves all four corners.
        const float dx = c.first < w / 2 ? arm : -arm, dy = c.second < h / 2 ? arm : -arm;
        MkLine(im, c.first, c.second, c.first + dx, c.second, th, gold);
        MkLine(im, c.first, c.second, c.first, c.second + dy, th, gold);
    }
    return true;
}

// An arrow pointing right (the overlay mirrors and turns it).
bool DrawArrow(const MkRequest&, MkImage* image, std::string*)
{
    Sized(image, 64, 64);
    MkImage& im = *image;
    // Width alone sets the scale, so the picture is expected to be square.
    const float s = static_cast<float>(im.width);
    MkSoftDisc(im, s * 0.5f, s * 0.5f, s * 0.48f, s * 0.2f, MkSolid(MkRGB(255, 200, 80, 70)));
    // The shape is symmetric about v = 0.5, so it stays centred when OverlayQuad mirrors or turns
    // it. The tip lies at u = 0.8, the side OverlayQuad takes as forward, and the point at 0.4
    // cuts a notch into the back.
    MkPolygon(im, {{s * 0.28f, s * 0.16f}, {s * 0.8f, s * 0.5f}, {s * 0.28f, s * 0.84f}, {s * 0.4f, s * 0.5f}},
              MkLinear(0, s * 0.16f, 0, s * 0.84f, MkRGB(255, 240, 170), MkRGB(230, 150, 30)));
    return true;
}

}  // namespace

// Each name is what a manifest line gives as design=, and the number is the row in kFaces, here
// the plain bowling alley. The sixteen numbers run in table order.
MKDISC_DESIGN("stage-standard", DrawFaceN<0>);
MKDISC_DESIGN("stage-cosmic", DrawFaceN<1>);
MKDISC_DESIGN("stage-japan", DrawFaceN<2>);
MKDISC_DESIGN("stage-japan-night", DrawFaceN<3>);
MKDISC_DESIGN("stage-west", DrawFaceN<4>);
MKDISC_DESIGN("stage-west-night", DrawFaceN<5>);
MKDISC_DESIGN("stage-moon", DrawFaceN<6>);
MKDISC_DESIGN("stage-mars", DrawFaceN<7>);
MKDISC_DESIGN("stage-castle", DrawFaceN<8>);
MKDISC_DESIGN("stage-castle-night", DrawFaceN<9>);
MKDISC_DESIGN("stage-egypt", DrawFaceN<10>);
MKDISC_DESIGN("stage-egypt-night", DrawFaceN<11>);
MKDISC_DESIGN("stage-tropics", DrawFaceN<12>);
MKDISC_DESIGN("stage-tropics-night", DrawFaceN<13>);
MKDISC_DESIGN("stage-pirate", DrawFaceN<14>);
MKDISC_DESIGN("stage-pirate-night", DrawFaceN<15>);
// This design and the two after it have drawing functions of their own and do not use kFaces.
MKDISC_DESIGN("stage-locked", DrawLocked);
MKDISC_DESIGN("stage-overlay", DrawOverlay);
MKDISC_DESIGN("stage-arrow", DrawArrow);
