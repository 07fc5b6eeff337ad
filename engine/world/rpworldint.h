// World-layer internals shared by the world objects, the toolkits and the tests. Not for game
// code. Objects are allocated as their struct followed by plug-in data (see core/rwinternal.h).
#pragma once
#include "core/rwinternal.h"
#include "rpworld.h"

#include <vector>

struct RpMaterial {
    RwTexture* texture;
    RwRGBA color;
    RwSurfaceProperties surfaceProps;
    RwInt32 refCount;
};
extern rwPluginRegistry _rpMaterialRegistry;

struct RpMorphTarget {
    RpGeometry* parentGeom;
    RwSphere boundingSphere;
    RwV3d* verts;
    RwV3d* normals;
};

struct RpGeometry {
    RwUInt32 flags;
    RwInt32 numVertices;
    RwInt32 numTriangles;
    RwInt32 numMorphTargets;
    RwInt32 numTexCoordSets;
    RpTriangle* triangles;
    RwRGBA* preLitLum;
    RwTexCoords* texCoords[2];
    RpMorphTarget* morphTarget;
    RpMaterial** materials;
    RwInt32 numMaterials;
    RwInt32 maxMaterials;
    RwInt32 refCount;
    RwInt32 lockMode;     // nonzero while locked
    RwUInt32 generation;  // bumps at every unlock: the data the renderer draws from changed
};
extern rwPluginRegistry _rpGeometryRegistry;

struct RpLight {
    RwObjectHasFrame frameLink;
    RpLightType type;
    RwRGBAReal color;
    RwReal radius;
    RwReal coneAngle;
    RwUInt32 flags;
    RpWorld* world;
    RpClump* clump;
};
extern rwPluginRegistry _rpLightRegistry;

struct RpAtomic {
    RwObjectHasFrame frameLink;
    RwUInt32 flags;
    RpGeometry* geometry;
    RpClump* clump;
    RpWorld* world;
    RwSphere worldBoundingSphere;
    RwBool worldSphereStale;
    RpAtomicCallBackRender renderCallBack;
};
extern rwPluginRegistry _rpAtomicRegistry;

struct RpClump {
    RwObject object;  // parent = the root frame
    std::vector<RpAtomic*>* atomics;
    std::vector<RpLight*>* lights;
    std::vector<RwCamera*>* cameras;
    RpWorld* world;
};
extern rwPluginRegistry _rpClumpRegistry;

// A piece of a world's static geometry (at most 65,536 vertices; a world has any number).
struct RpWorldSector {
    RpWorld* world;
    RwInt32 numVertices;
    RwInt32 numTriangles;
    RwInt32 numTexCoordSets;
    RwV3d* vertices;
    RwV3d* normals;     // NULL unless the world has rpGEOMETRYNORMALS
    RwRGBA* preLitLum;  // NULL unless the world has rpGEOMETRYPRELIT
    RwTexCoords* texCoords[2];
    RpTriangle* triangles;  // matIndex indexes the world's materials
    RwBBox bbox;
    RwBool matFXEnabled;
};

struct RpWorld {
    RwBBox bbox;
    RwUInt32 flags;  // rpGEOMETRY* flags of the static geometry
    std::vector<RpWorldSector*>* sectors;
    std::vector<RpMaterial*>* materials;
    std::vector<RpClump*>* clumps;
    std::vector<RpAtomic*>* atomics;  // every atomic in the world (with those of its clumps)
    std::vector<RpLight*>* lights;
    std::vector<RwCamera*>* cameras;
};
extern rwPluginRegistry _rpWorldRegistry;

// Depth-first list of a frame tree (the frame first, then each child's subtree in order).
void _rpFrameListOf(RwFrame* root, std::vector<RwFrame*>* out);
// Run after a clump clone: frames[k] of the source became dstFrames[k] of the clone.
typedef void (*rpClumpCloneHook)(RpClump* src, RpClump* dst, const std::vector<RwFrame*>* srcFrames,
                                 const std::vector<RwFrame*>* dstFrames);
