// The indoor bowling alley's 3-D members: a centre of fourteen lanes (the player's lane at
// x = 0, the side lanes at the alley's lane offsets), the foul line at z = 0, the pin decks to
// z = 756, the approach and the carpeted concourse behind it.
//
//   alley   kind=room|mirror|shadow|floor|gutters|wood|markers|pinsort|glass
//   alleypin detail=1|2|3|4      (1..3 the player's pin levels, 4 the side lanes' low pin)
//   alleyprop kind=breturn|monitor|scoretable
//   layout  kind=breturns|monitors|tables
//
// `room` (LANE8.BSP) is prelit for drawing with both lights black: the side lanes' wood with
// arrows and dots, gutters and dividers, the approach, the concourse carpet, walls with banners,
// the masking above the pin decks. Lane and approach surfaces are partly transparent, so the
// mirrored room drawn under them shows as a polished floor. `mirror` (REFLECTED2) is the room's
// upper part turned upside down under the floor and dimmed. `shadow` (LANE7PRJ) holds upward
// floor triangles only. The player's lane (`wood`, `gutters`) is built 193 in further along z
// than it lies (the stage places it at z -193) and is lit. `layout` models hold one small
// atomic per frame at each instance spot (at most 40); `alleyprop` are the instanced models,
// prelit, origin at their base.
#include "mkdisc.h"
#include "modelkit.h"

#include <cmath>
#include <utility>

