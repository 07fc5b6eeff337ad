// World layer: worlds and their sectors, clumps, atomics, geometry and morph targets,
// materials, lights, and the intersection records shared with the collision toolkit.
//
// Lighting: a vertex's colour is (prelit colour + ambient + sum of directional n.l terms)
// times the material colour, clamped; see docs/engine.md.
#pragma once
#include "rwcore.h"

// Declares the scene and the calls that build, draw and query it. A world gathers clumps, atomics,
// lights and cameras; a clump groups such objects under one frame; an atomic ties a frame to a
// geometry, whose triangles pick vertices and materials by index. Drawing runs from the world or
// clump down through each atomic's render callback, which is where other code can step in.
// Geometries and materials are reference counted because they can be shared, so a change to one
// shows wherever it is used. The object types stay incomplete here, and callers reach them through
// accessors.
struct RpWorld;
struct RpWorldSector;
struct RpClump;
struct RpAtomic;
struct RpGeometry;
struct RpMorphTarget;
struct RpMaterial;
struct RpLight;

// Eight bytes with no padding. A vertex index is an unsigned 16-bit number, so a triangle cannot
// reach past vertex 65535 even though RpGeometryCreate takes 32-bit counts. matIndex is a position
// in the geometry's own material list, as used by RpGeometryGetMaterial.
struct RpTriangle {
    RwUInt16 vertIndex[3];
    RwInt16 matIndex;
};

// By RenderWare convention, a callback of this family returns its object to go on and NULL to end
// the walk early. The data pointer is handed through from the ForAll call unchanged.
typedef RpClump* (*RpClumpCallBack)(RpClump* clump, void* data);
typedef RpAtomic* (*RpAtomicCallBack)(RpAtomic* atomic, void* data);
// There is no data pointer here, so a render callback has to find its state from the atomic
// itself, for example in plug-in data at a registered offset.
typedef RpAtomic* (*RpAtomicCallBackRender)(RpAtomic* atomic);
typedef RpLight* (*RpLightCallBack)(RpLight* light, void* data);
typedef RpMaterial* (*RpMaterialCallBack)(RpMaterial* material, void* data);
typedef RpGeometry* (*RpGeometryCallBack)(RpGeometry* geometry, void* data);
typedef RpWorldSector* (*RpWorldSectorCallBack)(RpWorldSector* sector, void* data);
typedef RwCamera* (*RwCameraCallBackWorld)(RwCamera* camera, void* data);

// Attaches the world plug-in to the engine (before RwEngineOpen).
RwBool RpWorldPluginAttach();

// ---------------------------------------------------------------------------------------------
// Worlds
// ---------------------------------------------------------------------------------------------
RpWorld* RpWorldCreate(RwBBox* boundingBox);
RwBool RpWorldDestroy(RpWorld* world);
RpWorld* RpWorldStreamRead(RwStream* stream);
const RpWorld* RpWorldStreamWrite(const RpWorld* world, RwStream* stream);
RwUInt32 RpWorldStreamGetSize(const RpWorld* world);
// Draws the world's static geometry and every atomic in it through the current camera.
RpWorld* RpWorldRender(RpWorld* world);
RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump);
// Also needed for a fresh copy that should live elsewhere: RpClumpClone puts the copy into the
// source's world, so it has to be taken out before it is added to another one.
RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump);
RpWorld* RpWorldAddAtomic(RpWorld* world, RpAtomic* atomic);
RpWorld* RpWorldRemoveAtomic(RpWorld* world, RpAtomic* atomic);
RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light);
// Membership is separate from being the current camera. RwCameraGetWorld reports the world a
// camera was added to, while RpWorldRender draws through whichever camera is current at the time.
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldForAllClumps(RpWorld* world, RpClumpCallBack fpCallBack, void* pData);
RpWorld* RpWorldForAllAtomics(RpWorld* world, RpAtomicCallBack fpCallBack, void* pData);
RpWorld* RpWorldForAllLights(RpWorld* world, RpLightCallBack fpCallBack, void* pData);
RpWorld* RpWorldForAllMaterials(RpWorld* world, RpMaterialCallBack fpCallBack, void* pData);
RpWorld* RpWorldForAllWorldSectors(RpWorld* world, RpWorldSectorCallBack fpCallBack, void* pData);
const RwBBox* RpWorldGetBBox(const RpWorld* world);
RwInt32 RpWorldGetNumClumps(RpWorld* world);
RwInt32 RpWorldGetNumMaterials(const RpWorld* world);
RpMaterial* RpWorldGetMaterial(const RpWorld* world, RwInt32 matNum);
RpWorld* RwCameraGetWorld(const RwCamera* camera);
RpWorld* RpWorldSectorGetWorld(const RpWorldSector* sector);
RpWorldSector* RpWorldSectorForAllAtomics(RpWorldSector* sector, RpAtomicCallBack callback, void* pData);
// Reserves size bytes in each world for a plug-in and returns their offset inside the object, or a
// negative value on failure. Register before the first world is created, because objects already
// allocated have no room for the block. The other RegisterPlugin calls follow the same pattern for
// their own types.
RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpWorldGetPluginOffset(RwUInt32 pluginID);

