// Builders of 3-D members through the model kit: meshes (clumps), worlds, skinned figures,
// their animations, delta-morph animations, splines and letter sets with a table of contents.
//
// Common parameters: colour=#rrggbb (the material), texture=NAME, prelit=0|1 (default 1),
// lit=0|1 (default 0), shade=0|1 (prelit colours from a sky light, default 1).
#include "mkdisc.h"
#include "match/letterfx.h"
#include "shell/rware.h"
#include "modelkit.h"
#include "rpmatfx.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <sstream>

// The keys every model builder with a material takes, and those of the mesh shapes.
#define MATERIAL_KEYS "colour=colour texture=text"
#define MESH_KEYS                                                                                                      \
    MATERIAL_KEYS " prelit=flag lit=flag shade=flag shape=box|cylinder|sphere|plane|lathe|text sx=number"              \
                  " sy=number sz=number radius=number height=number segments=int rings=int caps=flag"                  \
                  " nx=int nz=int uv=number profile=rows text=text depth=number cells=int"

static RwRGBA ColourParam(const MkParams& p, const char* key, RwRGBA fallback)
{
    std::string s = p.Get(key);
    if (s.size() == 7 && s[0] == '#') {
        unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
        return RwRGBA{(RwUInt8)(v >> 16), (RwUInt8)(v >> 8), (RwUInt8)v, 255};
    }
    return fallback;
}

// "a,b;c,d;..." as rows of numbers.
static std::vector<std::vector<float>> Rows(const std::string& s)
{
    std::vector<std::vector<float>> rows;
    std::stringstream all(s);
    std::string row;
    while (std::getline(all, row, ';')) {
        std::vector<float> v;
        std::stringstream rs(row);
        std::string num;
        while (std::getline(rs, num, ','))
            v.push_back(std::strtof(num.c_str(), nullptr));
        if (!v.empty())
            rows.push_back(v);
    }
    return rows;
}

static std::vector<MkMaterial> Materials(const MkParams& p)
{
    MkMaterial m;
    m.colour = ColourParam(p, "colour", RwRGBA{255, 255, 255, 255});
    m.texture = p.Get("texture");
    return {m};
}

// shape=box|cylinder|sphere|lathe|plane|text with its sizes; the mesh of a clump of one atomic.
static bool MeshOf(const MkRequest& req, MkMesh* mesh, std::string* error)
{
    const MkParams& p = req.params;
    std::string shape = p.Get("shape", "box");
    float sx = (float)p.GetFloat("sx", 1), sy = (float)p.GetFloat("sy", 1), sz = (float)p.GetFloat("sz", 1);
    float radius = (float)p.GetFloat("radius", 1), height = (float)p.GetFloat("height", 1);
    int segments = (int)p.GetInt("segments", 16), rings = (int)p.GetInt("rings", 8);
    if (shape == "box")
        *mesh = MkBox(sx, sy, sz);
    else if (shape == "cylinder")
        *mesh = MkCylinder(radius, height, segments, p.GetInt("caps", 1) != 0);
    else if (shape == "sphere")
        *mesh = MkSphere(radius, rings, segments);
    else if (shape == "plane")
        *mesh = MkPlane(sx, sz, (int)p.GetInt("nx", 1), (int)p.GetInt("nz", 1), (float)p.GetFloat("uv", 1));
    else if (shape == "lathe") {
        std::vector<RwV2d> profile;
        for (const auto& r : Rows(p.Get("profile")))
            if (r.size() >= 2)
                profile.push_back({r[0], r[1]});
        *mesh = MkLathe(profile, segments);
    } else if (shape == "text") {
        std::string text = p.Get("text", "A");
        float x = 0;
        for (char ch : text) {
            RwReal adv = 0;
            MkMesh letter =
                MkText((unsigned char)ch, height, (float)p.GetFloat("depth", 0.2), (int)p.GetInt("cells", 12), &adv);
            letter.Translate(-x, 0, 0);
            mesh->Append(letter);
            x += adv;
        }
    } else {
        *error = "unknown shape " + shape;
        return false;
    }
    if (mesh->tris.empty()) {
        *error = "empty mesh for shape " + shape;
        return false;
    }
    if (p.GetInt("shade", 1))
        mesh->Shade(RwRGBA{255, 255, 255, 255}, 0.55f, 0.45f);
    return true;
}

