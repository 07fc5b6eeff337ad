// Model kit: meshes, geometry, clumps, worlds and their stream bytes.
#include "modelkit.h"

#include "rpcollis.h"
#include "rplodatm.h"
#include "rpmatfx.h"
#include "rpskin.h"
#include "world/rpworldint.h"

#include <cmath>
#include <cstring>
#include <map>

// A static flag makes every call after the first return at once, so each builder below that needs
// the plug-ins can call this itself without caring who came first. The flag is set before the
// attaching starts, so a repeat call never registers a plug-in twice.
void MkEngineReady()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RpWorldPluginAttach();
    RpCollisionPluginAttach();
    RpSkinPluginAttach();
    RtAnimInitialize();
    RpHAnimPluginAttach();
    RpLODAtomicPluginAttach();
    RpMatFXPluginAttach();
    RpDMorphPluginAttach();
    RpSplinePluginAttach();
}

// ---------------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------------
RwUInt32 MkMesh::Vertex(const RwV3d& p, const RwV3d& n, RwReal u, RwReal v, RwRGBA c)
{
    // The four vertex arrays run in parallel: entry i of each describes the same vertex. All four
    // are pushed together so the returned index is valid in every one, which Append, Shade and the
    // geometry and world builders rely on.
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(RwTexCoords{u, v});
    col.push_back(c);
    return (RwUInt32)(pos.size() - 1);
}

void MkMesh::Quad(RwUInt32 a, RwUInt32 b, RwUInt32 c, RwUInt32 d, RwInt16 mat)
{
    // The quad is cut along the a-c diagonal into (a, b, c) and (a, c, d). Both keep the corner
    // order given, so they face the same way.
    Tri(a, b, c, mat);
    Tri(a, c, d, mat);
}

void MkMesh::Append(const MkMesh& o)
{
    // The old vertex count must be taken before the inserts, because it is what the other mesh's
    // indices are shifted by. With 24 vertices here, its triangle (0, 1, 2) becomes (24, 25, 26).
    // Material slots are not shifted, so both meshes must be built for the same material list.
    size_t base = pos.size();
    pos.insert(pos.end(), o.pos.begin(), o.pos.end());
    nrm.insert(nrm.end(), o.nrm.begin(), o.nrm.end());
    uv.insert(uv.end(), o.uv.begin(), o.uv.end());
    col.insert(col.end(), o.col.begin(), o.col.end());
    for (const MkTri& t : o.tris)
        tris.push_back(MkTri{{(RwUInt32)(t.v[0] + base), (RwUInt32)(t.v[1] + base), (RwUInt32)(t.v[2] + base)}, t.mat});
}

void MkMesh::Transform(const RwMatrix& m)
{
    for (RwV3d& p : pos)
        p = _rpXformPoint(p, m);
    // Normals go through the vector transform, which leaves out the translation, and are brought
    // back to unit length because a scale in m would change it.
    for (RwV3d& n : nrm)
        n = _rpNormalize(_rpXformVector(n, m));
}

void MkMesh::Translate(RwReal x, RwReal y, RwReal z)
{
    for (RwV3d& p : pos)
        p = RwV3d{p.x + x, p.y + y, p.z + z};
}

void MkMesh::Paint(RwRGBA c)
{
    for (RwRGBA& k : col)
        k = c;
}

void MkMesh::Shade(RwRGBA tint, RwReal ambient, RwReal key)
{
    // Only normals leaning upwards gain from key; sideways and downward ones stay at ambient. With
    // ambient 0.5 and key 0.25, a vertex facing straight up gets 0.75, so a tint of 200 becomes
    // 150, while one facing down gets 100. Call this after any Transform, since it uses the
    // normals as they are at that moment.
    for (size_t i = 0; i < col.size(); i++) {
        RwReal up = nrm[i].y > 0 ? nrm[i].y : 0;
        RwReal f = ambient + up * key;
        // Capping the factor at 1 keeps a channel from passing its tint and so from overflowing
        // the byte it is cast to. Alpha is copied unscaled.
        if (f > 1)
            f = 1;
        col[i] = RwRGBA{(RwUInt8)(tint.red * f), (RwUInt8)(tint.green * f), (RwUInt8)(tint.blue * f), tint.alpha};
    }
}

