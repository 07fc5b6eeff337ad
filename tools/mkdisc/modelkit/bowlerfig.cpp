// Bowler figures: skeleton, skinned models, poses and animations (see bowlerfig.h).
#include "bowlerfig.h"

#include "rpskin.h"
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// The eight characters
// ---------------------------------------------------------------------------------------------

// Parts that take a material of their own.
enum Part {
    P_SHIRT,
    P_SLEEVE,
    P_FOREARM,
    P_HAND,
    P_NECK,
    P_FACE,
    P_HAIR,
    P_HAIRTOP,
    P_EYE_L,
    P_EYE_R,
    P_TROUSERS,
    P_SHIN,
    P_SHOE,
    P_CROWN,
    P_CHEST,
    P_EXTRA1,  // the alien's water bottle
    P_EXTRA2,  // the alien's zapper
    P_COUNT,
};

struct Body {
    float hip;       // hip height
    float torso;     // hips to the base of the neck
    float shoulder;  // half the shoulder span
    float hipHalf;   // half the distance between the hip joints
    float upperArm, forearm;
    float head;            // half the head's width
    float chestW, chestD;  // half width and depth of the chest
    float belly;           // extra depth of the belly
    float limb, leg;       // arm and thigh thickness
    float foot;            // ankle height
    int skirt;             // 1: a skirt over the thighs
    int crown;             // 0 none, 1 bun, 2 antennae, 3 kerchief knot, 4 robot antenna, 5 bow
    int extras;            // 1: water bottle and zapper
    const char* tex[P_COUNT];
    RwRGBA colour[P_COUNT];  // used where no texture is named
};

const RwRGBA kWhite = {255, 255, 255, 255};

// Textures are the character's own list (aBowlerFiles); a NULL name uses the colour.
const Body kBodies[MK_BOWLER_CHARACTERS] = {
    // 0 MARYANNE: shirt and jeans, brown hair in a bun, red shoes.
    {37.5f,
     21.0f,
     7.0f,
     3.6f,
     11.5f,
     10.0f,
     4.3f,
     6.2f,
     4.2f,
     0.0f,
     2.6f,
     3.6f,
     2.5f,
     0,
     1,
     0,
     {"RBSHIRT", "RBSHIRT", "HANDS", "HANDS", "SKNCHEST", "WFACE", "BRNHAIR", "BRNHLINE", "BRNEYES", "BRNEYES",
      "BLUJEANS", "BLUJEANS", "REDSHOES", "HAIREDGE", nullptr, nullptr, nullptr},
     {}},
    // 1 BOB: red shirt, khaki trousers, black hair; broad.
    {36.6f,
     22.5f,
     8.6f,
     4.0f,
     12.0f,
     10.5f,
     4.6f,
     7.8f,
     5.4f,
     0.8f,
     3.2f,
     4.2f,
     2.5f,
     0,
     0,
     0,
     {"REDSHIRT", "REDSHIRT", "HANDSNG", "HANDSNG", "HANDSNG", "FACE", "BLKHAIR", "BLKHAIR", "BRNEYES", "BRNEYES",
      "KHAKPANT", "KHAKPANT", "BRNSHOES", nullptr, nullptr, nullptr, nullptr},
     {}},
    // 2 BONES: a thin skeleton.
    {37.2f,
     21.0f,
     7.2f,
     3.4f,
     12.0f,
     10.5f,
     4.2f,
     5.2f,
     3.4f,
     0.0f,
     1.3f,
     1.6f,
     2.2f,
     0,
     0,
     0,
     {"SKELETON", "SKELETON", "SKELETON", "SKELETON", "SKELETON", "SKELETON", "SKELETON", "SKELETON", "SKELETON",
      "SKELETON", "SKELETON", "SKELETON", "SKELETON", nullptr, nullptr, nullptr, nullptr},
     {}},
    // 3 ZIZI: cow-print shirt over a belly, black jeans, grey hair.
    {37.2f,
     21.5f,
     8.0f,
     4.2f,
     11.5f,
     10.0f,
     4.5f,
     8.0f,
     6.0f,
     2.5f,
     3.1f,
     4.2f,
     2.5f,
     0,
     0,
     0,
     {"COWSHIRT", "COWSHIRT", "OHANDSNG", "OHANDSNG", "OHANDSNG", "OBFACE", "GRAYHAIR", "GRAYHAIR", "BRNEYES",
      "BRNEYES", "BLAKJEAN", "BLAKJEAN", "BRNSHOES", nullptr, nullptr, nullptr, nullptr},
     {}},
    // 4 DURUZ: school blouse, pleated skirt, stockings, a bow of stones in blond hair.
    {37.2f,
     20.0f,
     6.5f,
     3.6f,
     11.0f,
     9.5f,
     4.2f,
     5.8f,
     3.8f,
     0.0f,
     2.4f,
     3.3f,
     2.5f,
     1,
     5,
     0,
     {"SCSHIRT", "SCSHIRT", "SCSKIN", "SCHANDS", "SCSKIN", "SCSKIN", "SCHAIR", "SCHAIR", "GRNEYES", "GRNEYES",
      "SCPANTS", "SCLPANTS", "BRNSHOES", "ROCKS", nullptr, nullptr, nullptr},
     {}},
    // 5 SUNGMI: kerchief, shirt, skirt, knee socks, red shoes.
    {35.5f,
     19.5f,
     6.3f,
     3.5f,
     10.5f,
     9.5f,
     4.1f,
     5.7f,
     3.8f,
     0.0f,
     2.3f,
     3.2f,
     2.4f,
     1,
     3,
     0,
     {"SGSHIRT", "SGSHIRT", "GRLHANDS", "GRLHANDS", "GRLHANDS", "SGFACE", "HAIREDGE", "SGKERCH", "BRNEYES", "BRNEYES",
      "SGSKIRT", "SGSOCK", "REDSHOES", "SGKERCH", nullptr, nullptr, nullptr},
     {}},
    // 6 ALIEN: green, short, a big head with big eyes and antennae, water bottle and zapper.
    {32.0f,
     17.0f,
     6.0f,
     3.2f,
     10.5f,
     9.5f,
     6.0f,
     5.5f,
     4.6f,
     1.0f,
     2.0f,
     2.8f,
     2.2f,
     0,
     2,
     1,
     {"SKIN", "SKIN", "SKIN", "SKIN", "SKIN", "SKIN", "SKIN", "SKIN", "EYE", "EYE2", "SKIN", "SKIN", "SKIN", "BEEBEES",
      nullptr, "WATERB", "ZAPPER"},
     {}},
    // 7 ROBOT: short and boxy, shiny metal, a chest panel, an antenna.
    {30.0f,
     20.0f,
     9.0f,
     4.5f,
     10.0f,
     9.0f,
     4.8f,
     9.0f,
     7.0f,
     0.0f,
     3.5f,
     4.6f,
     3.0f,
     0,
     4,
     0,
     {"SHINMETL", "SHINMETL", "SHINMETL", "SHINMETL", "SHINMETL", "HFE", "SHINMETL", "SHINMETL", "SHINYENV", "SHINYENV",
      "SHINMETL", "SHINMETL", "SHINMETL", "SHINYENV", "CHEST", nullptr, nullptr},
     {}},
};