static bool Emit(const std::vector<RwUInt8>& bytes, std::vector<u8>* out, std::string* error, const char* what)
{
    if (bytes.empty()) {
        *error = std::string("could not write the ") + what;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

static bool BuildMesh(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    MkMesh mesh;
    if (!MeshOf(req, &mesh, error))
        return false;
    RpClump* c =
        MkClump({mesh}, Materials(req.params), req.params.GetInt("prelit", 1) != 0, req.params.GetInt("lit", 0) != 0);
    // morph=amount [wave=frequency]: one delta-morph target along the normals (for a .DMA).
    if (req.params.Has("morph") && !MkAddMorphTarget(c, MkNormalDeltas(c, (float)req.params.GetFloat("morph", 0),
                                                                       (float)req.params.GetFloat("wave", 0)))) {
        *error = "could not add the morph target";
        RpClumpDestroy(c);
        return false;
    }
    bool ok = Emit(MkWriteClump(c), out, error, "clump");
    RpClumpDestroy(c);
    return ok;
}
MKDISC_BUILDER("mesh", BuildMesh, MESH_KEYS " morph=number wave=number");

// A world (static geometry with collision triangles) of any mesh shape.
static bool BuildWorld(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    MkMesh mesh;
    if (!MeshOf(req, &mesh, error))
        return false;
    RpWorld* w = MkMeshToWorld(mesh, Materials(req.params), req.params.GetInt("prelit", 1) != 0,
                               req.params.GetInt("lit", 0) != 0);
    bool ok = Emit(MkWriteWorld(w), out, error, "world");
    RpWorldDestroy(w);
    return ok;
}
MKDISC_BUILDER("world", BuildWorld, MESH_KEYS);

// bones=N height=H: a skinned humanoid.
static bool BuildFigure(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    auto bones = MkHumanoidBones((int)req.params.GetInt("bones", 17), (float)req.params.GetFloat("height", 70));
    // Clothes: the shirt on the spine, chest and upper arms; the trousers on the legs.
    RwRGBA none = {0, 0, 0, 0};
    RwRGBA shirt = ColourParam(req.params, "shirt", none), trousers = ColourParam(req.params, "trousers", none);
    for (int b : {7, 8, 11, 14})
        if (shirt.alpha && b < (int)bones.size())
            bones[b].colour = shirt;
    for (int b : {1, 2, 4, 5})
        if (trousers.alpha && b < (int)bones.size())
            bones[b].colour = trousers;
    // shift=X: the figure stands X inches along x from its origin (a model placed by its origin).
    if (!bones.empty())
        bones[0].offset.x += (float)req.params.GetFloat("shift", 0);
    RpClump* c = MkFigure(bones, req.params.GetInt("lit", 1) != 0);
    bool ok = Emit(MkWriteClump(c), out, error, "figure");
    RpClumpDestroy(c);
    return ok;
}
MKDISC_BUILDER("figure", BuildFigure, "bones=int height=number lit=flag shirt=colour trousers=colour shift=number");

// bones=N duration=D kind=idle|walk|swing: a looping animation of the humanoid.
static bool BuildFigureAnimation(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    int n = (int)req.params.GetInt("bones", 17);
    float duration = (float)req.params.GetFloat("duration", 30);
    std::string kind = req.params.Get("kind", "idle");
    auto bones = MkHumanoidBones(n, (float)req.params.GetFloat("height", 70));
    if (!bones.empty())
        bones[0].offset.x += (float)req.params.GetFloat("shift", 0);  // as the figure's shift
    std::vector<std::vector<MkBoneKey>> tracks(bones.size());
    const RwV3d x = {1, 0, 0}, z = {0, 0, 1};
    auto swing = [&](int bone, RwV3d axis, float amp) {
        if (bone >= (int)bones.size())
            return;
        for (int k = 0; k <= 4; k++)
            tracks[bone].push_back(
                {duration * k / 4, axis, (k % 2 ? amp : -amp) * (k == 0 || k == 4 ? 0.0f : 1.0f), {0, 0, 0}});
    };
    if (kind == "bowl") {
        // Approach and release (the arm swings back and through, the ball leaving the hand at
        // 3.375 s), a turn on the spot, a pause, and the walk back to the start from 9.225 s.
        auto key = [&](int bone, float t, RwV3d axis, float angle, RwV3d move) {
            if (bone < (int)bones.size())
                tracks[bone].push_back({t, axis, angle, move});
        };
        const RwV3d y = {0, 1, 0};
        const RwV3d home = {0, 0, 0}, lane = {0, 0, 50}, low = {0, -8, 50};
        for (float t : {0.0f, 1.0f})
            key(0, t, y, 0, home);
        key(0, 3.0f, y, 0, lane);
        key(0, 3.375f, y, 0, low);
        key(0, 4.5f, y, 0, lane);
        key(0, 5.5f, y, 180, lane);
        key(0, 9.225f, y, 180, lane);
        key(0, 10.825f, y, 180, home);
        key(0, duration, y, 180, home);
        for (float t : {0.0f, 1.5f})
            key(14, t, x, 0, home);
        key(14, 2.6f, x, -70, home);
        key(14, 3.375f, x, 60, home);
        key(14, 4.2f, x, 20, home);
        key(14, 5.0f, x, 0, home);
        key(14, duration, x, 0, home);
        for (int leg : {1, 4}) {
            float sign = leg == 1 ? 1.0f : -1.0f;
            for (int k = 0; k <= 6; k++)
                key(leg, 1.0f + k * 0.35f, x, (k % 2 ? 25.0f : -25.0f) * sign, home);
            for (int k = 0; k <= 4; k++)
                key(leg, 9.225f + k * 0.4f, x, (k % 2 ? 25.0f : -25.0f) * sign, home);
            key(leg, duration, x, 0, home);
        }
    } else if (kind == "walk") {
        swing(1, x, 25);
        swing(4, x, -25);
        swing(11, x, -20);
        swing(14, x, 20);
    } else if (kind == "swing") {
        swing(14, x, 80);
        swing(7, z, 10);
    } else {
        swing(7, z, 3);
        swing(10, x, 5);
    }
    RtAnimAnimation* a = MkBoneAnimation(bones, tracks, duration);
    bool ok = Emit(MkWriteAnimation(a), out, error, "animation");
    RtAnimAnimationDestroy(a);
    return ok;
}
MKDISC_BUILDER("figanim", BuildFigureAnimation,
               "bones=int duration=number kind=idle|walk|swing|bowl height=number shift=number");

// tracks=N duration=D: each track rises 0 -> 1 and falls back over D (looping).
static bool BuildDMorph(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    int n = (int)req.params.GetInt("tracks", 1);
    float d = (float)req.params.GetFloat("duration", 60);
    std::vector<std::vector<MkMorphFrame>> tracks(n > 0 && n <= 64 ? n : 1, {{0, 1, d / 2}, {1, 0, d / 2}});
    RpDMorphAnimation* a = MkDMorphAnimation(tracks, true);
    bool ok = Emit(MkWriteDMorph(a), out, error, "delta-morph animation");
    RpDMorphAnimationDestroy(a);
    return ok;
}
MKDISC_BUILDER("dmorph", BuildDMorph, "tracks=int duration=number");

// points="x,y,z;..." type=1|2: a spline.
static bool BuildSpline(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    std::vector<RwV3d> pts;
    for (const auto& r : Rows(req.params.Get("points")))
        if (r.size() >= 3)
            pts.push_back({r[0], r[1], r[2]});
    RpSpline* s = RpSplineCreate((RwInt32)pts.size(), (int)req.params.GetInt("type", 1), pts.data());
    if (!s) {
        *error = "a spline needs at least one point and type 1 or 2";
        return false;
    }
    bool ok = Emit(MkWriteSpline(s), out, error, "spline");
    RpSplineDestroy(s);
    return ok;
}
MKDISC_BUILDER("spline", BuildSpline, "points=rows type=int");

// A letter's mesh centred on x = 0 (the layout spaces letters by their half widths). Letters
// stand on a line through the middle of the capitals; a symbol is centred on its own ink.
static MkMesh CentredLetter(MkMesh m, float fit, bool symbol, float capMiddle)
{
    if (m.pos.empty())
        return m;
    float x0 = m.pos[0].x, x1 = x0, y0 = m.pos[0].y, y1 = y0;
    for (const RwV3d& p : m.pos) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const float cx = (x0 + x1) / 2, cy = symbol ? (y0 + y1) / 2 : capMiddle;
    for (RwV3d& p : m.pos) {
        p.x = (p.x - cx) * fit;
        p.y = (p.y - cy) * (symbol ? fit : 1.0f);
    }
    return m;
}

// text=CHARS height=H (the em): a table of contents, then one block-letter clump per character
// (gid = the character), then the symbols="GID:CODEPOINT,..." (hex; a glyph of the face stands
// for a code that is no character). widths=english fits each letter to its advance in the
// game's width table: its ink to 90 percent of the advance (a letter by its x scale, between
// 0.55 and 1.25; a symbol as a whole). The first material is textured and, with envmap=NAME, environment-mapped.
static bool BuildLetterSet(const MkRequest& req, std::vector<u8>* out, std::string* error)
{
    MkEngineReady();
    const MkParams& p = req.params;
    const float height = static_cast<float>(p.GetFloat("height", 1));
    const float depth = static_cast<float>(p.GetFloat("depth", 0.25));
    const int cells = static_cast<int>(p.GetInt("cells", 12));
    const bool fitWidths = p.Get("widths") == "english";
    struct Glyph {
        RwUInt32 gid;
        char32_t code;
        bool symbol;
    };
    std::vector<Glyph> glyphs;
    for (char ch : p.Get("text", "ABC"))
        glyphs.push_back({static_cast<unsigned char>(ch), static_cast<unsigned char>(ch), false});
    std::stringstream all(p.Get("symbols"));
    std::string item;
    while (std::getline(all, item, ',')) {
        const size_t colon = item.find(':');
        char* end = nullptr;
        const unsigned long gid = std::strtoul(item.c_str(), &end, 16);
        const unsigned long code = colon == std::string::npos ? 0 : std::strtoul(item.c_str() + colon + 1, nullptr, 16);
        if (colon == std::string::npos || end != item.c_str() + colon || gid > 0xFF || code == 0 || code > 0x10FFFF) {
            *error = "symbols: \"" + item + "\" is not GID:CODEPOINT in hex";
            return false;
        }
        glyphs.push_back({static_cast<RwUInt32>(gid), static_cast<char32_t>(code), true});
    }
    // The middle of the capitals: half the height of an "H".
    const MkMesh h = MkText(U'H', height, depth, cells);
    float capTop = 0;
    for (const RwV3d& v : h.pos)
        capTop = std::max(capTop, v.y);
    std::vector<MkMaterial> mats = Materials(p);
    std::vector<RpClump*> clumps;
    std::vector<RwUInt32> gids;
    for (const Glyph& g : glyphs) {
        MkMesh m = MkText(g.code, height, depth, cells);
        if (m.tris.empty())
            m = MkBox(height * 0.1f, height * 0.1f, height * 0.1f);  // a glyph the face lacks: a dot
        float fit = 1;
        const int width = g.gid < 256 ? LetterFX_EnglishWidth[g.gid] : -1;
        float x0 = m.pos[0].x, x1 = x0;
        for (const RwV3d& v : m.pos)
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        if (fitWidths && width > 0 && x1 > x0) {
            // The ink to 90 percent of the advance; narrow letters widen by a quarter at most.
            fit = 0.9f * static_cast<float>(width) / (x1 - x0);
            if (!g.symbol)
                fit = std::clamp(fit, 0.55f, 1.25f);
        }
        m = CentredLetter(m, fit, g.symbol, capTop / 2);
        // One picture over the whole letter, not one per block.
        for (size_t k = 0; k < m.pos.size(); k++)
            m.uv[k] = {0.5f + m.pos[k].x / (2 * height), 0.5f - m.pos[k].y / (2 * height)};
        RpClump* c = MkClump({m}, mats, false, true);
        if (!c) {
            *error = "could not make a letter";
            for (RpClump* made : clumps)
                RpClumpDestroy(made);
            return false;
        }
        if (p.Has("envmap")) {
            RpAtomic* a = nullptr;
            RpClumpForAllAtomics(c, GetAtomic, &a);
            RpGeometry* geo = a ? RpAtomicGetGeometry(a) : nullptr;
            RpMaterial* mat = geo && RpGeometryGetNumMaterials(geo) > 0 ? RpGeometryGetMaterial(geo, 0) : nullptr;
            RwTexture* map = RwTextureCreate(nullptr);  // a name only: the reader loads the map by name
            if (mat && map) {
                RwTextureSetName(map, p.Get("envmap").c_str());
                RpMatFXMaterialSetEffects(mat, rpMATFXEFFECTENVMAP);
                RpMatFXMaterialSetupEnvMap(mat, map, nullptr, FALSE, static_cast<float>(p.GetFloat("shine", 0.5)));
            }
            if (map)
                RwTextureDestroy(map);  // the material holds its own reference
        }
        clumps.push_back(c);
        gids.push_back(g.gid);
    }
    bool ok = Emit(MkWriteClumpsWithTOC(clumps, gids), out, error, "letter set");
    for (RpClump* c : clumps)
        RpClumpDestroy(c);
    return ok;
}
MKDISC_BUILDER("letterset", BuildLetterSet,
               MATERIAL_KEYS " text=text height=number depth=number cells=int symbols=text widths=font|english"
                             " envmap=text shine=number");
