// Animation toolkit: keyframe animations of any registered interpolation scheme and the
// interpolators that play them. Animations are streamed in chunk 0x1B.
#pragma once
#include "rwcore.h"

struct RtAnimAnimation;
struct RtAnimInterpolator;

typedef void RtAnimKeyFrameApplyCallBack(void* result, void* voidIFrame);
typedef void RtAnimKeyFrameBlendCallBack(void* voidOut, void* voidIn1, void* voidIn2, RwReal alpha);
typedef void RtAnimKeyFrameInterpolateCallBack(void* voidOut, void* voidIn1, void* voidIn2, RwReal time,
                                               void* customData);
typedef void RtAnimKeyFrameAddCallBack(void* voidOut, void* voidIn1, void* voidIn2);
typedef void RtAnimKeyFrameMulRecipCallBack(void* voidFrame, void* voidStart);
typedef RtAnimAnimation* RtAnimKeyFrameStreamReadCallBack(RwStream* stream, RtAnimAnimation* animation);
typedef RwBool RtAnimKeyFrameStreamWriteCallBack(const RtAnimAnimation* animation, RwStream* stream);
typedef RwInt32 RtAnimKeyFrameStreamGetSizeCallBack(const RtAnimAnimation* animation);
typedef RtAnimInterpolator* (*RtAnimCallBack)(RtAnimInterpolator* animInstance, void* data);

// An interpolation scheme: its type id, the sizes of an interpolated and a stored key frame,
// and the callbacks that work on key frames.
struct RtAnimInterpolatorInfo {
    RwInt32 typeID;
    RwInt32 interpKeyFrameSize;
    RwInt32 animKeyFrameSize;
    RtAnimKeyFrameApplyCallBack* keyFrameApplyCB;
    RtAnimKeyFrameBlendCallBack* keyFrameBlendCB;
    RtAnimKeyFrameInterpolateCallBack* keyFrameInterpolateCB;
    RtAnimKeyFrameAddCallBack* keyFrameAddCB;
    RtAnimKeyFrameMulRecipCallBack* keyFrameMulRecipCB;
    RtAnimKeyFrameStreamReadCallBack* keyFrameStreamReadCB;
    RtAnimKeyFrameStreamWriteCallBack* keyFrameStreamWriteCB;
    RtAnimKeyFrameStreamGetSizeCallBack* keyFrameStreamGetSizeCB;
    RwInt32 customDataSize;
};

// Every stored key frame starts with this header (previous key frame of the node, its time).
struct RtAnimKeyFrameHeader {
    void* prevFrame;
    RwReal time;
};

struct RtAnimAnimation {
    RtAnimInterpolatorInfo* interpInfo;
    RwInt32 numFrames;
    RwInt32 flags;
    RwReal duration;
    void* pFrames;
    void* customData;
};

// Interpolated key frames of numNodes nodes follow the record in memory.
struct RtAnimInterpolator {
    RtAnimAnimation* pCurrentAnim;
    RwReal currentTime;
    void* pNextFrame;
    RtAnimCallBack pAnimCallBack;
    void* pAnimCallBackData;
    RwReal animCallBackTime;
    RtAnimCallBack pAnimLoopCallBack;
    void* pAnimLoopCallBackData;
    RwInt32 maxInterpKeyFrameSize;
    RwInt32 currentInterpKeyFrameSize;
    RwInt32 currentAnimKeyFrameSize;
    RwInt32 numNodes;
    RwBool isSubInterpolator;
    RwInt32 offsetInParent;
    RtAnimInterpolator* parentAnimation;
    RtAnimKeyFrameApplyCallBack* keyFrameApplyCB;
    RtAnimKeyFrameBlendCallBack* keyFrameBlendCB;
    RtAnimKeyFrameInterpolateCallBack* keyFrameInterpolateCB;
    RtAnimKeyFrameAddCallBack* keyFrameAddCB;
};
#define rtANIMGETINTERPFRAME(anim, nodeIndex)                                                                          \
    ((void*)(((RwUInt8*)(&((anim)[1])) + ((nodeIndex) * (anim)->currentInterpKeyFrameSize))))

RwBool RtAnimInitialize();
RwBool RtAnimRegisterInterpolationScheme(RtAnimInterpolatorInfo* interpolatorInfo);
RtAnimInterpolatorInfo* RtAnimGetInterpolatorInfo(RwInt32 typeID);

RtAnimAnimation* RtAnimAnimationCreate(RwInt32 typeID, RwInt32 numFrames, RwInt32 flags, RwReal duration);
RwBool RtAnimAnimationDestroy(RtAnimAnimation* animation);
// Reads "<name>" (an .ANM file holding one animation chunk) through the file interface.
RtAnimAnimation* RtAnimAnimationRead(const RwChar* filename);
RwBool RtAnimAnimationWrite(const RtAnimAnimation* animation, const RwChar* filename);
RtAnimAnimation* RtAnimAnimationStreamRead(RwStream* stream);
RwBool RtAnimAnimationStreamWrite(const RtAnimAnimation* animation, RwStream* stream);
RwInt32 RtAnimAnimationStreamGetSize(const RtAnimAnimation* animation);
RwUInt32 RtAnimAnimationGetNumNodes(const RtAnimAnimation* animation);
RwInt32 RtAnimAnimationGetTypeID(RtAnimAnimation* animation);

RtAnimInterpolator* RtAnimInterpolatorCreate(RwInt32 numNodes, RwInt32 maxInterpKeyFrameSize);
void RtAnimInterpolatorDestroy(RtAnimInterpolator* anim);
RwBool RtAnimInterpolatorSetCurrentAnim(RtAnimInterpolator* animI, RtAnimAnimation* anim);
RtAnimAnimation* RtAnimInterpolatorGetCurrentAnim(RtAnimInterpolator* animI);
RwBool RtAnimInterpolatorSetKeyFrameCallBacks(RtAnimInterpolator* anim, RwInt32 keyFrameTypeID);
// Time past the end wraps (the loop callback runs); negative steps play backwards.
RwBool RtAnimInterpolatorSetCurrentTime(RtAnimInterpolator* anim, RwReal time);
RwBool RtAnimInterpolatorAddAnimTime(RtAnimInterpolator* anim, RwReal time);
RwBool RtAnimInterpolatorSubAnimTime(RtAnimInterpolator* anim, RwReal time);
void RtAnimInterpolatorSetAnimLoopCallBack(RtAnimInterpolator* anim, RtAnimCallBack callBack, void* data);
void RtAnimInterpolatorSetAnimCallBack(RtAnimInterpolator* anim, RtAnimCallBack callBack, RwReal time, void* data);
RwBool RtAnimInterpolatorBlend(RtAnimInterpolator* outAnim, RtAnimInterpolator* inAnim1, RtAnimInterpolator* inAnim2,
                               RwReal alpha);
