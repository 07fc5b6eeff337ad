// Model kit: procedural meshes, worlds, skinned figures with key-framed animations, delta
// morphs, splines and tables of contents, written with the engine's own stream writers. The
// stand-in disc's builders (and the stages' and bowlers' own builders) call these.
//
// Conventions: y is up; meshes are built in model space and may be transformed before they are
// turned into geometry; every triangle names a material slot (an index into the list handed to
// MkMeshToGeometry / MkMeshToWorld). Everything is deterministic.
#pragma once
#include "rpworld.h"
#include "rphanim.h"
#include "rpdmorph.h"
#include "rpspline.h"
#include "rttoc.h"

#include <string>
#include <vector>

// Attaches the world plug-in and the toolkits once (the engine need not be started to build).
void MkEngineReady();

struct MkTri {
    RwUInt32 v[3];  // a mesh may pass 65,536 vertices (worlds); geometry may not
    RwInt16 mat;
};

struct MkMesh {
    std::vector<RwV3d> pos;
    std::vector<RwV3d> nrm;
    std::vector<RwTexCoords> uv;
    std::vector<RwRGBA> col;  // prelit colours (white unless painted)
    std::vector<MkTri> tris;

    // Adds a vertex; returns its index.
    RwUInt32 Vertex(const RwV3d& p, const RwV3d& n, RwReal u, RwReal v, RwRGBA c = {255, 255, 255, 255});
    void Tri(RwUInt32 a, RwUInt32 b, RwUInt32 c, RwInt16 mat) { tris.push_back(MkTri{{a, b, c}, mat}); }
    void Quad(RwUInt32 a, RwUInt32 b, RwUInt32 c, RwUInt32 d,
              RwInt16 mat);  // a b c d counter-clockwise seen from the front
    void Append(const MkMesh& other);
    void Transform(const RwMatrix& m);  // points and normals
    void Translate(RwReal x, RwReal y, RwReal z);
    void Paint(RwRGBA c);  // every prelit colour
    // Prelit colour of every vertex from a sky light: ambient + (n.up clamped) x key, times tint.
    void Shade(RwRGBA tint, RwReal ambient, RwReal key);
};

// Shapes (centred on the origin unless said otherwise). Faces point outwards; texture
// coordinates run 0..1 over each face or around each surface of revolution.
MkMesh MkBox(RwReal sx, RwReal sy, RwReal sz, RwInt16 mat = 0);
// Along y from 0 to height; capped ends when caps.
MkMesh MkCylinder(RwReal radius, RwReal height, RwInt32 segments, bool caps = true, RwInt16 mat = 0);
// Surface of revolution about y of a profile of (radius, y) points, bottom to top.
MkMesh MkLathe(const std::vector<RwV2d>& profile, RwInt32 segments, RwInt16 mat = 0);
MkMesh MkSphere(RwReal radius, RwInt32 rings, RwInt32 segments, RwInt16 mat = 0);
// A grid on y = 0 over x in [-sx/2, sx/2], z in [-sz/2, sz/2], facing up; uv repeats uvScale times.
MkMesh MkPlane(RwReal sx, RwReal sz, RwInt32 nx, RwInt32 nz, RwReal uvScale = 1.0f, RwInt16 mat = 0);
// A strip between two polylines (left[i], right[i]) facing up; v runs along the strip.
MkMesh MkStrip(const std::vector<RwV3d>& left, const std::vector<RwV3d>& right, RwInt16 mat = 0);
// One character as a block letter: the glyph of a DejaVu face rasterised on a grid of cells
// height cells high, each filled cell extruded to depth (front face towards -z, baseline at
// y = 0). Seen from the front (a camera looking along +z, which shows world +x on its left)
// the letter reads normally: it runs from x = 0 towards -x; the advance (returned) is along -x. Empty when the face or glyph is missing. fontFile "" = the kit's
// default (DejaVu Sans Bold from PINVALE_FONT_FACES).
MkMesh MkText(char32_t ch, RwReal height, RwReal depth, RwInt32 cells = 12, RwReal* advance = nullptr,
              const std::string& fontFile = "", RwInt16 mat = 0);

// Materials: a colour and an optional texture name (the texture is looked up by name when the
// model is read).
struct MkMaterial {
    RwRGBA colour = {255, 255, 255, 255};
    std::string texture;  // "" for none
    std::string mask;
};

