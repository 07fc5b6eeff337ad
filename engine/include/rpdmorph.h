// Delta morphing: a geometry carries delta targets (vertex offsets); an atomic blends them by
// weights that a delta-morph animation drives over time (looping).
#pragma once
#include "rwcore.h"
#include "rpworld.h"

// Sets up morphing in two halves: a geometry holds a numbered table of targets, and an animation
// holds a track of frames per target. An atomic joins the two, taking an animation through
// RpDMorphAtomicSetAnimation and moving it on through RpDMorphAtomicAddTime. Target slots are
// created first and then filled by index, and a track likewise gets its frames before their values
// are set. A track names its target by index, so the numbering has to agree between the geometry
// and the animation.
struct RpDMorphTarget;
struct RpDMorphAnimation;

// Separate bits, so a mask can combine them: vertices with normals is 0x02 | 0x10 = 0x12. The four
// non-zero values equal the RpGeometryFlag bits for positions, first texture coordinates, prelit
// colours and normals, so renumbering one enum would break that match.
enum RpDMorphType {
    rpDMORPHNULL = 0,
    rpDMORPHVERTICES = 0x02,
    rpDMORPHNORMALS = 0x10,
    rpDMORPHPRELITS = 0x08,
    rpDMORPHTEXCOORDS = 0x04,
};

RwBool RpDMorphPluginAttach();
RpGeometry* RpDMorphGeometryCreateDMorphTargets(RpGeometry* geometry, RwUInt32 number);
RpGeometry* RpDMorphGeometryDestroyDMorphTargets(RpGeometry* geometry);
RwUInt32 RpDMorphGeometryGetNumDMorphTargets(const RpGeometry* geometry);
RpDMorphTarget* RpDMorphGeometryGetDMorphTarget(const RpGeometry* geometry, RwUInt32 index);
RpGeometry* RpDMorphGeometryAddDMorphTarget(RpGeometry* geometry, RwUInt32 index, RwV3d* vertices, RwV3d* normals,
                                            RwRGBA* preLightColors, RwTexCoords* texCoords, RwUInt32 flags);
RpDMorphTarget* RpDMorphTargetSetName(RpDMorphTarget* dMorphTarget, const RwChar* name);
const RwChar* RpDMorphTargetGetName(RpDMorphTarget* dMorphTarget);

RpAtomic* RpDMorphAtomicInitalize(RpAtomic* atomic);
RpAtomic* RpDMorphAtomicInitialize(RpAtomic* atomic);
RwReal* RpDMorphAtomicGetDMorphValues(RpAtomic* atomic);
RpAtomic* RpDMorphAtomicSetAnimation(RpAtomic* atomic, RpDMorphAnimation* animation);
RpDMorphAnimation* RpDMorphAtomicGetAnimation(const RpAtomic* atomic);
RpAtomic* RpDMorphAtomicAddTime(RpAtomic* atomic, RwReal time);
RwReal RpDMorphAtomicGetAnimTime(const RpAtomic* atomic);
RpAtomic* RpDMorphAtomicSetAnimLoopCallBack(RpAtomic* atomic, RpAtomic* (*callBack)(RpAtomic*, void*), void* data);

RpDMorphAnimation* RpDMorphAnimationCreate(RwUInt32 numDMorphTargets);
RpDMorphAnimation* RpDMorphAnimationDestroy(RpDMorphAnimation* anim);
RwUInt32 RpDMorphAnimationGetNumDMorphTargets(RpDMorphAnimation* animation);
RpDMorphAnimation* RpDMorphAnimationCreateFrames(RpDMorphAnimation* anim, RwUInt32 dMorphTargetIndex,
                                                 RwUInt32 numFrames);
// Each frame names its successor, so a track is a chain and need not run in index order: with
// frames 0 and 1, a nextFrame of 0 on frame 1 leads back to the start.
RpDMorphAnimation* RpDMorphAnimationFrameSet(RpDMorphAnimation* anim, RwUInt32 dMorphTargetIndex, RwUInt32 frameIndex,
                                             RwReal startValue, RwReal endValue, RwReal duration, RwInt32 nextFrame);
// The number of frames of a track (0 for a bad index), and one frame's values (NULL for a bad index).
RwUInt32 RpDMorphAnimationGetNumFrames(RpDMorphAnimation* anim, RwUInt32 dMorphTargetIndex);
RpDMorphAnimation* RpDMorphAnimationFrameGet(RpDMorphAnimation* anim, RwUInt32 dMorphTargetIndex, RwUInt32 frameIndex,
                                             RwReal* startValue, RwReal* endValue, RwReal* duration,
                                             RwInt32* nextFrame);
RpDMorphAnimation* RpDMorphAnimationRead(const RwChar* filename);
RpDMorphAnimation* RpDMorphAnimationWrite(RpDMorphAnimation* animation, const RwChar* filename);
RpDMorphAnimation* RpDMorphAnimationStreamRead(RwStream* stream);
RpDMorphAnimation* RpDMorphAnimationStreamWrite(RpDMorphAnimation* animation, RwStream* stream);
RwInt32 RpDMorphAnimationStreamGetSize(RpDMorphAnimation* animation);