const Body& BodyOf(int character)
{
    return kBodies[character >= 0 && character < MK_BOWLER_CHARACTERS ? character : 0];
}

float ThighLength(const Body& b) { return (b.hip - 1.0f - b.foot) * 0.5f; }

// ---------------------------------------------------------------------------------------------
// Matrices (row vectors: p' = p * M; a then b is a * b)
// ---------------------------------------------------------------------------------------------
RwMatrix Identity()
{
    RwMatrix m;
    _rpMatrixIdentity(&m);
    return m;
}

RwMatrix Rot(RwReal x, RwReal y, RwReal z, RwReal degrees)
{
    RwMatrix m = Identity();
    if (degrees != 0) {
        RwV3d axis = {x, y, z};
        RwMatrixRotate(&m, &axis, degrees, rwCOMBINEREPLACE);
    }
    return m;
}

RwMatrix Mul(const RwMatrix& a, const RwMatrix& b)
{
    RwMatrix out;
    _rpMatrixMul(&out, a, b);
    return out;
}

RwMatrix Inverse(const RwMatrix& m)
{
    RwMatrix out;
    RwMatrixInvert(&out, &m);
    return out;
}

RwMatrix WithPos(RwMatrix m, RwV3d p)
{
    m.pos = p;
    return m;
}

// The head's rest axes: local x = model up, local y = model back, local z = the figure's right.
RwMatrix HeadRest()
{
    RwMatrix m = Identity();
    m.right = RwV3d{0, 1, 0};
    m.up = RwV3d{0, 0, -1};
    m.at = RwV3d{-1, 0, 0};
    return m;
}