// A flat face: corner o, edges eu and ev (u and v directions), facing eu x ev.
static void Face(MkMesh* m, RwV3d o, RwV3d eu, RwV3d ev, RwInt16 mat)
{
    // All four corners share this one normal, which is why faces do not share vertices: a corner
    // used by two faces would need two normals. The texture's v is 1 along the edge at o and 0
    // along the far edge, so the top row of a picture lies at the end of ev.
    RwV3d n = _rpNormalize(_rpCross(eu, ev));
    RwUInt32 a = m->Vertex(o, n, 0, 1);
    RwUInt32 b = m->Vertex(RwV3d{o.x + eu.x, o.y + eu.y, o.z + eu.z}, n, 1, 1);
    RwUInt32 c = m->Vertex(RwV3d{o.x + eu.x + ev.x, o.y + eu.y + ev.y, o.z + eu.z + ev.z}, n, 1, 0);
    RwUInt32 d = m->Vertex(RwV3d{o.x + ev.x, o.y + ev.y, o.z + ev.z}, n, 0, 0);
    m->Quad(a, b, c, d, mat);
}

MkMesh MkBox(RwReal sx, RwReal sy, RwReal sz, RwInt16 mat)
{
    MkMesh m;
    // Each face below starts at a corner and picks its two edges so that their cross product
    // points out of the box. For +z, (sx, 0, 0) x (0, sy, 0) points to +z. Swapping the two edges,
    // or negating one, would turn the face inside out. The box comes to 24 vertices and 12
    // triangles.
    RwReal x = sx / 2, y = sy / 2, z = sz / 2;
    Face(&m, {-x, -y, z}, {sx, 0, 0}, {0, sy, 0}, mat);   // +z
    Face(&m, {x, -y, -z}, {-sx, 0, 0}, {0, sy, 0}, mat);  // -z
    Face(&m, {x, -y, z}, {0, 0, -sz}, {0, sy, 0}, mat);   // +x
    Face(&m, {-x, -y, -z}, {0, 0, sz}, {0, sy, 0}, mat);  // -x
    Face(&m, {-x, y, z}, {sx, 0, 0}, {0, 0, -sz}, mat);   // +y
    Face(&m, {-x, -y, -z}, {sx, 0, 0}, {0, 0, sz}, mat);  // -y
    return m;
}

MkMesh MkLathe(const std::vector<RwV2d>& profile, RwInt32 segments, RwInt16 mat)
{
    MkMesh m;
    // A profile of one point or fewer than three segments encloses no surface, so the caller gets
    // an empty mesh rather than an error.
    if (profile.size() < 2 || segments < 3)
        return m;
    const size_t np = profile.size();
    // Profile normals from neighbouring points (outwards).
    std::vector<RwV2d> pn(np);
    // The slope at a point is taken between its two neighbours, or from the point itself to its
    // one neighbour at either end, and turned a quarter to the right. For a profile going straight
    // up, (r, 0) to (r, h), this gives (1, 0), away from the axis. A profile listed top to bottom
    // would get inward normals and inward winding.
    for (size_t i = 0; i < np; i++) {
        const RwV2d& a = profile[i > 0 ? i - 1 : 0];
        const RwV2d& b = profile[i + 1 < np ? i + 1 : np - 1];
        RwReal dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
        // Neighbours at the same position give no direction, so the normal falls back to pointing
        // straight out instead of dividing by zero.
        pn[i] = l > 0 ? RwV2d{dy / l, -dx / l} : RwV2d{1, 0};
    }
    // Texture v follows the distance along the profile rather than the point number, so unevenly
    // spaced points do not stretch the picture. It is turned over when the vertices are made: 1 at
    // the first point, 0 at the last.
    RwReal total = 0;
    std::vector<RwReal> vcoord(np, 0);
    for (size_t i = 1; i < np; i++) {
        total += std::hypot(profile[i].x - profile[i - 1].x, profile[i].y - profile[i - 1].y);
        vcoord[i] = total;
    }
    // The loop runs to segments inclusive, so the first column is repeated at the end in the same
    // place but with u = 1 instead of 0. Sharing one column would make the last segment run the
    // whole texture backwards.
    for (RwInt32 s = 0; s <= segments; s++) {
        RwReal a = 2 * rwPI * s / segments, c = std::cos(a), sn = std::sin(a);
        for (size_t i = 0; i < np; i++) {
            RwV3d p{profile[i].x * c, profile[i].y, profile[i].x * sn};
            RwV3d n{pn[i].x * c, pn[i].y, pn[i].x * sn};
            m.Vertex(p, n, (RwReal)s / segments, total > 0 ? 1 - vcoord[i] / total : 0);
        }
    }
    for (RwInt32 s = 0; s < segments; s++)
        for (size_t i = 0; i + 1 < np; i++) {
            // Vertices were added column by column, so point i of column s is at s * np + i. With
            // three points, point 1 of column 2 is vertex 7. Going up column s and back down
            // column s + 1 makes the quad face away from the axis.
            RwUInt32 a = (RwUInt32)(s * np + i), b = (RwUInt32)((s + 1) * np + i);
            m.Quad(a, (RwUInt32)(a + 1), (RwUInt32)(b + 1), b, mat);
        }
    return m;
}