// ---------------------------------------------------------------------------------------------
// Clumps
// ---------------------------------------------------------------------------------------------
RpClump* RpClumpCreate();
RwBool RpClumpDestroy(RpClump* clump);
// Deep copy with new frames sharing the geometry; the clone joins the source's world.
RpClump* RpClumpClone(RpClump* clump);
// By RenderWare convention the stream already stands inside a clump chunk, so the caller finds the
// chunk first with RwStreamFindChunk.
RpClump* RpClumpStreamRead(RwStream* stream);
RpClump* RpClumpStreamWrite(RpClump* clump, RwStream* stream);
RwUInt32 RpClumpStreamGetSize(RpClump* clump);
// Draws every atomic of the clump flagged for rendering (through each atomic's callback).
RpClump* RpClumpRender(RpClump* clump);
RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpAddLight(RpClump* clump, RpLight* light);
RpClump* RpClumpRemoveLight(RpClump* clump, RpLight* light);
RpClump* RpClumpAddCamera(RpClump* clump, RwCamera* camera);
RpClump* RpClumpRemoveCamera(RpClump* clump, RwCamera* camera);
RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callback, void* pData);
RpClump* RpClumpForAllLights(RpClump* clump, RpLightCallBack callback, void* pData);
RpClump* RpClumpForAllCameras(RpClump* clump, RwCameraCallBack callback, void* pData);
RwFrame* RpClumpGetFrame(const RpClump* clump);
// The clump's frame is the root for its contents: moving it carries along every atomic whose frame
// hangs below it.
RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame);
RpWorld* RpClumpGetWorld(const RpClump* clump);
RwInt32 RpClumpGetNumAtomics(RpClump* clump);
RwInt32 RpClumpGetNumLights(RpClump* clump);
RwInt32 RpClumpGetNumCameras(RpClump* clump);
RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginID);

// ---------------------------------------------------------------------------------------------
// Atomics
// ---------------------------------------------------------------------------------------------
enum RpAtomicFlag {
    // Independent bits, and RpAtomicSetFlags takes the whole set. To hide an atomic that has both
    // (0x05) and keep it open to collision tests, pass 0x01; passing 0 would switch off both.
    rpATOMICCOLLISIONTEST = 0x01,
    rpATOMICRENDER = 0x04,
};
enum RpAtomicSetGeomFlag {
    // Fits only when the new geometry lies within the old sphere. The spheres are then kept as
    // they are, and tests that rely on them, such as RpWorldForAllAtomicIntersections, would
    // otherwise miss parts that stick out.
    rpATOMICSAMEBOUNDINGSPHERE = 0x01,
};

