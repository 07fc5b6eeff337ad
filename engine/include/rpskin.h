// Skinning: a geometry's vertices follow up to four bones of an animation hierarchy.
#pragma once
#include "rwcore.h"
#include "rpworld.h"
#include "rphanim.h"

struct RpSkin;

struct RwMatrixWeights {
    RwReal w0, w1, w2, w3;
};

RwBool RpSkinPluginAttach();
RpSkin* RpSkinGeometryGetSkin(RpGeometry* geometry);
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin);
RpSkin* RpSkinCreate(RwUInt32 numVertices, RwUInt32 numBones, RwMatrixWeights* vertexWeights, RwUInt32* vertexIndices,
                     RwMatrix* inverseMatrices);
RpSkin* RpSkinDestroy(RpSkin* skin);
RwUInt32 RpSkinGetNumBones(RpSkin* skin);
const RwMatrixWeights* RpSkinGetVertexBoneWeights(RpSkin* skin);
const RwUInt32* RpSkinGetVertexBoneIndices(RpSkin* skin);
const RwMatrix* RpSkinGetSkinToBoneMatrices(RpSkin* skin);
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic);
RwBool RpSkinAtomicSetType(RpAtomic* atomic, RwInt32 type);
// Splits a skinned atomic's geometry so that no draw uses more than boneLimit bones (the console
// limit is 10). Every draw here is one batch with any number of bones, so nothing changes;
// returns the atomic (NULL for an atomic without a skinned geometry).
RpAtomic* RtSkinSplitAtomicSplitGeometry(RpAtomic* atomic, RwUInt32 boneLimit);