MkMesh MkCylinder(RwReal radius, RwReal height, RwInt32 segments, bool caps, RwInt16 mat)
{
    MkMesh m = MkLathe({{radius, 0}, {radius, height}}, segments, mat);
    if (caps && segments >= 3) {
        // Each cap has its own centre and rim vertices instead of reusing the side's, because the
        // normals there point along y and the edge has to stay sharp. The texture coordinates map
        // the cap to the circle that just fits the texture: the rim at angle 0 is at (1, 0.5).
        for (int end = 0; end < 2; end++) {
            RwReal y = end ? height : 0;
            RwV3d n{0, end ? 1.0f : -1.0f, 0};
            RwUInt32 centre = m.Vertex({0, y, 0}, n, 0.5f, 0.5f);
            RwUInt32 first = (RwUInt32)m.pos.size();
            for (RwInt32 s = 0; s <= segments; s++) {
                RwReal a = 2 * rwPI * s / segments;
                m.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a),
                         0.5f + 0.5f * std::sin(a));
            }
            for (RwInt32 s = 0; s < segments; s++) {
                RwUInt32 a = (RwUInt32)(first + s), b = (RwUInt32)(first + s + 1);
                // Seen from above, rising angles run one way round, and from below the other, so
                // the two ends need opposite winding to both face outwards.
                if (end)
                    m.Tri(centre, b, a, mat);
                else
                    m.Tri(centre, a, b, mat);
            }
        }
    }
    return m;
}