// A model-space offset from the head's joint in the head's local axes.
RwV3d HeadLocal(RwV3d v) { return RwV3d{v.y, -v.z, -v.x}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Skeleton
// ---------------------------------------------------------------------------------------------
RwReal MkBowlerHipHeight(int character) { return BodyOf(character).hip; }

std::vector<MkBowlerBone> MkBowlerSkeleton(int character)
{
    const Body& b = BodyOf(character);
    std::vector<MkBowlerBone> s(MKB_COUNT);
    auto set = [&](int bone, int parent, RwV3d offset, const RwMatrix& rot = Identity()) {
        s[bone].parent = parent;
        s[bone].rest = WithPos(rot, offset);
    };
    const float t = b.torso, h = b.head;
    set(MKB_PELVIS, -1, {0, 0, 0});
    set(MKB_SPINE1, 0, {0, 0.25f * t, 0});
    set(MKB_SPINE2, 1, {0, 0.30f * t, 0});
    set(MKB_CHEST, 2, {0, 0.30f * t, 0});
    set(MKB_NECK, 3, {0, 0.15f * t, 0});
    set(MKB_NECK2, 4, {0, 2.2f, 0});
    set(MKB_HEAD, 5, {0, 1.5f, 0}, HeadRest());
    set(MKB_CROWN, MKB_HEAD, HeadLocal({0, 2.25f * h, -0.2f * h}));
    set(MKB_EYE_L, MKB_HEAD, HeadLocal({0.4f * h, 1.25f * h, h + 0.35f}));
    set(MKB_EYE_R, MKB_HEAD, HeadLocal({-0.4f * h, 1.25f * h, h + 0.35f}));
    set(MKB_NOSE, MKB_HEAD, HeadLocal({0, 0.95f * h, h + 0.45f}));
    set(MKB_BACK, MKB_CHEST, {0, -0.12f * t, -b.chestD * 0.5f - 1.6f});
    for (int k = MKB_BACK + 1; k < MKB_CLAVICLE_L; k++)
        set(k, k - 1, {0, -0.5f, 0});
    for (int side = 0; side < 2; side++) {
        const float sx = side == 0 ? 1.0f : -1.0f;  // left is +x
        const int base = side == 0 ? MKB_CLAVICLE_L : MKB_CLAVICLE_R;
        set(base, MKB_CHEST, {1.2f * sx, 0.12f * t, 0});
        set(base + 1, base, {(b.shoulder - 1.2f) * sx, 0, 0});
        set(base + 2, base + 1, {0, -b.upperArm, 0});
        set(base + 3, base + 2, {0, -b.forearm, 0});
        set(base + 4, base + 3, {0, -5.4f, 0.8f});  // the held ball's centre
        for (int f = 0; f < 5; f++) {
            const int first = base + 5 + 3 * f;
            const RwV3d root = f == 0 ? RwV3d{0.9f * sx, 2.2f, 1.2f} : RwV3d{(0.75f - 0.5f * (f - 1)) * sx, 1.6f, 1.6f};
            set(first, base + 4, root);
            set(first + 1, first, {0, -0.9f, 0.5f});
            set(first + 2, first + 1, {0, -0.8f, 0.3f});
        }
    }
    const float thigh = ThighLength(b);
    for (int side = 0; side < 2; side++) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        const int base = side == 0 ? MKB_THIGH_L : MKB_THIGH_R;
        set(base, MKB_PELVIS, {b.hipHalf * sx, -1.0f, 0});
        set(base + 1, base, {0, -thigh, 0});
        set(base + 2, base + 1, {0, -thigh, 0});
        set(base + 3, base + 2, {0, -b.foot, 5.5f});
    }
    return s;
}

namespace {

std::vector<RwMatrix> RestWorld(const std::vector<MkBowlerBone>& s)
{
    std::vector<RwMatrix> w(s.size());
    for (size_t k = 0; k < s.size(); k++)
        w[k] = s[k].parent < 0 ? s[k].rest : Mul(s[k].rest, w[s[k].parent]);
    return w;
}

// Node flags of the depth-first bone list: push when a later sibling follows, pop at a leaf.
std::vector<RwUInt32> NodeFlags(const std::vector<MkBowlerBone>& s)
{
    const int n = static_cast<int>(s.size());
    std::vector<RwUInt32> flags(n, 0);
    for (int b = 0; b < n; b++) {
        bool child = false, later = false;
        for (int k = b + 1; k < n; k++) {
            if (s[k].parent == b)
                child = true;
            if (b != 0 && s[k].parent == s[b].parent)
                later = true;
        }
        if (later)
            flags[b] |= rpHANIMPUSHPARENTMATRIX;
        if (!child)
            flags[b] |= rpHANIMPOPPARENTMATRIX;
    }
    return flags;
}

// ---------------------------------------------------------------------------------------------
// Geometry: parts in the bone's rest space, rigidly skinned
// ---------------------------------------------------------------------------------------------
struct Builder {
    const std::vector<RwMatrix>& rest;
    MkMesh mesh;
    std::vector<RwUInt32> bone;  // per vertex