RpAtomic* RpAtomicCreate();
RwBool RpAtomicDestroy(RpAtomic* atomic);
// Copy sharing the geometry, with no frame and in no clump or world.
RpAtomic* RpAtomicClone(RpAtomic* atomic);
// A clone starts without a frame, so it needs this call before it has a place in the world.
RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame);
RwFrame* RpAtomicGetFrame(const RpAtomic* atomic);
// Swapping the geometry marks the bounding spheres stale (unless rpATOMICSAMEBOUNDINGSPHERE).
RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32 flags);
// The pointer is borrowed. Code that keeps it beyond a later RpAtomicSetGeometry or
// RpAtomicDestroy should take its own reference with RpGeometryAddRef.
RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic);
RpClump* RpAtomicGetClump(const RpAtomic* atomic);
RpWorld* RpAtomicGetWorld(const RpAtomic* atomic);
RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags);
RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic);
// Model-space sphere (of the geometry's first morph target).
RwSphere* RpAtomicGetBoundingSphere(RpAtomic* atomic);
// World-space sphere, recomputed first when stale.
const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic);
// TRUE while the world-space sphere must be recomputed (frame moved or geometry swapped).
RwBool RpAtomicWorldBoundingSphereStale(const RpAtomic* atomic);
RpAtomic* RpAtomicRender(RpAtomic* atomic);
// To extend drawing instead of replacing it, save the result of RpAtomicGetRenderCallBack first
// and call that from the new callback. Calling RpAtomicRender on the same atomic from inside its
// callback would enter the callback again without end.
RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callback);
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic);
// The engine's own render callback (draws the geometry).
RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic);
RpAtomic* RpAtomicStreamRead(RwStream* stream);
RpAtomic* RpAtomicStreamWrite(RpAtomic* atomic, RwStream* stream);
RpAtomic* RpAtomicForAllWorldSectors(RpAtomic* atomic, RpWorldSectorCallBack callback, void* pData);
RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginID);

// ---------------------------------------------------------------------------------------------
// Geometry and morph targets (reference counted)
// ---------------------------------------------------------------------------------------------
enum RpGeometryFlag {
    // The format bits passed to RpGeometryCreate decide which vertex arrays exist. Positions, one
    // texture coordinate set, normals and lighting make 0x02 | 0x04 | 0x10 | 0x20 = 0x36; such a
    // geometry has no prelit colours and no second texture coordinate set.
    rpGEOMETRYTRISTRIP = 0x00000001,
    rpGEOMETRYPOSITIONS = 0x00000002,
    rpGEOMETRYTEXTURED = 0x00000004,
    rpGEOMETRYPRELIT = 0x00000008,
    rpGEOMETRYNORMALS = 0x00000010,
    rpGEOMETRYLIGHT = 0x00000020,
    rpGEOMETRYMODULATEMATERIALCOLOR = 0x00000040,
    rpGEOMETRYTEXTURED2 = 0x00000080,
};
enum RpGeometryLockMode {
    rpGEOMETRYLOCKPOLYGONS = 0x01,
    rpGEOMETRYLOCKVERTICES = 0x02,
    rpGEOMETRYLOCKNORMALS = 0x04,
    rpGEOMETRYLOCKPRELIGHT = 0x08,
    rpGEOMETRYLOCKTEXCOORDS = 0x10,
    // Covers the whole low byte, which is more than the five named parts, whose sum is 0x1f.
    rpGEOMETRYLOCKALL = 0xff,
};