MkMesh MkSphere(RwReal radius, RwInt32 rings, RwInt32 segments, RwInt16 mat)
{
    std::vector<RwV2d> profile;
    // With a single ring the profile would hold just the two poles, both on the axis, and the
    // surface would have no width.
    if (rings < 2)
        rings = 2;
    for (RwInt32 r = 0; r <= rings; r++) {
        // The angle runs from -90 to +90 degrees, giving the bottom-to-top profile that MkLathe
        // needs for outward faces.
        RwReal a = -rwPIOVER2 + rwPI * r / rings;
        profile.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine of a rounded 90 degrees is not exactly zero, so the pole radii are set to 0 to
    // close the ends. Each quad touching a pole then has one triangle without area.
    profile.front().x = 0;
    profile.back().x = 0;
    MkMesh m = MkLathe(profile, segments, mat);
    // On a sphere about the origin the direction to a point is its normal. This replaces the
    // lathe's normals, which at the poles come from one neighbour only and would tilt away from
    // the axis.
    for (size_t i = 0; i < m.pos.size(); i++)
        m.nrm[i] = _rpNormalize(m.pos[i]);  // exact normals
    return m;
}

MkMesh MkPlane(RwReal sx, RwReal sz, RwInt32 nx, RwInt32 nz, RwReal uvScale, RwInt16 mat)
{
    MkMesh m;
    if (nx < 1)
        nx = 1;
    if (nz < 1)
        nz = 1;
    for (RwInt32 j = 0; j <= nz; j++)
        for (RwInt32 i = 0; i <= nx; i++)
            m.Vertex({-sx / 2 + sx * i / nx, 0, -sz / 2 + sz * j / nz}, {0, 1, 0}, uvScale * i / nx, uvScale * j / nz);
    for (RwInt32 j = 0; j < nz; j++)
        for (RwInt32 i = 0; i < nx; i++) {
            // Rows hold nx + 1 vertices, so c and d are the corners below a and b in the next row
            // towards +z. With nx = 2, the second cell of the first row has a = 1, b = 2, c = 4, d
            // = 5.
            RwUInt32 a = (RwUInt32)(j * (nx + 1) + i), b = (RwUInt32)(a + 1), c = (RwUInt32)(a + nx + 1),
                     d = (RwUInt32)(c + 1);
            m.Tri(a, c, d, mat);  // up-facing: (c - a) x (d - a) points +y
            m.Tri(a, d, b, mat);
        }
    return m;
}

MkMesh MkStrip(const std::vector<RwV3d>& left, const std::vector<RwV3d>& right, RwInt16 mat)
{
    MkMesh m;
    // Extra points on the longer side are ignored.
    size_t n = left.size() < right.size() ? left.size() : right.size();
    for (size_t i = 0; i < n; i++) {
        // The direction at a point looks ahead to the next one; the last point has none, so it
        // takes the direction of the segment before it.
        RwV3d along = i + 1 < n
                          ? RwV3d{left[i + 1].x - left[i].x, left[i + 1].y - left[i].y, left[i + 1].z - left[i].z}
                          : RwV3d{left[i].x - left[i - 1].x, left[i].y - left[i - 1].y, left[i].z - left[i - 1].z};
        RwV3d across{right[i].x - left[i].x, right[i].y - left[i].y, right[i].z - left[i].z};
        RwV3d nrm = _rpNormalize(_rpCross(along, across));
        // Flipping a downward normal makes the strip face up whichever side is passed as left. The
        // winding below is then matched to it.
        if (nrm.y < 0)
            nrm = RwV3d{-nrm.x, -nrm.y, -nrm.z};
        // v advances evenly per point, not per distance, so unevenly spaced points stretch or
        // squeeze the texture.
        RwReal v = n > 1 ? (RwReal)i / (n - 1) : 0;
        m.Vertex(left[i], nrm, 0, v);
        m.Vertex(right[i], nrm, 1, v);
    }
    for (size_t i = 0; i + 1 < n; i++) {
        RwUInt32 a = (RwUInt32)(2 * i), b = (RwUInt32)(a + 1), c = (RwUInt32)(a + 2), d = (RwUInt32)(a + 3);
        // Wind both triangles to face the normal's side.
        RwV3d e1{m.pos[c].x - m.pos[a].x, m.pos[c].y - m.pos[a].y, m.pos[c].z - m.pos[a].z};
        RwV3d e2{m.pos[b].x - m.pos[a].x, m.pos[b].y - m.pos[a].y, m.pos[b].z - m.pos[a].z};
        // The cross product is the facing of triangle (a, c, b). If it agrees with the normal at
        // a, that order is used for the pair; otherwise both triangles are reversed. The result
        // thus depends neither on the direction of travel nor on which side is left.
        if (_rpDot(_rpCross(e1, e2), m.nrm[a]) >= 0) {
            m.Tri(a, c, b, mat);
            m.Tri(b, c, d, mat);
        } else {
            m.Tri(a, b, c, mat);
            m.Tri(b, d, c, mat);
        }
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Geometry, clumps, worlds
// ---------------------------------------------------------------------------------------------
static RpMaterial* MakeMaterial(const MkMaterial& mk)
{
    RpMaterial* m = RpMaterialCreate();
    if (!m)
        return NULL;
    RpMaterialSetColor(m, &mk.colour);
    if (!mk.texture.empty()) {
        // A stand-in texture carrying only the name; the reader loads the real one by name.
        RwRaster* r = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE);
        RwTexture* t = r ? RwTextureCreate(r) : NULL;
        if (t) {
            RwTextureSetName(t, mk.texture.c_str());
            RwTextureSetMaskName(t, mk.mask.c_str());
            RwTextureSetFilterMode(t, rwFILTERLINEAR);
            RwTextureSetAddressing(t, rwTEXTUREADDRESSWRAP);
            RpMaterialSetTexture(m, t);
            // The material holds its own reference to the texture, so this gives up only the one
            // from creation. The texture lives on with the material.
            RwTextureDestroy(t);
        }
    }
    return m;
}

RpGeometry* MkMeshToGeometry(const MkMesh& mesh, const std::vector<MkMaterial>& materials, bool prelit, bool lit)
{
    MkEngineReady();
    // Triangles store 16-bit vertex indices, so 65,535 is the highest that can be named. Larger
    // meshes are refused here and have to go through MkMeshToWorld, which splits them.
    if (mesh.pos.size() > 65536)
        return NULL;
    RwUInt32 flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED | rpGEOMETRYMODULATEMATERIALCOLOR;
    if (prelit)
        flags |= rpGEOMETRYPRELIT;
    if (lit)
        flags |= rpGEOMETRYLIGHT;
    RpGeometry* g = RpGeometryCreate((RwInt32)mesh.pos.size(), (RwInt32)mesh.tris.size(), flags);
    if (!g)
        return NULL;
    RpMorphTarget* mt = RpGeometryGetMorphTarget(g, 0);
    for (size_t i = 0; i < mesh.pos.size(); i++) {
        mt->verts[i] = mesh.pos[i];
        mt->normals[i] = mesh.nrm[i];
        g->texCoords[0][i] = mesh.uv[i];
        if (prelit)
            g->preLitLum[i] = mesh.col[i];
    }
    std::vector<RpMaterial*> mats;
    for (const MkMaterial& mk : materials)
        mats.push_back(MakeMaterial(mk));
    // With no materials given, one plain white one is added, so that slot 0 exists for the
    // triangles to use.
    if (mats.empty())
        mats.push_back(MakeMaterial(MkMaterial{}));
    // Materials enter the geometry's list in slot order.
    RpTriangle* tris = RpGeometryGetTriangles(g);
    // Assigning a material to a triangle also enters it in the geometry's list, so the first
    // triangle is used to register them one after another. Each was newly created and is distinct,
    // so list positions match the slots. The first triangle's real slot is written in the loop
    // that follows.
    for (RpMaterial* m : mats)
        RpGeometryTriangleSetMaterial(g, &tris[0], m);
    for (size_t k = 0; k < mesh.tris.size(); k++) {
        const MkTri& t = mesh.tris[k];
        RpGeometryTriangleSetVertexIndices(g, &tris[k], (RwUInt16)t.v[0], (RwUInt16)t.v[1], (RwUInt16)t.v[2]);
        // A slot outside the list falls back to 0: with two materials, both -1 and 2 become 0.
        RwInt16 mi = t.mat >= 0 && t.mat < (RwInt16)mats.size() ? t.mat : 0;
        tris[k].matIndex = mi;
    }
    for (RpMaterial* m : mats)
        RpMaterialDestroy(m);
    // The arrays were filled directly, without a lock. Locking everything and unlocking makes the
    // engine build its per-material meshes from the finished triangles, so this must come after
    // the last change to them.
    RpGeometryLock(g, rpGEOMETRYLOCKALL);
    RpGeometryUnlock(g);
    return g;
}

RpClump* MkClump(const std::vector<MkMesh>& meshes, const std::vector<MkMaterial>& materials, bool prelit, bool lit,
                 const std::vector<RwV3d>* offsets)
{
    MkEngineReady();
    RpClump* c = RpClumpCreate();
    if (!c)
        return NULL;
    RwFrame* root = RwFrameCreate();
    RpClumpSetFrame(c, root);
    for (size_t k = 0; k < meshes.size(); k++) {
        // Each geometry gets its own materials made from the whole list, so a slot number means
        // the same in all meshes of the clump.
        RpGeometry* g = MkMeshToGeometry(meshes[k], materials, prelit, lit);
        if (!g) {
            // Destroying the clump also releases the atomics already added, so a mesh that is too
            // large leaves no half-built clump behind.
            RpClumpDestroy(c);
            return NULL;
        }
        RwFrame* f = RwFrameCreate();
        // Meshes beyond the end of offsets keep a new frame's identity transform and stay at the
        // root's position.
        if (offsets && k < offsets->size())
            RwFrameTranslate(f, &(*offsets)[k], rwCOMBINEREPLACE);
        RwFrameAddChild(root, f);
        RpAtomic* a = RpAtomicCreate();
        RpAtomicSetFrame(a, f);
        RpAtomicSetGeometry(a, g, 0);
        // The atomic has taken its own reference to the geometry, so the one from creation is
        // dropped and the geometry goes when the atomic does.
        RpGeometryDestroy(g);
        RpClumpAddAtomic(c, a);
    }
    return c;
}

RpWorld* MkMeshToWorld(const MkMesh& mesh, const std::vector<MkMaterial>& materials, bool prelit, bool lit)
{
    MkEngineReady();
    RwBBox empty = {{0, 0, 0}, {0, 0, 0}};
    RpWorld* w = RpWorldCreate(&empty);
    if (!w)
        return NULL;
    RwUInt32 flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED;
    if (prelit)
        flags |= rpGEOMETRYPRELIT;
    if (lit)
        flags |= rpGEOMETRYLIGHT;
    _rpWorldSetFlags(w, flags);
    for (const MkMaterial& mk : materials) {
        RpMaterial* m = MakeMaterial(mk);
        // The call is made for its effect of putting the material into the world's list; the index
        // it returns is not needed. As with geometry, the creation reference is then dropped.
        _rpWorldMaterialIndex(w, m);
        RpMaterialDestroy(m);
    }
    if (materials.empty()) {
        RpMaterial* m = MakeMaterial(MkMaterial{});
        _rpWorldMaterialIndex(w, m);
        RpMaterialDestroy(m);
    }
    const RwInt16 numMats = (RwInt16)RpWorldGetNumMaterials(w);
    // Sectors: consecutive triangles until a sector would pass 65,536 vertices.
    size_t t = 0;
    while (t < mesh.tris.size()) {
        // The map leads from a mesh vertex to its index in this sector, numbered in order of first
        // use. Triangles (10, 4, 7) and (7, 4, 12) give 10, 4, 7, 12 the indices 0, 1, 2, 3, so
        // the second is stored as (2, 1, 3). A vertex used in two sectors is copied into both.
        std::map<RwUInt32, RwUInt16> remap;
        size_t end = t;
        while (end < mesh.tris.size()) {
            size_t add = 0;
            for (RwUInt32 v : mesh.tris[end].v)
                add += remap.count(v) ? 0 : 1;
            // The check comes before the triangle is added, so a triangle is never split between
            // sectors. A sector ends at no more than 65,535 vertices, which keeps its indices
            // within RwUInt16. An empty map always has room for one triangle, so the outer loop
            // always moves on.
            if (remap.size() + add > 65535)
                break;
            for (RwUInt32 v : mesh.tris[end].v)
                if (!remap.count(v)) {
                    RwUInt16 idx = (RwUInt16)remap.size();
                    remap[v] = idx;
                }
            end++;
        }
        RpWorldSector* s = _rpWorldAddSector(w, (RwInt32)remap.size(), (RwInt32)(end - t));
        if (!s) {
            RpWorldDestroy(w);
            return NULL;
        }
        for (const auto& [src, dst] : remap) {
            s->vertices[dst] = mesh.pos[src];
            if (s->normals)
                s->normals[dst] = mesh.nrm[src];
            if (s->preLitLum)
                s->preLitLum[dst] = mesh.col[src];
            if (s->texCoords[0])
                s->texCoords[0][dst] = mesh.uv[src];
        }
        for (size_t k = t; k < end; k++) {
            const MkTri& tri = mesh.tris[k];
            s->triangles[k - t] = RpTriangle{{remap[tri.v[0]], remap[tri.v[1]], remap[tri.v[2]]},
                                             (RwInt16)(tri.mat >= 0 && tri.mat < numMats ? tri.mat : 0)};
        }
        t = end;
    }
    // The world was created with an empty box at the origin, so its bounds have to be worked out
    // once the sectors hold their vertices.
    _rpWorldUpdateBounds(w);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Stream bytes
// ---------------------------------------------------------------------------------------------
template <typename F> static std::vector<RwUInt8> Written(F fn)
{
    std::vector<RwUInt8> out;
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, NULL);
    if (!s)
        return out;
    // Closing the stream hands over the memory block, so the bytes can be read only after that,
    // and the block is then ours to free. When fn reports failure, the partial bytes are freed but
    // not returned: an empty result means failure.
    bool ok = fn(s);
    RwMemory mem = {NULL, 0};
    RwStreamClose(s, &mem);
    if (ok && mem.start)
        out.assign(mem.start, mem.start + mem.length);
    if (mem.start)
        RwFree(mem.start);
    return out;
}

std::vector<RwUInt8> MkWriteClump(RpClump* clump)
{
    return Written([&](RwStream* s) { return clump && RpClumpStreamWrite(clump, s) != NULL; });
}

std::vector<RwUInt8> MkWriteWorld(RpWorld* world)
{
    return Written([&](RwStream* s) { return world && RpWorldStreamWrite(world, s) != NULL; });
}

std::vector<RwUInt8> MkWriteAnimation(const RtAnimAnimation* anim)
{
    return Written([&](RwStream* s) { return anim && RtAnimAnimationStreamWrite(anim, s); });
}

std::vector<RwUInt8> MkWriteDMorph(RpDMorphAnimation* anim)
{
    return Written([&](RwStream* s) { return anim && RpDMorphAnimationStreamWrite(anim, s) != NULL; });
}

std::vector<RwUInt8> MkWriteSpline(const RpSpline* spline)
{
    return Written([&](RwStream* s) { return spline && RpSplineStreamWrite(spline, s) != NULL; });
}

std::vector<RwUInt8> MkWriteClumpsWithTOC(const std::vector<RpClump*>& clumps, const std::vector<RwUInt32>& gids)
{
    std::vector<RwUInt8> body = Written([&](RwStream* s) {
        // One null or failed clump voids the whole body, so the result never lacks a clump in the
        // middle, which would shift the gids onto the wrong entries.
        for (RpClump* c : clumps)
            if (!c || !RpClumpStreamWrite(c, s))
                return false;
        return true;
    });
    if (body.empty() && !clumps.empty())
        return body;
    RwMemory mem = {body.data(), (RwUInt32)body.size()};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    RtTOC* toc = s ? RtTOCCreate(s) : NULL;
    if (s)
        RwStreamClose(s, NULL);
    if (!toc)
        return {};
    // The table was made by scanning the body alone, but is written in front of it, so every
    // offset moves on by the table's size. If that were 64, an entry at 0 would become 64. Entries
    // without a matching gid keep the one RtTOCCreate gave them.
    for (RwInt32 k = 0; k < toc->numEntries; k++) {
        toc->entry[k].offset += RtTOCStreamGetSize(toc);
        if (k < (RwInt32)gids.size())
            toc->entry[k].gid = gids[k];
    }
    std::vector<RwUInt8> out = Written([&](RwStream* st) { return RtTOCStreamWrite(toc, st) != NULL; });
    RtTOCDestroy(toc);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

RpClump* MkReadClump(const std::vector<RwUInt8>& bytes)
{
    RwMemory mem = {(RwUInt8*)bytes.data(), (RwUInt32)bytes.size()};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    if (!s)
        return NULL;
    // The search passes over other chunks until it meets a clump, so a leading table of contents
    // does no harm. Only the first clump is read, and the caller owns it.
    RpClump* c = RwStreamFindChunk(s, rwID_CLUMP, NULL, NULL) ? RpClumpStreamRead(s) : NULL;
    RwStreamClose(s, NULL);
    return c;
}

RpWorld* MkReadWorld(const std::vector<RwUInt8>& bytes)
{
    RwMemory mem = {(RwUInt8*)bytes.data(), (RwUInt32)bytes.size()};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    if (!s)
        return NULL;
    RpWorld* w = RwStreamFindChunk(s, rwID_WORLD, NULL, NULL) ? RpWorldStreamRead(s) : NULL;
    RwStreamClose(s, NULL);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Delta morphs
// ---------------------------------------------------------------------------------------------
static RpGeometry* FirstGeometry(RpClump* clump)
{
    RpAtomic* a = NULL;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic* at, void* d) -> RpAtomic* {
            *(RpAtomic**)d = at;
            // Returning NULL stops the walk over the atomics, so a is left at the first one.
            return NULL;
        },
        &a);
    return RpAtomicGetGeometry(a);
}

bool MkAddMorphTarget(RpClump* clump, const std::vector<RwV3d>& deltas, const char* name)
{
    RpGeometry* g = clump ? FirstGeometry(clump) : NULL;
    // Deltas are matched to vertices by position in the list, so the count must be exact.
    if (!g || (RwInt32)deltas.size() != RpGeometryGetNumVertices(g))
        return false;
    if (RpDMorphGeometryGetNumDMorphTargets(g) > 0)
        return false;  // one target per geometry
    if (!RpDMorphGeometryCreateDMorphTargets(g, 1))
        return false;
    // The call takes a writable pointer and the caller's deltas are const, so a copy is passed.
    // Only positions are morphed; the other three arrays are left out.
    std::vector<RwV3d> d(deltas);
    if (!RpDMorphGeometryAddDMorphTarget(g, 0, d.data(), NULL, NULL, NULL, rpDMORPHVERTICES))
        return false;
    RpDMorphTargetSetName(RpDMorphGeometryGetDMorphTarget(g, 0), name);
    return true;
}

std::vector<RwV3d> MkNormalDeltas(RpClump* clump, RwReal amount, RwReal frequency)
{
    std::vector<RwV3d> out;
    RpGeometry* g = clump ? FirstGeometry(clump) : NULL;
    RpMorphTarget* mt = g ? RpGeometryGetMorphTarget(g, 0) : NULL;
    if (!mt || !mt->normals)
        return out;
    // One delta per vertex in geometry order, which is the form MkAddMorphTarget expects for the
    // same clump.
    for (RwInt32 v = 0; v < g->numVertices; v++) {
        // The angle is in radians and uses the vertex's model-space height. The sine runs from -1
        // to 1, so with a frequency some vertices move inwards: at half pi, y = 1 moves out by
        // amount and y = -1 moves in by as much.
        RwReal f = frequency != 0 ? std::sin(mt->verts[v].y * frequency) : 1.0f;
        const RwV3d& n = mt->normals[v];
        out.push_back(RwV3d{n.x * amount * f, n.y * amount * f, n.z * amount * f});
    }
    return out;
}
RpDMorphAnimation* MkDMorphAnimation(const std::vector<std::vector<MkMorphFrame>>& tracks, bool loop)
{
    MkEngineReady();
    RpDMorphAnimation* a = RpDMorphAnimationCreate((RwUInt32)tracks.size());
    if (!a)
        return NULL;
    for (size_t t = 0; t < tracks.size(); t++) {
        RwUInt32 n = (RwUInt32)tracks[t].size();
        RpDMorphAnimationCreateFrames(a, (RwUInt32)t, n);
        for (RwUInt32 f = 0; f < n; f++) {
            // Each frame names its successor. Of three frames, 0 leads to 1 and 1 to 2; the last
            // leads back to 0 when looping, or to -1, meaning no further frame.
            RwInt32 next = f + 1 < n ? (RwInt32)f + 1 : (loop ? 0 : -1);
            const MkMorphFrame& fr = tracks[t][f];
            RpDMorphAnimationFrameSet(a, (RwUInt32)t, f, fr.start, fr.end, fr.duration, next);
        }
    }
    return a;
}