namespace {

const float kLaneCentres[14] = {-390.0f, -321.5f, -260.0f, -191.5f, -130.0f, -61.5f, 0.0f,
                                68.5f,   130.0f,  198.5f,  260.0f,  328.5f,  390.0f, 458.5f};
const float kHalf = 21.0f, kGutter = 9.25f, kDeck = 756.0f, kPlaced = 193.0f;
const float kRoomLeft = -440.0f, kRoomRight = 510.0f, kRoomBack = -430.0f, kRoomFront = 830.0f;
const float kCeiling = 150.0f;

// Material slots of the room and its mirror.
enum RoomMat {
    M_PLAIN,
    M_LANEWOOD,
    M_GUTTER,
    M_DIVIDER,
    M_WIDEDIV,
    M_DIVEND,
    M_WDIVEND,
    M_CARPET,
    M_BWALL,
    M_SIDEWALL,
    M_BANNERS,
    M_STARS,
    M_WALLLINE,
    M_CONCESS,
    M_LEAVES,
    M_TREEBRK,
    M_PROPS,
    M_APPROACH,
    M_COUNT
};

std::vector<MkMaterial> RoomMaterials(bool mirror)
{
    const char* names[M_COUNT] = {"",         "LANEWOOD", "GUTTER", "DIVIDER",  "WIDEDIV", "DIVEND",
                                  "WDIVEND",  "DIAMCARP", "BWALLA", "SIDEWALL", "BANNERS", "STARS",
                                  "WALLLINE", "CONCESS",  "LEAVES", "TREEBRK1", "PROPS",   "LANEWOOD"};
    std::vector<MkMaterial> out(M_COUNT);
    for (int i = 0; i < M_COUNT; i++)
        out[i].texture = names[i];
    // The lanes and the approach let the mirror show through them.
    if (!mirror) {
        out[M_LANEWOOD].colour = {255, 255, 255, 150};
        out[M_APPROACH].colour = {255, 255, 255, 170};
        out[M_GUTTER].colour = {255, 255, 255, 215};
    }
    return out;
}

RwV3d Sub(RwV3d a, RwV3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Cross(RwV3d a, RwV3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(RwV3d a, RwV3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RwRGBA Scale(RwRGBA c, float f)
{
    auto k = [f](RwUInt8 v) { return static_cast<RwUInt8>(std::fmin(255.0f, v * f)); };
    return {k(c.red), k(c.green), k(c.blue), c.alpha};
}

// A quad p0 p1 p2 p3 (in order round its edge) facing n, texture u over p0->p1 and v over p0->p3.
void Face(MkMesh* m, RwV3d p0, RwV3d p1, RwV3d p2, RwV3d p3, RwV3d n, int mat, RwRGBA c, float us = 1, float vs = 1)
{
    RwUInt32 a = m->Vertex(p0, n, 0, 0, c), b = m->Vertex(p1, n, us, 0, c), d = m->Vertex(p2, n, us, vs, c),
             e = m->Vertex(p3, n, 0, vs, c);
    if (Dot(Cross(Sub(p1, p0), Sub(p2, p0)), n) >= 0)
        m->Quad(a, b, d, e, static_cast<RwInt16>(mat));
    else
        m->Quad(a, e, d, b, static_cast<RwInt16>(mat));
}

// An upward rectangle; the texture repeats us times across x and vs times along z.
void Flat(MkMesh* m, float x0, float x1, float z0, float z1, float y, int mat, RwRGBA c, float us = 1, float vs = 1)
{
    Face(m, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, {0, 1, 0}, mat, c, us, vs);
}

// A wall facing along n (x or z), spanning a..b horizontally and y0..y1.
void WallZ(MkMesh* m, float x0, float x1, float y0, float y1, float z, float nz, int mat, RwRGBA c, float us = 1,
           float vs = 1)
{
    // Texture u runs to the viewer's right (world +x shows on the left of a camera looking +z).
    if (nz < 0)
        std::swap(x0, x1);
    Face(m, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}, {0, 0, nz}, mat, c, us, vs);
}
void WallX(MkMesh* m, float z0, float z1, float y0, float y1, float x, float nx, int mat, RwRGBA c, float us = 1,
           float vs = 1)
{
    if (nx > 0)
        std::swap(z0, z1);
    Face(m, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}, {x, y0, z0}, {nx, 0, 0}, mat, c, us, vs);
}

// A block with its faces lit from above (tops bright, sides darker), no bottom.
void Block(MkMesh* m, float x0, float x1, float y0, float y1, float z0, float z1, int mat, RwRGBA c, int topMat = -1)
{
    Flat(m, x0, x1, z0, z1, y1, topMat < 0 ? mat : topMat, c, 1, std::fmax(1.0f, (z1 - z0) / 60.0f));
    const RwRGBA side = Scale(c, 0.72f), end = Scale(c, 0.85f);
    WallZ(m, x0, x1, y0, y1, z0, -1, mat, end);
    WallZ(m, x0, x1, y0, y1, z1, 1, mat, end);
    WallX(m, z0, z1, y0, y1, x0, -1, mat, side, std::fmax(1.0f, (z1 - z0) / 60.0f));
    WallX(m, z0, z1, y0, y1, x1, 1, mat, side, std::fmax(1.0f, (z1 - z0) / 60.0f));
}

// The seven aiming arrows and the approach dots of a lane centred at cx.
void LaneMarks(MkMesh* m, float cx, float y, int mat, RwRGBA c)
{
    const RwV3d up = {0, 1, 0};
    for (int i = 0; i < 7; i++) {
        const float x = cx - 15.0f + 5.0f * static_cast<float>(i),
                    z = 180.0f + 12.0f * std::fabs(3.0f - static_cast<float>(i));
        RwUInt32 a = m->Vertex({x - 1.3f, y, z}, up, 0, 0, c), b = m->Vertex({x + 1.3f, y, z}, up, 1, 0, c);
        RwUInt32 t = m->Vertex({x, y, z + 11.0f}, up, 0.5f, 1, c);
        if (Dot(Cross(Sub({x + 1.3f, y, z}, {x - 1.3f, y, z}), Sub({x, y, z + 11.0f}, {x - 1.3f, y, z})), up) >= 0)
            m->Tri(a, b, t, static_cast<RwInt16>(mat));
        else
            m->Tri(a, t, b, static_cast<RwInt16>(mat));
    }
    for (int row = 0; row < 2; row++)
        for (int i = 0; i < 5; i++) {
            const float x = cx - 12.0f + 6.0f * static_cast<float>(i), z = row ? -150.0f : 84.0f;
            Flat(m, x - 0.7f, x + 0.7f, z - 0.7f, z + 0.7f, y, mat, c);
        }
}

// The room above the floor (walls, banners, masking, dividers, concession and plants), which the
// mirror repeats upside down.
void UpperRoom(MkMesh* m)
{
    const RwRGBA white = {255, 255, 255, 255};
    // Back wall behind the concourse with the concession stand; side walls.
    WallZ(m, kRoomLeft, kRoomRight, 0, kCeiling, kRoomBack, 1, M_BWALL, Scale(white, 0.9f), 8, 1);
    WallX(m, kRoomBack, kRoomFront, 0, kCeiling, kRoomLeft, 1, M_SIDEWALL, Scale(white, 0.8f), 10, 1);
    WallX(m, kRoomBack, kRoomFront, 0, kCeiling, kRoomRight, -1, M_SIDEWALL, Scale(white, 0.8f), 10, 1);
    WallX(m, kRoomBack, kRoomFront, 96, 112, kRoomLeft + 0.5f, 1, M_WALLLINE, white, 10, 1);
    WallX(m, kRoomBack, kRoomFront, 96, 112, kRoomRight - 0.5f, -1, M_WALLLINE, white, 10, 1);
    Block(m, -150, 150, 0, 70, kRoomBack + 1, kRoomBack + 40, M_CONCESS, white);
    // Banners along the side walls.
    for (int i = 0; i < 5; i++) {
        const float z0 = -300.0f + 220.0f * static_cast<float>(i);
        WallX(m, z0, z0 + 140.0f, 40, 90, kRoomLeft + 1.0f, 1, M_BANNERS, white);
        WallX(m, z0, z0 + 140.0f, 40, 90, kRoomRight - 1.0f, -1, M_BANNERS, white);
    }
    // The masking above the pin decks, the pit's back wall, the ceiling band over the lanes.
    WallZ(m, kRoomLeft, kRoomRight, 42, 104, 770, -1, M_STARS, white, 12, 1);
    WallZ(m, kRoomLeft, kRoomRight, 104, kCeiling, 770, -1, M_WALLLINE, Scale(white, 0.7f), 12, 1);
    WallZ(m, kRoomLeft, kRoomRight, -18, 42, 812, -1, M_PLAIN, {14, 14, 18, 255});
    // Potted plants at the concourse corners.
    for (float x : {kRoomLeft + 30.0f, kRoomRight - 30.0f}) {
        Block(m, x - 4, x + 4, 0, 44, -395, -387, M_TREEBRK, white);
        Block(m, x - 18, x + 18, 40, 78, -409, -373, M_LEAVES, white);
    }
}

// Dividers between neighbouring lanes: wide ones (with the ball returns) where the lanes are
// 68.5 in apart, narrow ones elsewhere.
void Dividers(MkMesh* m, bool mirror)
{
    const RwRGBA white = {255, 255, 255, 255};
    for (int i = 0; i + 1 < 14; i++) {
        const float x0 = kLaneCentres[i] + kHalf + kGutter, x1 = kLaneCentres[i + 1] - kHalf - kGutter;
        const bool wide = x1 - x0 > 4.0f;
        Block(m, x0, x1, mirror ? 0.0f : -3.5f, 2.5f, 0, 700, wide ? M_WIDEDIV : M_DIVIDER, white);
        Block(m, x0 - 1, x1 + 1, 0, 30, 700, 770, wide ? M_WDIVEND : M_DIVEND, white);
    }
    for (float x : {kLaneCentres[0] - kHalf - kGutter - 14.0f, kLaneCentres[13] + kHalf + kGutter}) {
        Block(m, x, x + 14, mirror ? 0.0f : -3.5f, 2.5f, 0, 700, M_WIDEDIV, white);
        Block(m, x - 1, x + 15, 0, 30, 700, 770, M_WDIVEND, white);
    }
}

MkMesh Room()
{
    MkMesh m;
    const RwRGBA white = {255, 255, 255, 255};
    // Side lanes: wood and deck, their gutters, their arrows and dots.
    for (int i = 0; i < 14; i++) {
        const float c = kLaneCentres[i];
        if (c != 0.0f) {
            Flat(&m, c - kHalf, c + kHalf, 0, kDeck, 0, M_LANEWOOD, white, 1, 12);
            Flat(&m, c - kHalf - kGutter, c - kHalf, 0, kDeck, -3.5f, M_GUTTER, Scale(white, 0.8f), 1, 12);
            Flat(&m, c + kHalf, c + kHalf + kGutter, 0, kDeck, -3.5f, M_GUTTER, Scale(white, 0.8f), 1, 12);
            LaneMarks(&m, c, 0.05f, M_PLAIN, {70, 30, 20, 255});
        }
        // The pit behind every deck.
        Flat(&m, c - kHalf - kGutter, c + kHalf + kGutter, kDeck, 812, -18, M_PLAIN, {16, 16, 20, 255});
    }
    Dividers(&m, false);
    // The approach (with a foul line) and the carpeted concourse a step lower.
    Flat(&m, kRoomLeft, kRoomRight, -190, -3, 0, M_APPROACH, white, 16, 3);
    Flat(&m, kRoomLeft, kRoomRight, -3, 0, 0.04f, M_PLAIN, {24, 24, 30, 255});
    Flat(&m, kRoomLeft, kRoomRight, kRoomBack, -190, -6, M_CARPET, white, 14, 4);
    WallZ(&m, kRoomLeft, kRoomRight, -6, 0, -190, -1, M_PLAIN, {60, 40, 70, 255});
    UpperRoom(&m);
    // The ceiling.
    Face(&m, {kRoomLeft, kCeiling, kRoomBack}, {kRoomRight, kCeiling, kRoomBack}, {kRoomRight, kCeiling, kRoomFront},
         {kRoomLeft, kCeiling, kRoomFront}, {0, -1, 0}, M_PLAIN, {40, 38, 52, 255});
    return m;
}

// The upper room turned upside down under the floor, dimmed and a little cooler.
MkMesh Mirror()
{
    MkMesh m;
    UpperRoom(&m);
    Dividers(&m, true);
    for (size_t i = 0; i < m.pos.size(); i++) {
        m.pos[i].y = -m.pos[i].y;
        m.nrm[i].y = -m.nrm[i].y;
        const RwRGBA c = m.col[i];
        m.col[i] = {static_cast<RwUInt8>(c.red * 0.55f), static_cast<RwUInt8>(c.green * 0.55f),
                    static_cast<RwUInt8>(std::fmin(255.0f, c.blue * 0.65f)), c.alpha};
    }
    for (MkTri& t : m.tris)
        std::swap(t.v[1], t.v[2]);
    return m;
}

bool EmitClump(RpClump* clump, std::vector<u8>* out, std::string* error)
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

bool EmitWorld(const MkMesh& mesh, const std::vector<MkMaterial>& materials, std::vector<u8>* out, std::string* error)
{
    RpWorld* w = MkMeshToWorld(mesh, materials, true, false);
    if (!w) {
        *error = "could not make the world";
        return false;
    }
    std::vector<RwUInt8> bytes = MkWriteWorld(w);
    RpWorldDestroy(w);
    if (bytes.empty()) {
        *error = "could not write the world";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

MkMaterial Textured(const char* name, RwRGBA colour = {255, 255, 255, 255})
{
    MkMaterial m;
    m.texture = name;
    m.colour = colour;
    return m;
}

bool BuildAlley(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const std::string kind = req.params.Get("kind", "room");
    const RwRGBA white = {255, 255, 255, 255};
    if (kind == "room")
        return EmitWorld(Room(), RoomMaterials(false), out, error);
    if (kind == "shadow") {
        MkMesh m;
        for (int i = 0; i < 8; i++)
            Flat(&m, -40, 40, -300.0f + 140.0f * static_cast<float>(i), -160.0f + 140.0f * static_cast<float>(i), 0.0f,
                 0, white, 1, 1);
        return EmitWorld(m, {MkMaterial{}}, out, error);
    }
    if (kind == "mirror")
        return EmitClump(MkClump({Mirror()}, RoomMaterials(true), true, false), out, error);

    MkMesh m;
    std::vector<MkMaterial> materials;
    bool prelit = true, lit = false;
    if (kind == "floor") {
        // The concourse walkway's tiles: two tile textures in a checker of panels.
        materials = {Textured("TILEA", {255, 255, 255, 205}), Textured("TILEB", {255, 255, 255, 205}),
                     Textured("FLORTILE")};
        for (int i = 0; i < 19; i++)
            Flat(&m, kRoomLeft + 50.0f * static_cast<float>(i), kRoomLeft + 50.0f * static_cast<float>(i + 1), -300,
                 -250, -5.9f, i % 2, white);
        for (int i = 0; i < 19; i++)
            Flat(&m, kRoomLeft + 50.0f * static_cast<float>(i), kRoomLeft + 50.0f * static_cast<float>(i + 1), -250,
                 -200, -5.9f, (i + 1) % 2, white);
        Flat(&m, kRoomLeft, kRoomRight, -200, -191, -5.9f, 2, white, 19, 1);
    } else if (kind == "wood") {
        materials = {Textured("LANEWOOD", {255, 255, 255, 165})};
        Flat(&m, -kHalf, kHalf, kPlaced, kPlaced + kDeck, 0.0f, 0, white, 1, 12);
        prelit = false;
        lit = true;
    } else if (kind == "gutters") {
        materials = {Textured("GUTTER", {200, 200, 210, 230})};
        for (float x : {-kHalf - kGutter, kHalf}) {
            Flat(&m, x, x + kGutter, kPlaced, kPlaced + kDeck, -3.5f, 0, white, 1, 12);
        }
        // The gutters' outer walls.
        WallX(&m, kPlaced, kPlaced + kDeck, -3.5f, 0, -kHalf - kGutter, 1, 0, white, 12, 1);
        WallX(&m, kPlaced, kPlaced + kDeck, -3.5f, 0, kHalf + kGutter, -1, 0, white, 12, 1);
        prelit = false;
        lit = true;
    } else if (kind == "markers") {
        materials = {MkMaterial{}};
        LaneMarks(&m, 0.0f, 0.08f, 0, {90, 36, 24, 255});
        Flat(&m, -kHalf - kGutter, kHalf + kGutter, -3, 0, 0.08f, 0, {24, 24, 30, 255});
    } else if (kind == "pinsort") {
        // The pinsetter housing over the player's deck, hanging below the masking.
        materials = {Textured("PROPS")};
        Block(&m, -kHalf - kGutter - 1, kHalf + kGutter + 1, 22, 42, 744, 790, 0, white);
        lit = true;
    } else if (kind == "glass") {
        // A low glass screen between the approach and the concourse.
        materials = {MkMaterial{{180, 210, 230, 70}, "", ""}};
        WallZ(&m, kRoomLeft, kRoomRight, -6, 34, -196, -1, 0, {200, 230, 255, 255}, 1, 1);
        WallZ(&m, kRoomLeft, kRoomRight, -6, 34, -196, 1, 0, {200, 230, 255, 255}, 1, 1);
    } else {
        *error = "unknown alley kind " + kind;
        return false;
    }
    return EmitClump(MkClump({m}, materials, prelit, lit), out, error);
}
MKDISC_BUILDER("alley", BuildAlley, "kind=room|mirror|shadow|floor|gutters|wood|markers|pinsort|glass");

// --- pins ---------------------------------------------------------------------------------------

const std::vector<RwV2d> kPinProfile = {
    {0.0f, 0.0f},    {1.0f, 0.0f},   {1.5f, 0.5f},   {1.95f, 1.5f}, {2.3f, 3.0f},   {2.383f, 4.5f}, {2.25f, 6.0f},
    {1.85f, 7.5f},   {1.2f, 9.0f},   {0.92f, 10.0f}, {0.9f, 10.6f}, {0.92f, 11.0f}, {1.0f, 11.5f},  {1.1f, 11.9f},
    {1.25f, 12.75f}, {1.25f, 13.5f}, {1.0f, 14.3f},  {0.6f, 14.8f}, {0.0f, 15.0f},
};

std::vector<RwV2d> ProfileBetween(float from, float to)
{
    std::vector<RwV2d> part;
    for (const RwV2d& p : kPinProfile)
        if (p.y >= from - 1e-4f && p.y <= to + 1e-4f)
            part.push_back(p);
    return part;
}

bool BuildAlleyPin(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const int detail = static_cast<int>(req.params.GetInt("detail", 1));
    const int segments[4] = {24, 12, 8, 8};
    const int s = segments[(detail < 1 || detail > 4) ? 0 : detail - 1];
    MkMaterial white, red;
    white.colour = {242, 240, 232, 255};
    red.colour = {196, 22, 26, 255};
    MkMesh pin;
    const float bands[][3] = {
        {0.0f, 10.6f, 0}, {10.6f, 11.0f, 1}, {11.0f, 11.5f, 0}, {11.5f, 11.9f, 1}, {11.9f, 15.0f, 0}};
    if (detail >= 3)
        pin = MkLathe(kPinProfile, s, 0);
    else
        for (const auto& b : bands)
            pin.Append(MkLathe(ProfileBetween(b[0], b[1]), s, static_cast<RwInt16>(b[2])));
    // Centre of mass to the origin, then the top along -y (half a turn about x keeps +x).
    pin.Translate(0.0f, -6.0f, 0.0f);
    RwMatrix turn;
    RwMatrixSetIdentity(&turn);
    const RwV3d axis = {1.0f, 0.0f, 0.0f};
    RwMatrixRotate(&turn, &axis, 180.0f, rwCOMBINEREPLACE);
    pin.Transform(turn);
    return EmitClump(MkClump({pin}, {white, red}, false, true), out, error);
}
MKDISC_BUILDER("alleypin", BuildAlleyPin, "detail=int");

// --- instanced props and their layouts ----------------------------------------------------------

bool BuildAlleyProp(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const std::string kind = req.params.Get("kind", "breturn");
    const RwRGBA white = {255, 255, 255, 255};
    MkMesh m;
    std::vector<MkMaterial> materials;
    if (kind == "breturn") {
        // The ball return's hood on its rack, between two approaches.
        materials = {Textured("RETCOLOR"), MkMaterial{{40, 40, 48, 255}, "", ""}};
        Block(&m, -4, 4, 0, 12, -40, 40, 1, white);
        Block(&m, -4.5f, 4.5f, 12, 26, -18, 18, 0, white);
    } else if (kind == "monitor") {
        // A score monitor; its screen faces the bowlers (-z).
        materials = {MkMaterial{{30, 30, 36, 255}, "", ""}, Textured("MONITOR")};
        Block(&m, -14, 14, 0, 20, 0, 12, 0, white);
        WallZ(&m, -12.5f, 12.5f, 1.5f, 18.5f, -0.2f, -1, 1, white);
        Block(&m, -1, 1, 20, 60, 5, 7, 0, white);
    } else if (kind == "scoretable") {
        // The scoring table with its console and two benches.
        materials = {Textured("SCORTABL"), MkMaterial{{120, 30, 40, 255}, "", ""}};
        Block(&m, -14, 14, 0, 28, -10, 10, 0, white);
        for (float z : {-30.0f, 30.0f}) {
            Block(&m, -22, 22, 0, 17, z - 7, z + 7, 1, white);
            Block(&m, -22, 22, 17, 34, z + (z > 0 ? 5.0f : -7.0f), z + (z > 0 ? 7.0f : -5.0f), 1, white);
        }
    } else {
        *error = "unknown prop " + kind;
        return false;
    }
    return EmitClump(MkClump({m}, materials, true, false), out, error);
}
MKDISC_BUILDER("alleyprop", BuildAlleyProp, "kind=breturn|monitor|scoretable");

// The middles of the wide dividers (the ball returns' places) and of each lane pair.
std::vector<float> WideDividers()
{
    std::vector<float> xs;
    for (int i = 0; i + 1 < 14; i++) {
        const float x0 = kLaneCentres[i] + kHalf + kGutter, x1 = kLaneCentres[i + 1] - kHalf - kGutter;
        if (x1 - x0 > 4.0f)
            xs.push_back((x0 + x1) / 2.0f);
    }
    return xs;
}

bool BuildLayout(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const std::string kind = req.params.Get("kind", "breturns");
    std::vector<RwV3d> spots;
    float tilt = 0.0f;
    if (kind == "breturns") {
        // The layout model is placed at (299, 0, -152).
        for (float x : WideDividers())
            spots.push_back({x - 299.0f, 0.0f, -95.0f + 152.0f});
    } else if (kind == "monitors") {
        // Over each lane, above the approach (the model is raised 20 in when placed); tilted
        // towards the bowlers.
        for (float x : kLaneCentres)
            spots.push_back({x, 72.0f, -40.0f});
        tilt = -18.0f;
    } else if (kind == "tables") {
        for (float x : WideDividers())
            spots.push_back({x, -6.0f, -255.0f});
    } else {
        *error = "unknown layout " + kind;
        return false;
    }
    if (spots.size() > 40) {
        *error = "a layout holds at most 40 spots";
        return false;
    }
    std::vector<MkMesh> meshes(spots.size(), MkBox(1, 1, 1));
    RpClump* c = MkClump(meshes, {MkMaterial{}}, true, false, &spots);
    if (c && tilt != 0.0f) {
        struct Tilt {
            static RpAtomic* Turn(RpAtomic* a, void* data)
            {
                RwFrame* f = RpAtomicGetFrame(a);
                const RwV3d x = {1, 0, 0};
                RwFrameRotate(f, &x, *static_cast<float*>(data), rwCOMBINEPRECONCAT);
                return a;
            }
        };
        RpClumpForAllAtomics(c, Tilt::Turn, &tilt);
    }
    return EmitClump(c, out, error);
}
MKDISC_BUILDER("layout", BuildLayout, "kind=breturns|monitors|tables");

}  // namespace