    // A mesh given in model space around the bone's rest position (offset from it).
    void Add(int b, MkMesh part, RwV3d at)
    {
        part.Translate(rest[b].pos.x + at.x, rest[b].pos.y + at.y, rest[b].pos.z + at.z);
        mesh.Append(part);
        bone.resize(mesh.pos.size(), static_cast<RwUInt32>(b));
    }
    // A box whose six faces take materials (+z, -z, +x, -x, +y, -y).
    void Box(int b, RwV3d size, RwV3d at, const RwInt16 mats[6])
    {
        MkMesh box = MkBox(size.x, size.y, size.z, mats[0]);
        for (size_t k = 0; k < box.tris.size(); k++)
            box.tris[k].mat = mats[k / 2];
        Add(b, box, at);
    }
    void Box(int b, RwV3d size, RwV3d at, RwInt16 mat)
    {
        const RwInt16 all[6] = {mat, mat, mat, mat, mat, mat};
        Box(b, size, at, all);
    }
};

std::vector<MkMaterial> Materials(const Body& b, bool caster)
{
    std::vector<MkMaterial> mats(caster ? 1 : P_COUNT);
    if (caster) {
        mats[0].colour = RwRGBA{128, 128, 128, 255};
        return mats;
    }
    for (int p = 0; p < P_COUNT; p++) {
        if (b.tex[p]) {
            mats[p].texture = b.tex[p];
            mats[p].colour = kWhite;
            // The skeleton's one texture darkened for its eye sockets.
            if ((p == P_EYE_L || p == P_EYE_R) && std::strcmp(b.tex[p], b.tex[P_FACE]) == 0)
                mats[p].colour = RwRGBA{40, 36, 30, 255};
        } else {
            mats[p].colour = b.colour[p].alpha ? b.colour[p] : RwRGBA{200, 200, 200, 255};
        }
    }
    return mats;
}

void BuildBody(const Body& b, Builder& g, bool caster)
{
    auto M = [&](Part p) -> RwInt16 { return caster ? 0 : static_cast<RwInt16>(p); };
    const float t = b.torso, h = b.head, thigh = ThighLength(b);
    const RwInt16 lower = M(P_TROUSERS), shirt = M(P_SHIRT);

    // Hips and torso.
    g.Box(MKB_PELVIS, {2 * (b.hipHalf + 1.3f), 5.0f, b.chestD + b.belly * 0.5f}, {0, -1.0f, 0.2f * b.belly}, lower);
    if (b.skirt && !caster)
        g.Box(MKB_PELVIS, {2 * (b.hipHalf + 2.3f), 8.0f, b.chestD + 2.6f}, {0, -5.5f, 0}, lower);
    g.Box(MKB_SPINE1, {1.7f * b.chestW, 0.45f * t, b.chestD + b.belly}, {0, 0.02f * t, 0.5f * b.belly}, shirt);
    if (!caster && b.tex[P_CHEST]) {
        const RwInt16 front[6] = {M(P_CHEST), shirt, shirt, shirt, shirt, shirt};
        g.Box(MKB_SPINE2, {1.9f * b.chestW, 0.31f * t, b.chestD + 0.5f * b.belly}, {0, 0.15f * t, 0.25f * b.belly},
              front);
    } else {
        g.Box(MKB_SPINE2, {1.9f * b.chestW, 0.31f * t, b.chestD + 0.5f * b.belly}, {0, 0.15f * t, 0.25f * b.belly},
              shirt);
    }
    g.Box(MKB_CHEST, {2.0f * b.shoulder, 0.17f * t, b.chestD}, {0, 0.07f * t, 0}, shirt);

    // Neck and head.
    g.Add(MKB_NECK, MkCylinder(1.1f + 0.1f * h, 2.4f, 8, true, M(P_NECK)), {0, 0, 0});
    g.Add(MKB_NECK2, MkCylinder(1.0f + 0.1f * h, 1.7f, 8, true, M(P_NECK)), {0, 0, 0});
    {
        const RwInt16 head[6] = {M(P_FACE), M(P_HAIR), M(P_HAIR), M(P_HAIR), M(P_HAIRTOP), M(P_NECK)};
        g.Box(MKB_HEAD, {2 * h, 2.2f * h, 2 * h}, {0, 1.1f * h, 0.2f}, head);
    }
    if (!caster) {
        g.Box(MKB_EYE_L, {0.55f * h, 0.36f * h, 0.25f}, {0, 0, 0}, M(P_EYE_L));
        g.Box(MKB_EYE_R, {0.55f * h, 0.36f * h, 0.25f}, {0, 0, 0}, M(P_EYE_R));
        g.Box(MKB_NOSE, {0.3f * h, 0.4f * h, 0.5f}, {0, 0, 0}, M(P_NECK));
        switch (b.crown) {
        case 1:  // bun at the back of the head
            g.Add(MKB_CROWN, MkSphere(0.45f * h, 6, 10, M(P_CROWN)), {0, -0.3f * h, -0.9f * h});
            break;
        case 2:  // two antennae with balls
            for (float sx : {-1.0f, 1.0f}) {
                MkMesh stalk = MkCylinder(0.18f, 0.9f * h, 6, true, M(P_HAIR));
                RwMatrix tilt = Rot(0, 0, 1, -18.0f * sx);
                stalk.Transform(tilt);
                g.Add(MKB_CROWN, stalk, {0.3f * h * sx, -0.4f * h, 0});
                g.Add(MKB_CROWN, MkSphere(0.22f * h, 6, 8, M(P_CROWN)), {0.55f * h * sx, 0.45f * h, 0});
            }
            break;
        case 3:  // kerchief knot at the back
            g.Box(MKB_CROWN, {0.7f * h, 0.5f * h, 0.6f * h}, {0, -0.7f * h, -0.95f * h}, M(P_CROWN));
            break;
        case 4:  // antenna
            g.Add(MKB_CROWN, MkCylinder(0.2f, 0.8f * h, 6, true, M(P_HAIR)), {0, -0.3f * h, 0});
            g.Add(MKB_CROWN, MkSphere(0.3f * h, 6, 8, M(P_CROWN)), {0, 0.55f * h, 0});
            break;
        case 5:  // bow on top
            g.Box(MKB_CROWN, {1.2f * h, 0.35f * h, 0.4f * h}, {0, -0.1f * h, 0.3f * h}, M(P_CROWN));
            break;
        default:
            break;
        }
        if (b.extras) {
            g.Add(MKB_BACK, MkCylinder(1.6f, 6.0f, 10, true, M(P_EXTRA1)), {0, -3.0f, 0});
            g.Box(MKB_PELVIS, {1.2f, 2.2f, 5.0f}, {b.hipHalf + 2.2f, -1.5f, 0.8f}, M(P_EXTRA2));
        }
    }

    // Arms: sleeve, forearm, and the hand above the ball it holds.
    for (int side = 0; side < 2; side++) {
        const int base = side == 0 ? MKB_CLAVICLE_L : MKB_CLAVICLE_R;
        g.Box(base + 1, {b.limb, b.upperArm + 1.0f, b.limb}, {0, -0.5f * b.upperArm, 0}, M(P_SLEEVE));
        g.Box(base + 2, {0.85f * b.limb, b.forearm + 0.5f, 0.85f * b.limb}, {0, -0.5f * b.forearm, 0}, M(P_FOREARM));
        g.Box(base + 4, {0.9f * b.limb + 0.6f, 3.4f, 1.2f}, {0, 3.7f, -0.6f}, M(P_HAND));
        if (!caster) {
            const float sx = side == 0 ? 1.0f : -1.0f;
            g.Box(base + 5, {0.6f, 1.8f, 0.6f}, {0, -0.6f, 0}, M(P_HAND));  // thumb
            g.Box(base + 5 + 6, {1.6f * b.limb / 2.6f + 0.4f, 0.7f, 1.4f}, {-0.2f * sx, 0.1f, 0.3f},
                  M(P_HAND));  // fingers
        }
    }

    // Legs: thighs, shins, shoes.
    for (int side = 0; side < 2; side++) {
        const int base = side == 0 ? MKB_THIGH_L : MKB_THIGH_R;
        g.Box(base, {b.leg, thigh + 0.8f, b.leg}, {0, -0.5f * thigh, 0}, lower);
        g.Box(base + 1, {0.85f * b.leg, thigh + 0.6f, 0.85f * b.leg}, {0, -0.5f * thigh, 0}, M(P_SHIN));
        g.Box(base + 2, {2.8f, b.foot, 7.2f}, {0, -0.5f * b.foot, 2.4f}, M(P_SHOE));
    }
}

}  // namespace