RpGeometry* RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
RwBool RpGeometryDestroy(RpGeometry* geometry);
// Counts one more owner, and each owner ends with one RpGeometryDestroy. A new geometry has a
// count of 1; after this call it is 2, the first destroy brings it to 1 and leaves it usable, and
// the second frees it.
RpGeometry* RpGeometryAddRef(RpGeometry* geometry);
// Opens the arrays named by lockMode for writing. The mode should cover every array that is
// edited, since RpGeometryUnlock uses it to decide what must be prepared again for drawing.
RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode);
RpGeometry* RpGeometryUnlock(RpGeometry* geometry);
// Works on the shared vertex data, so every atomic that uses the geometry changes shape, clones
// included. To move a single atomic, change its frame instead.
RpGeometry* RpGeometryTransform(RpGeometry* geometry, const RwMatrix* matrix);
RpGeometry* RpGeometryStreamRead(RwStream* stream);
const RpGeometry* RpGeometryStreamWrite(const RpGeometry* geometry, RwStream* stream);
RwInt32 RpGeometryGetNumVertices(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumTriangles(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumMaterials(const RpGeometry* geometry);
RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 matNum);
RpTriangle* RpGeometryGetTriangles(const RpGeometry* geometry);
RwRGBA* RpGeometryGetPreLightColors(const RpGeometry* geometry);
// uvIndex 1 is the first texture-coordinate set, 2 the second (0 is taken as the first); NULL
// when the geometry has no such set.
RwTexCoords* RpGeometryGetVertexTexCoords(const RpGeometry* geometry, RwInt32 uvIndex);
RpMorphTarget* RpGeometryGetMorphTarget(const RpGeometry* geometry, RwInt32 morphTarget);
// Returns the index of the first new target, or -1 on failure. A geometry that has one target and
// gains two gets back 1, and the new ones are 1 and 2.
RwInt32 RpGeometryAddMorphTargets(RpGeometry* geometry, RwInt32 mtcount);
RpGeometry* RpGeometrySetFlags(RpGeometry* geometry, RwUInt32 flags);
RwUInt32 RpGeometryGetFlags(const RpGeometry* geometry);
RpGeometry* RpGeometryForAllMaterials(RpGeometry* geometry, RpMaterialCallBack fpCallBack, void* pData);
// The order of the three vertices sets the front face, so swapping any two turns the triangle
// around. The geometry can be const because the write goes through the triangle pointer.
RpGeometry* RpGeometryTriangleSetVertexIndices(const RpGeometry* geometry, RpTriangle* triangle, RwUInt16 vert1,
                                               RwUInt16 vert2, RwUInt16 vert3);
// Stores an index and not a pointer, so a material the geometry does not yet hold must first join
// its list. That is why the geometry is not const here.
RpGeometry* RpGeometryTriangleSetMaterial(RpGeometry* geometry, RpTriangle* triangle, RpMaterial* material);
RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginID);

RwV3d* RpMorphTargetGetVertices(const RpMorphTarget* morphTarget);
RwV3d* RpMorphTargetGetVertexNormals(const RpMorphTarget* morphTarget);
RwSphere* RpMorphTargetGetBoundingSphere(RpMorphTarget* morphTarget);
RpMorphTarget* RpMorphTargetSetBoundingSphere(RpMorphTarget* morphTarget, const RwSphere* boundingSphere);
// Only computes: the target is const and the result goes to the caller's sphere. After vertices
// have moved, pass that result to RpMorphTargetSetBoundingSphere, or the stored sphere still
// describes the old shape.
const RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* morphTarget, RwSphere* boundingSphere);

// ---------------------------------------------------------------------------------------------
// Materials (reference counted)
// ---------------------------------------------------------------------------------------------
RpMaterial* RpMaterialCreate();
RwBool RpMaterialDestroy(RpMaterial* material);
// Gives a separate material to edit. Without it, a new colour or texture on a shared material
// would show on every triangle that uses it.
RpMaterial* RpMaterialClone(RpMaterial* material);
RpMaterial* RpMaterialAddRef(RpMaterial* material);
// The material holds its own reference to the texture and lets go of the previous one, so the
// caller still has to release the reference it owns.
RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMaterialGetTexture(const RpMaterial* material);
// The colour multiplies the lit vertex colour. White leaves it as it is, while a red of 128 out of
// 255 turns a lit red of 0.8 into about 0.4.
RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color);
const RwRGBA* RpMaterialGetColor(const RpMaterial* material);
RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* surfaceProperties);
const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material);
RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID);

// ---------------------------------------------------------------------------------------------
// Lights
// ---------------------------------------------------------------------------------------------
enum RpLightType {
    // Types from 0x80 upwards have a position in space, while directional and ambient lights have
    // none, so a single comparison with 0x80 tells the two groups apart.
    rpNALIGHTTYPE = 0,
    rpLIGHTDIRECTIONAL = 1,
    rpLIGHTAMBIENT = 2,
    rpLIGHTPOINT = 0x80,
    rpLIGHTSPOT = 0x81,
    rpLIGHTSPOTSOFT = 0x82,
};
enum RpLightFlag {
    // Independent bits. A new light has both set, 0x03; passing 0x01 to RpLightSetFlags keeps it
    // on atomics and takes it off the world's static geometry.
    rpLIGHTLIGHTATOMICS = 0x01,
    rpLIGHTLIGHTWORLD = 0x02,
};

