// The stand-in stage's 3-D members and the pin every alley racks:
//
//   ART/STANDIN/PIN.DFF      pin   [caster=1]
//   ART/STANDIN/LANE.BSP     lane  kind=world|shadow
//
// `pin`: a lathed ten-pin, 15 in tall, origin at its centre of mass 6 in above the base, top
// along -y, the decal (a crown label) facing +x; lit, no prelit colours (it takes the scene's
// lights). With caster=1, one grey material and fewer segments (the pin's shadow caster).
// `lane`: a lane of 42 in on y = 0 from the foul line (z 0) to the pin deck's end (z 756), the
// approach behind it, gutters, capping, kickbacks, the pit and a masking panel, prelit for drawing
// with both lights black; kind=shadow keeps only the upward floor (the shadow receiver).
#include "mkdisc.h"
#include "modelkit.h"

#include <algorithm>
#include <cmath>

namespace {

const RwRGBA kPinWhite = {242, 240, 232, 255};
const RwRGBA kPinRed = {196, 22, 26, 255};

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

// The pin's outline as (radius, height above the base), base to crown.
const std::vector<RwV2d> kPinProfile = {
    {0.0f, 0.0f},    {1.0f, 0.0f},   {1.5f, 0.5f},   {1.95f, 1.5f}, {2.3f, 3.0f},   {2.383f, 4.5f}, {2.25f, 6.0f},
    {1.85f, 7.5f},   {1.2f, 9.0f},   {0.92f, 10.0f}, {0.9f, 10.6f}, {0.92f, 11.0f}, {1.0f, 11.5f},  {1.1f, 11.9f},
    {1.25f, 12.75f}, {1.25f, 13.5f}, {1.0f, 14.3f},  {0.6f, 14.8f}, {0.0f, 15.0f},
};

// The piece of the outline between two heights (both must be outline points).
std::vector<RwV2d> ProfileBetween(float from, float to)
{
    std::vector<RwV2d> part;
    for (const RwV2d& p : kPinProfile)
        if (p.y >= from - 1e-4f && p.y <= to + 1e-4f)
            part.push_back(p);
    return part;
}

bool BuildPin(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const bool caster = req.params.GetInt("caster", 0) != 0;
    MkMesh pin;
    std::vector<MkMaterial> materials;
    if (caster) {
        MkMaterial grey;
        grey.colour = {60, 60, 60, 255};
        materials = {grey};
        pin = MkLathe(kPinProfile, 12, 0);
    } else {
        MkMaterial white, red;
        white.colour = kPinWhite;
        red.colour = kPinRed;
        materials = {white, red};
        // White body, two red neck stripes.
        const float bands[][3] = {
            {0.0f, 10.6f, 0}, {10.6f, 11.0f, 1}, {11.0f, 11.5f, 0}, {11.5f, 11.9f, 1}, {11.9f, 15.0f, 0}};
        for (const auto& b : bands)
            pin.Append(MkLathe(ProfileBetween(b[0], b[1]), 24, static_cast<RwInt16>(b[2])));
        // The decal on the +x side of the belly: a red crown on a small plate.
        const float x = 2.0f, y0 = 6.7f, y1 = 8.1f, hw = 0.55f;
        const RwV3d n = {1.0f, 0.0f, 0.0f};
        RwUInt32 a = pin.Vertex({x + 0.08f, y0, -hw}, n, 0, 1), b = pin.Vertex({x + 0.08f, y0, hw}, n, 1, 1);
        RwUInt32 c = pin.Vertex({x - 0.25f, y1, hw}, n, 1, 0), d = pin.Vertex({x - 0.25f, y1, -hw}, n, 0, 0);
        pin.Quad(a, b, c, d, 1);
    }
    // Centre of mass to the origin, then the top along -y (half a turn about x keeps +x).
    pin.Translate(0.0f, -6.0f, 0.0f);
    RwMatrix turn;
    RwMatrixSetIdentity(&turn);
    const RwV3d axis = {1.0f, 0.0f, 0.0f};
    RwMatrixRotate(&turn, &axis, 180.0f, rwCOMBINEREPLACE);
    pin.Transform(turn);
    return EmitClump(MkClump({pin}, materials, false, true), out, error);
}
MKDISC_BUILDER("pin", BuildPin, "caster=flag");

// An upward rectangle x0..x1, z0..z1 at height y in one prelit colour.
MkMesh Floor(float x0, float x1, float z0, float z1, float y, RwRGBA colour, int nz = 1)
{
    MkMesh m = MkPlane(x1 - x0, z1 - z0, 1, nz, 1.0f, 0);
    m.Translate((x0 + x1) / 2.0f, y, (z0 + z1) / 2.0f);
    m.Shade(colour, 0.8f, 0.2f);
    return m;
}

MkMesh Block(float x0, float x1, float y0, float y1, float z0, float z1, RwRGBA colour)
{
    MkMesh m = MkBox(x1 - x0, y1 - y0, z1 - z0, 0);
    m.Translate((x0 + x1) / 2.0f, (y0 + y1) / 2.0f, (z0 + z1) / 2.0f);
    m.Shade(colour, 0.55f, 0.45f);
    return m;
}

bool BuildLane(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const bool shadow = req.params.Get("kind", "world") == "shadow";
    const float half = 21.0f, gutter = 9.25f, end = 756.0f;
    MkMesh world;
    // Boards: alternate tones of maple, darker pine in the middle of the lane.
    const int boards = 20;
    for (int i = 0; i < boards; i++) {
        const float x0 = -half + 2.0f * half * static_cast<float>(i) / boards;
        const float x1 = -half + 2.0f * half * static_cast<float>(i + 1) / boards;
        const RwRGBA tone = (i % 2) ? RwRGBA{214, 170, 112, 255} : RwRGBA{226, 184, 126, 255};
        world.Append(Floor(x0, x1, 0.0f, 680.0f, 0.0f, tone, 8));
    }
    // Pin deck and approach.
    world.Append(Floor(-half, half, 680.0f, end, 0.0f, {236, 204, 150, 255}));
    world.Append(Floor(-half - gutter - 10.0f, half + gutter + 10.0f, -420.0f, -4.0f, 0.0f, {200, 160, 110, 255}, 4));
    // Gutters, sunk below the lane.
    world.Append(Floor(-half - gutter, -half, 0.0f, end, -3.5f, {70, 74, 84, 255}, 8));
    world.Append(Floor(half, half + gutter, 0.0f, end, -3.5f, {70, 74, 84, 255}, 8));
    if (!shadow) {
        // Foul line, the aiming arrows and the approach dots.
        world.Append(Floor(-half - gutter, half + gutter, -4.0f, 0.0f, 0.05f, {30, 30, 34, 255}));
        for (int i = 0; i < 7; i++) {
            const float x = -18.0f + 6.0f * static_cast<float>(i),
                        z = 170.0f + 10.0f * std::fabs(3.0f - static_cast<float>(i));
            MkMesh arrow;
            const RwV3d up = {0, 1, 0};
            const RwUInt32 a = arrow.Vertex({x - 1.0f, 0.05f, z}, up, 0, 0),
                           b = arrow.Vertex({x + 1.0f, 0.05f, z}, up, 1, 0);
            const RwUInt32 c = arrow.Vertex({x, 0.05f, z + 9.0f}, up, 0.5f, 1);
            arrow.Tri(a, c, b, 0);
            arrow.Tri(a, b, c, 0);
            arrow.Shade({60, 30, 20, 255}, 0.8f, 0.2f);
            world.Append(arrow);
        }
        for (int i = 0; i < 5; i++)
            world.Append(Floor(-13.0f + 6.5f * static_cast<float>(i) - 0.6f,
                               -13.0f + 6.5f * static_cast<float>(i) + 0.6f, -180.0f, -178.8f, 0.05f,
                               {90, 50, 30, 255}));
        // Capping beside the gutters, kickbacks at the deck, the pit and the masking panel.
        const RwRGBA capping = {44, 52, 80, 255}, kickback = {34, 40, 66, 255};
        world.Append(Block(-half - gutter - 10.0f, -half - gutter, -3.5f, 2.0f, 0.0f, 680.0f, capping));
        world.Append(Block(half + gutter, half + gutter + 10.0f, -3.5f, 2.0f, 0.0f, 680.0f, capping));
        world.Append(Block(-half - gutter - 4.0f, -half - gutter, -3.5f, 36.0f, 680.0f, 800.0f, kickback));
        world.Append(Block(half + gutter, half + gutter + 4.0f, -3.5f, 36.0f, 680.0f, 800.0f, kickback));
        world.Append(Floor(-half - gutter, half + gutter, end, 800.0f, -18.0f, {20, 20, 24, 255}));
        world.Append(
            Block(-half - gutter - 4.0f, half + gutter + 4.0f, -18.0f, 24.0f, 800.0f, 806.0f, {16, 16, 20, 255}));
        world.Append(
            Block(-half - gutter - 4.0f, half + gutter + 4.0f, 30.0f, 64.0f, 770.0f, 776.0f, {150, 30, 40, 255}));
        // Ground round the lane, and a sky dome over it: pale at the horizon, deep blue overhead.
        world.Append(Floor(-2400.0f, 2400.0f, -2400.0f, 2400.0f, -4.0f, {64, 92, 70, 255}, 8));
        MkMesh sky = MkSphere(2500.0f, 12, 24, 0);
        for (size_t i = 0; i < sky.pos.size(); i++) {
            const float up = std::max(0.0f, sky.pos[i].y / 2500.0f);
            const auto mix = [up](float horizon, float zenith) {
                return static_cast<RwUInt8>(horizon + (zenith - horizon) * std::sqrt(up));
            };
            sky.col[i] = {mix(176, 40), mix(196, 72), mix(222, 150), 255};
            sky.nrm[i] = {-sky.nrm[i].x, -sky.nrm[i].y, -sky.nrm[i].z};
        }
        sky.Translate(0.0f, 0.0f, 300.0f);
        world.Append(sky);
    }
    MkMaterial white;
    RpWorld* w = MkMeshToWorld(world, {white}, true, false);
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
MKDISC_BUILDER("lane", BuildLane, "kind=world|shadow");

}  // namespace