void _rpAddClumpCloneHook(rpClumpCloneHook hook);

// Building worlds (the writers' side): a new sector with zeroed arrays for the world's flags
// (vertices, triangles; normals, prelit colours and texture coordinates as the flags say), and
// the index of a material in the world's list (added with one more reference when new).
RpWorldSector* _rpWorldAddSector(RpWorld* world, RwInt32 numVertices, RwInt32 numTriangles);
RwInt32 _rpWorldMaterialIndex(RpWorld* world, RpMaterial* material);
// Sets the static geometry's rpGEOMETRY* flags (before adding sectors).
inline void _rpWorldSetFlags(RpWorld* world, RwUInt32 flags) { world->flags = flags; }
// Recomputes each sector's box (and the world's box when it was empty).
void _rpWorldUpdateBounds(RpWorld* world);

// ---------------------------------------------------------------------------------------------
// Extension chunks: toolkits register readers and writers of their data in the extension
// chunk that follows a geometry, atomic, material or frame in a stream.
// ---------------------------------------------------------------------------------------------
enum rpExtClass { rpEXTGEOMETRY = 0, rpEXTATOMIC, rpEXTMATERIAL, rpEXTFRAME, rpEXTCOUNT };
// Writes the data of object (without a chunk header); NULL on failure.
typedef RwStream* (*rpExtWrite)(RwStream* stream, const void* object);
// Size in bytes the writer will write; 0: nothing to write (no chunk).
typedef RwInt32 (*rpExtGetSize)(const void* object);
// Reads length bytes of data into object; NULL on failure.
typedef RwStream* (*rpExtRead)(RwStream* stream, RwInt32 length, void* object);
RwBool _rpExtRegister(rpExtClass cls, RwUInt32 chunkID, rpExtRead read, rpExtWrite write, rpExtGetSize size);
RwUInt32 _rpExtSize(rpExtClass cls, const void* object);  // whole extension chunk incl. header
RwStream* _rpExtWrite(rpExtClass cls, RwStream* stream, const void* object);
// Reads an extension chunk (header included) and hands each known sub-chunk to its reader.
RwStream* _rpExtRead(rpExtClass cls, RwStream* stream, void* object);

// Material lists and geometry chunks (geometry: the stream at the chunk's contents).
RwUInt32 _rpMaterialListSize(RpMaterial* const* mats, RwInt32 n);
RwBool _rpMaterialListWrite(RpMaterial* const* mats, RwInt32 n, RwStream* s);
RwBool _rpMaterialListRead(RwStream* s, std::vector<RpMaterial*>* out);
RwUInt32 _rpGeometryStreamGetSize(const RpGeometry* g);  // whole chunk
RpGeometry* _rpGeometryReadBody(RwStream* s);

// Stream helpers (little-endian numbers, bounded reads).
RwBool _rpReadChunk(RwStream* stream, RwUInt32 type, RwUInt32* length);
RwBool _rpReadInts(RwStream* stream, RwInt32* out, RwInt32 count);
RwBool _rpReadReals(RwStream* stream, RwReal* out, RwInt32 count);
RwBool _rpWriteInts(RwStream* stream, const RwInt32* v, RwInt32 count);
RwBool _rpWriteReals(RwStream* stream, const RwReal* v, RwInt32 count);
RwBool _rpReadString(RwStream* stream, RwChar* out, RwInt32 size);  // a string chunk
RwBool _rpWriteString(RwStream* stream, const RwChar* s);
RwUInt32 _rpStringSize(const RwChar* s);