RpClump* MkBowlerFigure(int character, bool caster)
{
    MkEngineReady();
    const Body& body = BodyOf(character);
    const std::vector<MkBowlerBone> skeleton = MkBowlerSkeleton(character);
    const std::vector<RwMatrix> rest = RestWorld(skeleton);
    const int n = static_cast<int>(skeleton.size());

    RpClump* clump = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    std::vector<RwFrame*> frames(n);
    for (int k = 0; k < n; k++) {
        frames[k] = RwFrameCreate();
        *RwFrameGetMatrix(frames[k]) = skeleton[k].rest;
        RwMatrixUpdate(RwFrameGetMatrix(frames[k]));
        RwFrameAddChild(skeleton[k].parent < 0 ? root : frames[skeleton[k].parent], frames[k]);
        RpHAnimFrameSetID(frames[k], k);
    }
    std::vector<RwUInt32> flags = NodeFlags(skeleton);
    std::vector<RwInt32> ids(n);
    for (int k = 0; k < n; k++)
        ids[k] = k;
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(n, flags.data(), ids.data(), static_cast<RpHAnimHierarchyFlag>(0), 0);
    RpHAnimFrameSetHierarchy(frames[0], h);
    RpHAnimHierarchyAttach(h);

    Builder g{rest, {}, {}};
    BuildBody(body, g, caster);
    RpGeometry* geometry = MkMeshToGeometry(g.mesh, Materials(body, caster), false, true);
    if (!geometry) {
        RpClumpDestroy(clump);
        return nullptr;
    }
    std::vector<RwMatrixWeights> weights(g.mesh.pos.size(), RwMatrixWeights{1, 0, 0, 0});
    std::vector<RwMatrix> inverse(n);
    for (int k = 0; k < n; k++)
        inverse[k] = Inverse(rest[k]);
    RpSkinGeometrySetSkin(geometry, RpSkinCreate(static_cast<RwUInt32>(g.mesh.pos.size()), static_cast<RwUInt32>(n),
                                                 weights.data(), g.bone.data(), inverse.data()));
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetFrame(atomic, root);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpClumpAddAtomic(clump, atomic);
    RpSkinAtomicSetHAnimHierarchy(atomic, h);
    RpHAnimHierarchyUpdateMatrices(h);
    return clump;
}

// ---------------------------------------------------------------------------------------------
// Poses
// ---------------------------------------------------------------------------------------------
MkBowlerPose MkBowlerMirror(const MkBowlerPose& p)
{
    MkBowlerPose m = p;
    m.hips.x = -p.hips.x;
    m.turn = -p.turn;
    m.twist = -p.twist;
    m.side = -p.side;
    m.headTurn = -p.headTurn;
    m.headTilt = -p.headTilt;
    m.arm[0] = p.arm[1];
    m.arm[1] = p.arm[0];
    m.leg[0] = p.leg[1];
    m.leg[1] = p.leg[0];
    return m;
}