// A light of the type, colour white (1, 1, 1, 1), lighting atomics and the world.
RpLight* RpLightCreate(RwInt32 type);
RwBool RpLightDestroy(RpLight* light);
RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color);
const RwRGBAReal* RpLightGetColor(const RpLight* light);
// A directional light shines along the at axis of its frame, so turning the frame turns the light
// and moving it has no effect. An ambient light needs no frame.
RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame);
RwFrame* RpLightGetFrame(const RpLight* light);
RpLightType RpLightGetType(const RpLight* light);
RpLight* RpLightSetRadius(RpLight* light, RwReal radius);
RwReal RpLightGetRadius(const RpLight* light);
// Matters for the two spot types. The angle is in radians, measured from the light's axis to the
// edge of the cone.
RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle);
RwReal RpLightGetConeAngle(const RpLight* light);
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags);
RwUInt32 RpLightGetFlags(const RpLight* light);
RpWorld* RpLightGetWorld(const RpLight* light);
RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpLightGetPluginOffset(RwUInt32 pluginID);

// ---------------------------------------------------------------------------------------------
// Intersections (tests of lines, points, spheres and boxes against atomics and world triangles)
// ---------------------------------------------------------------------------------------------
enum RpIntersectType {
    rpINTERSECTNONE = 0,
    rpINTERSECTLINE,
    rpINTERSECTPOINT,
    rpINTERSECTSPHERE,
    rpINTERSECTBOX,
    rpINTERSECTATOMIC,
};
// The members share the same storage, so writing one overwrites the others, and only the member
// that matches the record's type may be read.
union RpIntersectData {
    RwLine line;
    RwV3d point;
    RwSphere sphere;
    RwBBox box;
    void* object;
};
struct RpIntersection {
    // Fill this and type together before a query. For a line, set t.line and rpINTERSECTLINE; a
    // type left from an earlier query would make the same bytes be read as another shape.
    RpIntersectData t;
    RpIntersectType type;
};
// A triangle met by a collision query: normal = (v1 - v0) x (v2 - v0) normalised (the side the
// vertices run counter-clockwise around, the front face), point = v0, index = the triangle's
// index in its sector or geometry.
struct RpCollisionTriangle {
    // Worked through: v0 = (0, 0, 0), v1 = (1, 0, 0) and v2 = (0, 1, 0) give (0, 0, 1). Exchanging
    // v1 and v2 gives (0, 0, -1).
    RwV3d normal;
    RwV3d point;
    RwInt32 index;
    // Pointers and not copies, so a callback that needs the corners after it returns should copy
    // the vectors.
    RwV3d* vertices[3];
};
// The triangle's index leads back to its surface: use it in RpGeometryGetTriangles, then pass that
// entry's matIndex to RpGeometryGetMaterial.
typedef RpCollisionTriangle* (*RpIntersectionCallBackGeometryTriangle)(RpIntersection* intersection,
                                                                       RpCollisionTriangle* collTriangle,
                                                                       RwReal distance, void* data);
// The sector is passed because the triangle index counts within it. Two sectors can both report
// index 0, so a stored hit needs the sector as well.
typedef RpCollisionTriangle* (*RpIntersectionCallBackWorldTriangle)(RpIntersection* intersection, RpWorldSector* sector,
                                                                    RpCollisionTriangle* collTriangle, RwReal distance,
                                                                    void* data);
typedef RpAtomic* (*RpIntersectionCallBackAtomic)(RpIntersection* intersection, RpWorldSector* sector, RpAtomic* atomic,
                                                  RwReal distance, void* data);

// Every atomic of the world whose bounding sphere meets the primitive; distance along a line
// (0..1) to the sphere, else 0.
RpWorld* RpWorldForAllAtomicIntersections(RpWorld* world, RpIntersection* intersection,
                                          RpIntersectionCallBackAtomic callBack, void* data);
// Every triangle of the atomic's geometry (world space) meeting the primitive.
RpAtomic* RpAtomicForAllIntersections(RpAtomic* atomic, RpIntersection* intersection,
                                      RpIntersectionCallBackGeometryTriangle callBack, void* data);