// ---------------------------------------------------------------------------------------------
// Drawing: one mesh (world-space or model-space vertices) through the current camera, lit.
// ---------------------------------------------------------------------------------------------
struct rpMeshSource {
    RwInt32 numVertices;
    const RwV3d* vertices;         // already skinned / morphed
    const RwV3d* normals;          // may be NULL
    const RwRGBA* preLit;          // may be NULL
    const RwTexCoords* texCoords;  // set 0, may be NULL
    RwInt32 numTriangles;
    const RpTriangle* triangles;
    RpMaterial* const* materials;
    RwInt32 numMaterials;
    RwUInt32 flags;       // rpGEOMETRY* flags
    const RwMatrix* ltm;  // NULL: vertices are in world space
    RpWorld* world;       // lights come from here (NULL: unlit)
    RwBool isWorld;       // world geometry: lights flagged rpLIGHTLIGHTWORLD
    RwBool matFX;         // material effects enabled for this draw
};
void _rpDrawMesh(const rpMeshSource* mesh);
// The final colour of the first triangle's first vertex (recorded with atomic draws).
RwRGBA _rpMeshFirstColour(const rpMeshSource* mesh);

// Per-vertex colour: (prelit + ambient + sum of directional n.l) x material colour, clamped.
struct rpLighting {
    RwRGBAReal ambient;
    RwInt32 numDirectional;
    RwV3d direction[8];  // towards the light, world space
    RwRGBAReal color[8];
    RwBool any;
};
void _rpLightingGather(RpWorld* world, RwBool isWorld, rpLighting* out);

// Hooks the toolkits install: the vertices an atomic is drawn with this time (skinning, delta
// morphs). Return TRUE when outVerts (and outNormals, when the input has normals) were filled
// from the input (world space when *worldSpace is set).
typedef RwBool (*rpAtomicVertexHook)(RpAtomic* atomic, const RwV3d* inVerts, const RwV3d* inNormals,
                                     std::vector<RwV3d>* outVerts, std::vector<RwV3d>* outNormals, RwBool* worldSpace);
void _rpSetSkinHook(rpAtomicVertexHook hook);
// The vertices (and normals) an atomic is drawn with now, after delta morphs and skinning;
// FALSE when it is drawn straight from its geometry. *worldSpace: skinned (world space).
RwBool _rpAtomicPose(RpAtomic* atomic, std::vector<RwV3d>* verts, std::vector<RwV3d>* normals, RwBool* worldSpace);
void _rpSetDMorphHook(rpAtomicVertexHook hook);
// Material effects: whether effects are enabled on the atomic (installed by the matfx plug-in).
typedef RwBool (*rpAtomicQuery)(const RpAtomic* atomic);
void _rpSetMatFXQuery(rpAtomicQuery query);
// The environment-map pass for a material (installed by the matfx plug-in).
typedef void (*rpMatFXPass)(const rpMeshSource* mesh, RwInt32 matIndex, const std::vector<RwIm3DVertex>& verts,
                            const std::vector<RwImVertexIndex>& indices, const RwV3d* worldNormals);
void _rpSetMatFXPass(rpMatFXPass pass);

// Small maths used across the world layer (independent of the core's vector calls).
inline RwV3d _rpV3(RwReal x, RwReal y, RwReal z) { return RwV3d{x, y, z}; }
RwV3d _rpXformPoint(const RwV3d& p, const RwMatrix& m);
RwV3d _rpXformVector(const RwV3d& v, const RwMatrix& m);
void _rpMatrixMul(RwMatrix* out, const RwMatrix& a, const RwMatrix& b);  // p * a * b
RwBool _rpMatrixInvert(RwMatrix* out, const RwMatrix& m);
void _rpMatrixIdentity(RwMatrix* m);
RwReal _rpDot(const RwV3d& a, const RwV3d& b);
RwV3d _rpCross(const RwV3d& a, const RwV3d& b);
RwV3d _rpNormalize(const RwV3d& v);
// Bounding sphere of points (centre of the box, radius to the farthest point).
RwSphere _rpSphereOfPoints(const RwV3d* points, RwInt32 count);