namespace {

// The heading of a frame: its at row turned into the horizontal plane.
RwReal Heading(const RwMatrix& frame) { return std::atan2(frame.at.x, frame.at.z) * 180.0f / rwPI; }

RwMatrix Orthonormal(const RwMatrix& frame)
{
    RwMatrix out;
    RwMatrixOrthoNormalize(&out, &frame);
    return out;
}

// Local transforms of every bone for a pose (bone 0 against the frame).
std::vector<RwMatrix> PoseLocals(const std::vector<MkBowlerBone>& s, const MkBowlerPose& p, const RwMatrix& frame)
{
    std::vector<RwMatrix> local(s.size());
    for (size_t k = 0; k < s.size(); k++)
        local[k] = s[k].rest;
    auto turnBone = [&](int bone, const RwMatrix& g) {
        local[bone] = WithPos(Mul(WithPos(s[bone].rest, {0, 0, 0}), g), s[bone].rest.pos);
    };
    // The pelvis: its world placement (upright on the frame's heading), then against the frame.
    RwMatrix pelvis = Mul(Mul(Rot(1, 0, 0, p.lean), Rot(0, 1, 0, p.turn)), Rot(0, 1, 0, Heading(frame)));
    pelvis.pos = RwV3d{frame.pos.x + p.hips.x, frame.pos.y + p.hips.y, frame.pos.z + p.hips.z};
    local[MKB_PELVIS] = Mul(pelvis, Inverse(frame));
    for (int k = MKB_SPINE1; k <= MKB_CHEST; k++)
        turnBone(k, Mul(Mul(Rot(1, 0, 0, p.bend / 3), Rot(0, 1, 0, p.twist / 3)), Rot(0, 0, 1, -p.side / 3)));
    turnBone(MKB_NECK, Rot(1, 0, 0, p.nod * 0.25f));
    turnBone(MKB_NECK2, Rot(1, 0, 0, p.nod * 0.25f));
    turnBone(MKB_HEAD, Mul(Mul(Rot(1, 0, 0, p.nod * 0.5f), Rot(0, 1, 0, p.headTurn)), Rot(0, 0, 1, -p.headTilt)));
    for (int side = 0; side < 2; side++) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        const int arm = side == 0 ? MKB_CLAVICLE_L : MKB_CLAVICLE_R;
        const MkBowlerPose::Arm& a = p.arm[side];
        turnBone(arm + 1, Mul(Rot(1, 0, 0, -a.swing), Rot(0, 0, 1, a.out * sx)));
        turnBone(arm + 2, Rot(1, 0, 0, -a.elbow));
        turnBone(arm + 3, Rot(1, 0, 0, -a.wrist));
        for (int f = 0; f < 5; f++)
            for (int j = 0; j < 3; j++)
                turnBone(arm + 5 + 3 * f + j, Rot(1, 0, 0, -p.curl * (j == 0 ? 0.5f : 1.0f)));
        const int leg = side == 0 ? MKB_THIGH_L : MKB_THIGH_R;
        const MkBowlerPose::Leg& l = p.leg[side];
        turnBone(leg, Mul(Rot(1, 0, 0, -l.swing), Rot(0, 0, 1, l.out * sx)));
        turnBone(leg + 1, Rot(1, 0, 0, l.knee));
        turnBone(leg + 2, Rot(1, 0, 0, -l.ankle));
    }
    return local;
}

std::vector<RwMatrix> Chain(const std::vector<MkBowlerBone>& s, const std::vector<RwMatrix>& local,
                            const RwMatrix& frame)
{
    std::vector<RwMatrix> world(s.size());
    for (size_t k = 0; k < s.size(); k++)
        world[k] = Mul(local[k], s[k].parent < 0 ? frame : world[s[k].parent]);
    return world;
}

}  // namespace

std::vector<RwMatrix> MkBowlerPoseMatrices(int character, const MkBowlerPose& pose, const RwMatrix& frame)
{
    const std::vector<MkBowlerBone> s = MkBowlerSkeleton(character);
    const RwMatrix f = Orthonormal(frame);
    return Chain(s, PoseLocals(s, pose, f), f);
}

RwReal MkBowlerSoleHeight(int character, const std::vector<RwMatrix>& bones)
{
    const Body& b = BodyOf(character);
    RwReal low = 1e9f;
    for (int foot : {MKB_FOOT_L, MKB_FOOT_R}) {
        if (foot >= static_cast<int>(bones.size()))
            continue;
        for (float x : {-1.4f, 1.4f})
            for (float z : {-1.2f, 6.0f})
                low = std::min(low, _rpXformPoint(RwV3d{x, -b.foot, z}, bones[foot]).y);
    }
    return low;
}

