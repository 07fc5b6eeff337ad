// Hierarchical animation: a hierarchy of nodes (bones) over a frame tree, driven by an
// animation interpolator; the hierarchy's matrix array holds world-space bone matrices after
// RpHAnimHierarchyUpdateMatrices and may be edited before drawing (used as edited).
#pragma once
#include "rwcore.h"
#include "rtanim.h"
#include "rtquat.h"

// Poses a tree of bones from key frames and gives the result as an array of matrices. A hierarchy
// keeps its nodes in a flat array and points to the interpolator that carries its current
// animation. The caller first sets or advances the time, which changes the interpolated frames,
// and then calls RpHAnimHierarchyUpdateMatrices to turn those into matrices. Edits to the matrices
// belong between that call and the drawing, because the next update writes them again.
#define rpHANIMSTDKEYFRAMETYPEID 0x1

// Bits to combine, for example 0x1000 | 0x2000 = 0x3000. In C++ the OR of two of these is an
// integer, so it needs a cast back before it can be passed as RpHAnimHierarchyFlag.
enum RpHAnimHierarchyFlag {
    rpHANIMHIERARCHYSUBHIERARCHY = 0x01,
    rpHANIMHIERARCHYNOMATRICES = 0x02,
    rpHANIMHIERARCHYUPDATEMODELLINGMATRICES = 0x1000,
    rpHANIMHIERARCHYUPDATELTMS = 0x2000,
    rpHANIMHIERARCHYLOCALSPACEMATRICES = 0x4000,
};
// These bits let a flat node array stand for a tree: a pushed parent matrix can be popped once a
// branch is done, so that a sibling starts from it. A node can carry both bits, 0x03.
enum RpHAnimNodeFlag {
    rpHANIMPOPPARENTMATRIX = 0x01,
    rpHANIMPUSHPARENTMATRIX = 0x02,
};

struct RpHAnimNodeInfo {
    RwInt32 nodeID;
    // The position in the node array, whereas nodeID is the caller's own number for the bone;
    // RpHAnimIDGetIndex turns the second into the first.
    RwInt32 nodeIndex;
    RwInt32 flags;
    RwFrame* pFrame;
};

struct RpHAnimHierarchy {
    RwInt32 flags;
    RwInt32 numNodes;
    RwMatrix* pMatrixArray;
    // The matrix block as allocated. pMatrixArray may point further in to meet alignment, so
    // memory is released through this pointer.
    void* pMatrixArrayUnaligned;
    RpHAnimNodeInfo* pNodeInfo;
    RwFrame* parentFrame;
    RpHAnimHierarchy* parentHierarchy;
    RwInt32 rootParentOffset;
    RtAnimInterpolator* currentAnim;
};

// Standard key frame: rotation and translation at a time.
struct RpHAnimKeyFrame {
    RpHAnimKeyFrame* prevFrame;
    RwReal time;
    RtQuat q;
    RwV3d t;
};
// The pose of one node at the current time: q and t are the mix of the two key frames pointed to,
// which lie on either side of that time.
struct RpHAnimInterpFrame {
    RpHAnimKeyFrame* keyFrame1;
    RpHAnimKeyFrame* keyFrame2;
    RtQuat q;
    RwV3d t;
};

RwBool RpHAnimPluginAttach();

RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, RwUInt32* nodeFlags, RwInt32* nodeIDs,
                                         RpHAnimHierarchyFlag flags, RwInt32 maxInterpKeyFrameSize);
RpHAnimHierarchy* RpHAnimHierarchyCreateFromHierarchy(RpHAnimHierarchy* hierarchy, RpHAnimHierarchyFlag flags,
                                                      RwInt32 maxInterpKeyFrameSize);
RpHAnimHierarchy* RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpHAnimHierarchySetFlags(RpHAnimHierarchy* hierarchy, RpHAnimHierarchyFlag flags);
RpHAnimHierarchyFlag RpHAnimHierarchyGetFlags(RpHAnimHierarchy* hierarchy);
// Binds the nodes to the frames below the hierarchy's frame (by node id).
RwBool RpHAnimHierarchyAttach(RpHAnimHierarchy* hierarchy);
RwBool RpHAnimHierarchyDetach(RpHAnimHierarchy* hierarchy);
RwBool RpHAnimHierarchyAttachFrameIndex(RpHAnimHierarchy* hierarchy, RwInt32 nodeIndex);
RwBool RpHAnimHierarchyDetachFrameIndex(RpHAnimHierarchy* hierarchy, RwInt32 nodeIndex);
RwBool RpHAnimHierarchyUpdateMatrices(RpHAnimHierarchy* hierarchy);
RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* hierarchy);
RwInt32 RpHAnimIDGetIndex(RpHAnimHierarchy* hierarchy, RwInt32 ID);
RwBool RpHAnimHierarchySetKeyFrameCallBacks(RpHAnimHierarchy* hierarchy, RwInt32 keyFrameTypeID);
RwBool RpHAnimHierarchySetCurrentAnim(RpHAnimHierarchy* hierarchy, RtAnimAnimation* anim);
RwBool RpHAnimHierarchySetCurrentAnimTime(RpHAnimHierarchy* hierarchy, RwReal time);
RwBool RpHAnimHierarchyAddAnimTime(RpHAnimHierarchy* hierarchy, RwReal time);
RwBool RpHAnimHierarchySubAnimTime(RpHAnimHierarchy* hierarchy, RwReal time);
RwBool RpHAnimHierarchyBlend(RpHAnimHierarchy* outHierarchy, RpHAnimHierarchy* inHierarchy1,
                             RpHAnimHierarchy* inHierarchy2, RwReal alpha);
RpHAnimHierarchy* RpHAnimHierarchySetAnimLoopCallBack(RpHAnimHierarchy* hierarchy, RtAnimCallBack callBack, void* data);
RpHAnimHierarchy* RpHAnimHierarchySetAnimCallBack(RpHAnimHierarchy* hierarchy, RtAnimCallBack callBack, RwReal time,
                                                  void* data);

RwBool RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpHAnimFrameGetHierarchy(RwFrame* frame);
RwBool RpHAnimFrameSetID(RwFrame* frame, RwInt32 id);
RwInt32 RpHAnimFrameGetID(RwFrame* frame);

// Standard key-frame scheme callbacks (rpHANIMSTDKEYFRAMETYPEID).
void RpHAnimKeyFrameApply(void* matrix, void* voidIFrame);
// The parameters are untyped so that the interpolator can drive other key frame layouts through
// the same signature. With keys at times 1.0 and 2.0, a time of 1.25 lies a quarter of the way
// from the first to the second.
void RpHAnimKeyFrameInterpolate(void* voidOut, void* voidIn1, void* voidIn2, RwReal time, void* customData);
void RpHAnimKeyFrameBlend(void* voidOut, void* voidIn1, void* voidIn2, RwReal alpha);