// Geometry flags from what the mesh carries: positions, normals, texture coordinates, prelit
// colours when prelit, light when lit.
RpGeometry* MkMeshToGeometry(const MkMesh& mesh, const std::vector<MkMaterial>& materials, bool prelit, bool lit);
// A clump with one atomic per (mesh, frame offset) pair, each on its own frame below the root;
// the first atomic is the first mesh.
RpClump* MkClump(const std::vector<MkMesh>& meshes, const std::vector<MkMaterial>& materials, bool prelit, bool lit,
                 const std::vector<RwV3d>* offsets = nullptr);
// A world of the mesh's triangles (split into sectors of at most 65,536 vertices), prelit and
// lit as asked, bounding box from the vertices.
RpWorld* MkMeshToWorld(const MkMesh& mesh, const std::vector<MkMaterial>& materials, bool prelit, bool lit);

// Stream bytes.
std::vector<RwUInt8> MkWriteClump(RpClump* clump);
std::vector<RwUInt8> MkWriteWorld(RpWorld* world);
std::vector<RwUInt8> MkWriteAnimation(const RtAnimAnimation* anim);
std::vector<RwUInt8> MkWriteDMorph(RpDMorphAnimation* anim);
std::vector<RwUInt8> MkWriteSpline(const RpSpline* spline);
// A table of contents, then the clumps in order (gids: four characters per clump, may be empty).
std::vector<RwUInt8> MkWriteClumpsWithTOC(const std::vector<RpClump*>& clumps, const std::vector<RwUInt32>& gids);
// Reads back what the writers wrote (NULL on failure); the read side the game uses.
RpClump* MkReadClump(const std::vector<RwUInt8>& bytes);
RpWorld* MkReadWorld(const std::vector<RwUInt8>& bytes);

// ---------------------------------------------------------------------------------------------
// Skinned figures
// ---------------------------------------------------------------------------------------------
struct MkBone {
    RwInt32 parent;  // index of an earlier bone, -1 for the root bone
    RwV3d offset;    // rest position relative to the parent
    RwV3d size;      // box drawn from the joint along +y (along -y when size.y < 0); zero: none
    RwRGBA colour;
};
// A figure: bones in depth-first order (parents before children). The clump's root frame holds
// one child frame per bone (the bone tree); the hierarchy rides on bone 0's frame with node ids
// equal to bone indices; one skinned atomic holds a box per bone, each vertex weighted fully to
// its bone (and half to the parent for the lowest ring when blend is set).
RpClump* MkFigure(const std::vector<MkBone>& bones, bool lit, bool blend = true);
// A humanoid: pelvis 0 (the root, at half the height), legs 1-3 and 4-6, spine 7, chest 8,
// neck 9, head 10, left arm 11-13, right arm 14-16 (16 the right hand); bones past 17 form a
// chain of small segments below the right hand; fewer than 17 cut the list. The head's top is
// at height. Limbs hang from their joints (negative box heights: boxes below the joint).
std::vector<MkBone> MkHumanoidBones(RwInt32 numBones, RwReal height);

// One rotation track per bone: key times and rotations (axis-angle, degrees) about the rest pose.
struct MkBoneKey {
    RwReal time;
    RwV3d axis;
    RwReal angle;
    RwV3d move;  // added to the bone's rest offset
};
// A standard hierarchical animation for the bones (every bone gets keys at 0 and duration at
// least; tracks[b] adds keys for bone b). Keys are ordered as the interpolator needs them.
RtAnimAnimation* MkBoneAnimation(const std::vector<MkBone>& bones, const std::vector<std::vector<MkBoneKey>>& tracks,
                                 RwReal duration);

// A key of a general track: a rotation and a translation (the bone's whole local transform).
struct MkQuatKey {
    RwReal time;
    RtQuat q;
    RwV3d t;
};
// A standard hierarchical animation from one track per bone (every bone gets keys at 0 and
// duration at least: the first key is repeated at 0, the last held to the end).
RtAnimAnimation* MkQuatAnimation(const std::vector<std::vector<MkQuatKey>>& tracks, RwReal duration);

// Delta morphs: a target on the geometry of a clump's first atomic (one delta per vertex; a
// geometry takes one target, false when it has one already), and a looping animation of
// (start, end, duration) frames.
bool MkAddMorphTarget(RpClump* clump, const std::vector<RwV3d>& deltas, const char* name = "");
// Deltas moving every vertex of the first atomic along its normal by amount (times
// sin(y * frequency) when frequency is not 0).
std::vector<RwV3d> MkNormalDeltas(RpClump* clump, RwReal amount, RwReal frequency = 0);
struct MkMorphFrame {
    RwReal start, end, duration;
};
RpDMorphAnimation* MkDMorphAnimation(const std::vector<std::vector<MkMorphFrame>>& tracks, bool loop);