namespace {

RwReal Mix(RwReal a, RwReal b, RwReal t) { return a + (b - a) * t; }

MkBowlerPose MixPose(const MkBowlerPose& a, const MkBowlerPose& b, RwReal t)
{
    MkBowlerPose p;
    p.hips = RwV3d{Mix(a.hips.x, b.hips.x, t), Mix(a.hips.y, b.hips.y, t), Mix(a.hips.z, b.hips.z, t)};
    p.turn = Mix(a.turn, b.turn, t);
    p.lean = Mix(a.lean, b.lean, t);
    p.bend = Mix(a.bend, b.bend, t);
    p.twist = Mix(a.twist, b.twist, t);
    p.side = Mix(a.side, b.side, t);
    p.nod = Mix(a.nod, b.nod, t);
    p.headTurn = Mix(a.headTurn, b.headTurn, t);
    p.headTilt = Mix(a.headTilt, b.headTilt, t);
    for (int k = 0; k < 2; k++) {
        p.arm[k] = {Mix(a.arm[k].swing, b.arm[k].swing, t), Mix(a.arm[k].out, b.arm[k].out, t),
                    Mix(a.arm[k].elbow, b.arm[k].elbow, t), Mix(a.arm[k].wrist, b.arm[k].wrist, t)};
        p.leg[k] = {Mix(a.leg[k].swing, b.leg[k].swing, t), Mix(a.leg[k].out, b.leg[k].out, t),
                    Mix(a.leg[k].knee, b.leg[k].knee, t), Mix(a.leg[k].ankle, b.leg[k].ankle, t)};
    }
    p.curl = Mix(a.curl, b.curl, t);
    return p;
}

// The keys with poses mixed in between so that no two are more than kKeyStep apart (each one is
// planted on its own, so the feet stay on the floor between the authored keys too).
const RwReal kKeyStep = 0.1f;

std::vector<MkBowlerKey> Dense(const std::vector<MkBowlerKey>& keys)
{
    std::vector<MkBowlerKey> out;
    for (size_t k = 0; k < keys.size(); k++) {
        if (k > 0) {
            const MkBowlerKey& a = keys[k - 1];
            const MkBowlerKey& b = keys[k];
            const int parts = static_cast<int>(std::ceil((b.time - a.time) / kKeyStep - 1e-4f));
            for (int i = 1; i < parts; i++) {
                const RwReal t = static_cast<RwReal>(i) / static_cast<RwReal>(parts);
                out.push_back({Mix(a.time, b.time, t), MixPose(a.pose, b.pose, t)});
            }
        }
        out.push_back(keys[k]);
    }
    return out;
}

}  // namespace

RtAnimAnimation* MkBowlerAnimation(int character, const std::vector<MkBowlerKey>& authored, RwReal duration,
                                   const RwMatrix& frame, bool plant)
{
    MkEngineReady();
    if (authored.empty() || !(duration > 0))
        return nullptr;
    const std::vector<MkBowlerKey> keys = Dense(authored);
    const std::vector<MkBowlerBone> s = MkBowlerSkeleton(character);
    const RwMatrix f = Orthonormal(frame);
    const int n = static_cast<int>(s.size());
    // Every bone keyed at every key time: one track of (time, rotation, translation) per bone.
    std::vector<std::vector<MkQuatKey>> tracks(n);
    for (const MkBowlerKey& key : keys) {
        MkBowlerPose pose = key.pose;
        if (plant) {
            const RwReal sole = MkBowlerSoleHeight(character, Chain(s, PoseLocals(s, pose, f), f));
            pose.hips.y -= sole;
        }
        const std::vector<RwMatrix> local = PoseLocals(s, pose, f);
        for (int k = 0; k < n; k++) {
            MkQuatKey q;
            q.time = key.time;
            RwMatrix rot = WithPos(local[k], {0, 0, 0});
            RtQuatConvertFromMatrix(&q.q, &rot);
            q.t = local[k].pos;
            tracks[k].push_back(q);
        }
    }
    return MkQuatAnimation(tracks, duration);
}

// ---------------------------------------------------------------------------------------------
// Motions
// ---------------------------------------------------------------------------------------------
namespace {

// Standing with the ball in the right hand in front of the belly, the left hand beside it.
MkBowlerPose Holding(RwReal hipsX)
{
    MkBowlerPose p;
    p.hips.x = hipsX;
    p.bend = 4;
    p.arm[1] = {28, 6, 78, 10};
    p.arm[0] = {30, 4, 70, 0};
    p.leg[0].out = 3;
    p.leg[1].out = 3;
    return p;
}

struct Step {
    RwReal time;
    RwReal travel;  // fraction of the travel done
    RwReal bend;
    RwReal armSwing, armElbow;  // the ball arm (right)
    RwReal otherSwing, otherOut;
    RwReal legL, kneeL, legR, kneeR;
};

std::vector<MkBowlerKey> Approach(const std::vector<Step>& steps, RwReal hipsX, RwReal travel)
{
    std::vector<MkBowlerKey> keys;
    for (const Step& s : steps) {
        MkBowlerPose p = Holding(hipsX);
        if (s.time > 0.0f) {
            p.bend = s.bend;
            p.arm[1] = {s.armSwing, 5, s.armElbow, 5};
            p.arm[0] = {s.otherSwing, s.otherOut, 15, 0};
            p.leg[0] = {s.legL, 0, s.kneeL, 0};
            p.leg[1] = {s.legR, 0, s.kneeR, 0};
            p.nod = -s.bend * 0.5f;  // eyes on the lane
        }
        p.hips.z = s.travel * travel;
        keys.push_back({s.time, p});
    }
    return keys;
}

}  // namespace

RwReal MkBowlerReleaseTime(const std::string& kind) { return kind == "stroker" || kind == "strokerl" ? 2.62f : 3.18f; }

std::vector<MkBowlerKey> MkBowlerMotion(const std::string& kind, RwReal hipsX, RwReal travel, RwReal* duration)
{
    std::vector<MkBowlerKey> keys;
    RwReal length = 0;
    if (kind == "appr" || kind == "apprl") {
        // Four steps: push-away, down and back, the top of the backswing, the slide; the ball
        // leaves the hand at 3.18 at the bottom of the swing in front of the sliding foot.
        length = 4.0f;
        keys = Approach(
            {
                {0.00f, 0.00f, 4, 28, 78, 30, 4, 0, 0, 0, 0},
                {0.50f, 0.00f, 6, 32, 70, 32, 4, 0, 4, 0, 4},
                {0.95f, 0.12f, 10, 45, 20, 40, 10, -12, 12, 22, 8},
                {1.45f, 0.35f, 15, 0, 5, 12, 28, 25, 10, -18, 16},
                {1.95f, 0.60f, 24, -50, 5, 20, 38, -20, 22, 26, 10},
                {2.45f, 0.80f, 30, -68, 5, 28, 42, 32, 30, -26, 16},
                {2.90f, 0.95f, 46, 18, 5, 35, 48, 66, 92, -55, 16},
                {3.18f, 1.00f, 52, 66, 5, 38, 50, 78, 110, -68, 12},
                {3.55f, 1.04f, 44, 130, 20, 35, 45, 74, 104, -62, 16},
                {4.00f, 1.05f, 34, 140, 30, 30, 40, 48, 62, -40, 18},
            },
            hipsX, travel);
    } else if (kind == "stroker" || kind == "strokerl") {
        // A quicker, lower approach: the ball leaves the hand at 2.62 from a deep crouch.
        length = 4.0f;
        keys = Approach(
            {
                {0.00f, 0.00f, 4, 28, 78, 30, 4, 0, 0, 0, 0},
                {0.40f, 0.05f, 10, 40, 30, 36, 8, -10, 14, 20, 10},
                {0.90f, 0.30f, 18, -5, 5, 15, 30, 28, 14, -20, 20},
                {1.40f, 0.58f, 30, -62, 5, 22, 40, -22, 30, 30, 16},
                {1.90f, 0.82f, 40, -78, 8, 30, 48, 38, 42, -30, 22},
                {2.35f, 0.96f, 55, 22, 5, 38, 55, 72, 100, -60, 18},
                {2.62f, 1.00f, 60, 74, 5, 40, 58, 82, 116, -72, 14},
                {3.00f, 1.03f, 52, 130, 25, 38, 52, 78, 108, -66, 18},
                {4.00f, 1.05f, 42, 140, 35, 32, 45, 52, 66, -45, 24},
            },
            hipsX, travel);
    } else if (kind == "idle2") {
        // Waiting: breathing, a small shift of weight.
        length = 2.0f;
        MkBowlerPose a = Holding(hipsX), b = a;
        b.bend = 6;
        b.nod = 4;
        b.hips.x = hipsX + 0.4f;
        b.side = 2;
        keys = {{0, a}, {1.0f, b}, {2.0f, a}};
    } else if (kind == "idle") {
        // Looking round: left, then right.
        length = 2.4f;
        MkBowlerPose a = Holding(hipsX), l = a, r = a;
        l.headTurn = 35;
        l.twist = 8;
        r.headTurn = -30;
        r.twist = -6;
        keys = {{0, a}, {0.6f, l}, {1.0f, l}, {1.7f, r}, {2.0f, r}, {2.4f, a}};
    } else if (kind == "balltoss") {
        // Tossing the ball a little in the right hand, twice.
        length = 2.4f;
        MkBowlerPose a = Holding(hipsX), up = a, down = a;
        up.arm[1] = {40, 6, 115, -10};
        up.nod = -8;
        down.arm[1] = {24, 6, 62, 15};
        down.leg[0].knee = down.leg[1].knee = 8;
        down.leg[0].swing = down.leg[1].swing = 4;
        keys = {{0, a}, {0.4f, down}, {0.7f, up}, {1.1f, down}, {1.4f, up}, {1.9f, down}, {2.4f, a}};
    } else if (kind == "headroll") {
        // Rolling the head round to loosen the neck.
        length = 2.4f;
        MkBowlerPose a = Holding(hipsX), f = a, l = a, bk = a, r = a;
        f.nod = 25;
        l.headTilt = 25;
        bk.nod = -20;
        r.headTilt = -25;
        keys = {{0, a}, {0.4f, f}, {0.9f, l}, {1.4f, bk}, {1.9f, r}, {2.4f, a}};
    } else if (kind == "stepr" || kind == "stepl") {
        // A side step (to the figure's right for stepr): the leading leg out, then the other
        // follows; the ball stays in the right hand.
        length = 1.0f;
        const int lead = kind == "stepr" ? 1 : 0, follow = 1 - lead;
        MkBowlerPose a = Holding(hipsX), open = a, close = a;
        open.leg[lead].out = 16;
        open.leg[lead].knee = 10;
        open.leg[follow].knee = 6;
        open.side = lead == 1 ? -3 : 3;
        close.leg[follow].out = -6;
        close.leg[follow].knee = 12;
        close.side = -open.side;
        keys = {{0, a}, {0.3f, open}, {0.6f, close}, {1.0f, a}};
    }
    if (kind == "apprl" || kind == "strokerl")
        for (MkBowlerKey& k : keys) {
            const RwV3d hips = k.pose.hips;
            k.pose = MkBowlerMirror(k.pose);
            k.pose.hips = hips;
        }
    if (duration)
        *duration = length;
    return keys;
}
