// Key-frame animations and their interpolators.
//
// Key frames are stored in the order they are needed: each node's first key (time 0), then each
// node's second key, then every further key in the order of its predecessor's time (ties by
// node). An interpolator keeps, per node, the two keys that bracket the current time; the next
// stored key replaces a node's pair as soon as the time passes the key it follows.
#include "rtanim.h"

#include "core/rwinternal.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Plays key-frame animations whose key format is supplied by registered interpolation schemes. A
// scheme must be registered before an animation of its type can be created or read, and
// RtAnimInterpolatorSetCurrentAnim then binds the animation to an interpolator. Time changes end
// in StepTo, which only moves forward through the stored keys, so going back means Rewind and a
// replay from time 0. Interpolate finally calls the scheme to compute each node's frame, and
// RtAnimInterpolatorBlend combines the frames of two interpolators into a third.
struct InterpHeader {
    // The two keys open a node's interpolated frame and the scheme's own data shares the same
    // block, which is why smaller frame sizes are refused.
    RtAnimKeyFrameHeader* k1;
    RtAnimKeyFrameHeader* k2;
};
std::vector<RtAnimInterpolatorInfo>& Schemes()
{
    // Created on first use, so a scheme can be registered even from another file's static
    // initialiser.
    static std::vector<RtAnimInterpolatorInfo> schemes;
    return schemes;
}
const RwInt32 kMaxFrames = 1 << 20;

// Steps by the scheme's key size, as the key type is unknown here. i may equal numFrames, which
// gives the end address StepTo compares with.
RtAnimKeyFrameHeader* KeyAt(const RtAnimAnimation* a, RwInt32 i)
{
    return (RtAnimKeyFrameHeader*)((RwUInt8*)a->pFrames + (size_t)i * a->interpInfo->animKeyFrameSize);
}
InterpHeader* InterpAt(RtAnimInterpolator* I, RwInt32 node) { return (InterpHeader*)rtANIMGETINTERPFRAME(I, node); }
}  // namespace

RwBool RtAnimInitialize() { return TRUE; }

RwBool RtAnimRegisterInterpolationScheme(RtAnimInterpolatorInfo* info)
{
    // Keys and frames are accessed here through the two header types, so a scheme's sizes must at
    // least cover those.
    if (!info || info->interpKeyFrameSize < (RwInt32)sizeof(InterpHeader) ||
        info->animKeyFrameSize < (RwInt32)sizeof(RtAnimKeyFrameHeader))
        return FALSE;
    for (RtAnimInterpolatorInfo& s : Schemes())
        if (s.typeID == info->typeID) {
            // Registering a type again overwrites its entry in place; animations that point at the
            // entry see the new scheme. The caller's struct is copied and need not be kept.
            s = *info;
            return TRUE;
        }
    Schemes().push_back(*info);
    return TRUE;
}

RtAnimInterpolatorInfo* RtAnimGetInterpolatorInfo(RwInt32 typeID)
{
    for (RtAnimInterpolatorInfo& s : Schemes())
        if (s.typeID == typeID)
            return &s;
    return NULL;
}

// Returns zeroed key frames for the caller or the scheme's reader to fill in, including the
// prevFrame links that playback follows.
RtAnimAnimation* RtAnimAnimationCreate(RwInt32 typeID, RwInt32 numFrames, RwInt32 flags, RwReal duration)
{
    RtAnimInterpolatorInfo* info = RtAnimGetInterpolatorInfo(typeID);
    if (!info || numFrames < 0 || numFrames > kMaxFrames)
        return NULL;
    RtAnimAnimation* a = (RtAnimAnimation*)RwCalloc(1, sizeof(RtAnimAnimation));
    if (!a)
        return NULL;
    a->interpInfo = info;
    a->numFrames = numFrames;
    a->flags = flags;
    a->duration = duration;
    // Room for one key is taken even for an empty animation, so that NULL can only mean failure.
    a->pFrames = RwCalloc(numFrames > 0 ? numFrames : 1, info->animKeyFrameSize);
    if (info->customDataSize > 0)
        a->customData = RwCalloc(1, info->customDataSize);
    if (!a->pFrames || (info->customDataSize > 0 && !a->customData)) {
        // The struct was zeroed, so the destroy function frees whichever blocks were obtained.
        RtAnimAnimationDestroy(a);
        return NULL;
    }
    return a;
}

RwBool RtAnimAnimationDestroy(RtAnimAnimation* a)
{
    if (!a)
        return FALSE;
    if (a->pFrames)
        RwFree(a->pFrames);
    if (a->customData)
        RwFree(a->customData);
    RwFree(a);
    return TRUE;
}

RwUInt32 RtAnimAnimationGetNumNodes(const RtAnimAnimation* a)
{
    if (!a || !a->pFrames)
        return 0;
    RwUInt32 n = 0;
    // Only a node's first key has no predecessor, so counting those counts the nodes: three nodes
    // with four keys each have 12 keys, 3 of them unlinked. The links must be set before this is
    // called.
    for (RwInt32 k = 0; k < a->numFrames; k++)
        if (!KeyAt(a, k)->prevFrame)
            n++;
    return n;
}

RwInt32 RtAnimAnimationGetTypeID(RtAnimAnimation* a) { return a && a->interpInfo ? a->interpInfo->typeID : -1; }

// Chunk 0x1B contents: version 0x100, type id, key count, flags, duration, then the scheme's
// key frames.
RwInt32 RtAnimAnimationStreamGetSize(const RtAnimAnimation* a)
{
    if (!a || !a->interpInfo->keyFrameStreamGetSizeCB)
        return 0;
    // The 20 bytes are the four integers and the duration that RtAnimAnimationStreamWrite puts
    // before the keys.
    return rwCHUNKHEADERSIZE + 20 + a->interpInfo->keyFrameStreamGetSizeCB(a);
}

RwBool RtAnimAnimationStreamWrite(const RtAnimAnimation* a, RwStream* s)
{
    if (!a || !s || !a->interpInfo->keyFrameStreamWriteCB)
        return FALSE;
    if (!RwStreamWriteChunkHeader(s, rwID_ANIMANIMATION, RtAnimAnimationStreamGetSize(a) - rwCHUNKHEADERSIZE))
        return FALSE;
    RwInt32 head[4] = {0x100, a->interpInfo->typeID, a->numFrames, a->flags};
    if (!RwStreamWrite(s, head, 16) || !RwStreamWrite(s, &a->duration, 4))
        return FALSE;
    return a->interpInfo->keyFrameStreamWriteCB(a, s);
}

// Starts behind the chunk header, which the caller has consumed. The type must already be
// registered, because its scheme decodes the keys.
RtAnimAnimation* RtAnimAnimationStreamRead(RwStream* s)
{
    if (!s)
        return NULL;
    RwInt32 head[4];
    RwReal duration;
    if (RwStreamRead(s, head, 16) != 16 || RwStreamRead(s, &duration, 4) != 4)
        return NULL;
    // A NaN, infinite or negative duration is refused here, as playback compares with it and wraps
    // by it.
    if (head[0] != 0x100 || !std::isfinite(duration) || duration < 0)
        return NULL;
    RtAnimInterpolatorInfo* info = RtAnimGetInterpolatorInfo(head[1]);
    if (!info || !info->keyFrameStreamReadCB)
        return NULL;
    // Every stored key frame holds at least its time: the count is checked against the bytes
    // that remain before it sizes the key frame block.
    if (head[2] < 0 || static_cast<RwUInt64>(head[2]) * 4 > _rwStreamRemaining(s))
        return NULL;
    RtAnimAnimation* a = RtAnimAnimationCreate(head[1], head[2], head[3], duration);
    if (!a)
        return NULL;
    // The scheme's reader fills the key frames in place; if it fails, the partly filled animation
    // is released.
    if (!info->keyFrameStreamReadCB(s, a)) {
        RtAnimAnimationDestroy(a);
        return NULL;
    }
    return a;
}

RtAnimAnimation* RtAnimAnimationRead(const RwChar* filename)
{
    RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, filename);
    if (!s)
        return NULL;
    RtAnimAnimation* a = NULL;
    if (RwStreamFindChunk(s, rwID_ANIMANIMATION, NULL, NULL))
        a = RtAnimAnimationStreamRead(s);
    RwStreamClose(s, NULL);
    return a;
}

RwBool RtAnimAnimationWrite(const RtAnimAnimation* a, const RwChar* filename)
{
    if (!a)
        return FALSE;
    RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, filename);
    if (!s)
        return FALSE;
    RwBool ok = RtAnimAnimationStreamWrite(a, s);
    RwStreamClose(s, NULL);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Interpolators
// ---------------------------------------------------------------------------------------------
RtAnimInterpolator* RtAnimInterpolatorCreate(RwInt32 numNodes, RwInt32 maxInterpKeyFrameSize)
{
    if (numNodes < 0 || numNodes > 4096 || maxInterpKeyFrameSize < (RwInt32)sizeof(InterpHeader))
        return NULL;
    // The node frames follow the struct in a single block, so RtAnimInterpolatorDestroy needs just
    // one free. 32 nodes of 64 bytes add 2048 bytes.
    RtAnimInterpolator* I = (RtAnimInterpolator*)RwCalloc(
        1, sizeof(RtAnimInterpolator) + (size_t)(numNodes > 0 ? numNodes : 1) * maxInterpKeyFrameSize);
    if (!I)
        return NULL;
    I->numNodes = numNodes;
    I->maxInterpKeyFrameSize = maxInterpKeyFrameSize;
    I->currentInterpKeyFrameSize = maxInterpKeyFrameSize;
    // A negative time keeps the timed callback off, since RtAnimInterpolatorAddAnimTime requires
    // it to be at least 0.
    I->animCallBackTime = -1.0f;
    return I;
}

void RtAnimInterpolatorDestroy(RtAnimInterpolator* I)
{
    if (I)
        RwFree(I);
}

RwBool RtAnimInterpolatorSetKeyFrameCallBacks(RtAnimInterpolator* I, RwInt32 typeID)
{
    RtAnimInterpolatorInfo* info = RtAnimGetInterpolatorInfo(typeID);
    // The frame block was sized at creation, so a scheme with larger frames cannot be used.
    // Nothing has been changed when this returns FALSE.
    if (!I || !info || info->interpKeyFrameSize > I->maxInterpKeyFrameSize)
        return FALSE;
    I->currentInterpKeyFrameSize = info->interpKeyFrameSize;
    I->currentAnimKeyFrameSize = info->animKeyFrameSize;
    I->keyFrameApplyCB = info->keyFrameApplyCB;
    I->keyFrameBlendCB = info->keyFrameBlendCB;
    I->keyFrameInterpolateCB = info->keyFrameInterpolateCB;
    I->keyFrameAddCB = info->keyFrameAddCB;
    return TRUE;
}

// Every node back at its first two keys, time 0.
static void Rewind(RtAnimInterpolator* I)
{
    RtAnimAnimation* a = I->pCurrentAnim;
    const RwInt32 n = I->numNodes;
    for (RwInt32 i = 0; i < n; i++) {
        InterpHeader* h = InterpAt(I, i);
        // Relies on the storage order: with three nodes, node 1 starts on keys 1 and 4, and key 6
        // is the first one still to be brought in.
        h->k1 = i < a->numFrames ? KeyAt(a, i) : NULL;
        // A node without a second key holds its first one, with k1 and k2 equal.
        h->k2 = i + n < a->numFrames ? KeyAt(a, i + n) : h->k1;
    }
    I->pNextFrame = 2 * n < a->numFrames ? KeyAt(a, 2 * n) : NULL;
    I->currentTime = 0.0f;
}

static void Interpolate(RtAnimInterpolator* I)
{
    if (!I->keyFrameInterpolateCB)
        return;
    for (RwInt32 i = 0; i < I->numNodes; i++) {
        InterpHeader* h = InterpAt(I, i);
        // A node without keys keeps whatever its frame held before.
        if (h->k1 && h->k2)
            I->keyFrameInterpolateCB(h, h->k1, h->k2, I->currentTime, I->pCurrentAnim->customData);
    }
}

// Moves forward to time (not past the duration): brings in every key needed by then.
static void StepTo(RtAnimInterpolator* I, RwReal time)
{
    // time must not lie before the keys already brought in; callers that go back call Rewind
    // first.
    RtAnimAnimation* a = I->pCurrentAnim;
    I->currentTime = time;
    RtAnimKeyFrameHeader* end = KeyAt(a, a->numFrames);
    while (I->pNextFrame) {
        RtAnimKeyFrameHeader* next = (RtAnimKeyFrameHeader*)I->pNextFrame;
        RtAnimKeyFrameHeader* prev = (RtAnimKeyFrameHeader*)next->prevFrame;
        // Keys are sorted by the time of their predecessor, so the first one not yet due ends the
        // search. For a node with keys at 0, 1 and 2, time 1.5 brings in the key at 2, as 1 < 1.5;
        // at exactly 1 the node stays on the pair 0 and 1.
        if (!prev || prev->time >= time)
            break;
        for (RwInt32 i = 0; i < I->numNodes; i++) {
            InterpHeader* h = InterpAt(I, i);
            // A key does not name its node; the node is the one whose later key is this key's
            // predecessor.
            if (h->k2 == prev) {
                h->k1 = prev;
                h->k2 = next;
                break;
            }
        }
        RtAnimKeyFrameHeader* after = (RtAnimKeyFrameHeader*)((RwUInt8*)next + a->interpInfo->animKeyFrameSize);
        // NULL marks that all keys have been used and ends the loop.
        I->pNextFrame = after < end ? after : NULL;
    }
    Interpolate(I);
}

RwBool RtAnimInterpolatorSetCurrentAnim(RtAnimInterpolator* I, RtAnimAnimation* a)
{
    if (!I || !a || !a->interpInfo)
        return FALSE;
    if ((RwInt32)RtAnimAnimationGetNumNodes(a) > I->numNodes)
        return FALSE;
    // Comes before the animation is stored, so that a scheme that does not fit leaves the current
    // animation in place.
    if (!RtAnimInterpolatorSetKeyFrameCallBacks(I, a->interpInfo->typeID))
        return FALSE;
    I->pCurrentAnim = a;
    Rewind(I);
    // Computes the pose at time 0 at once, so the frames can be used before any time is added.
    Interpolate(I);
    return TRUE;
}

RtAnimAnimation* RtAnimInterpolatorGetCurrentAnim(RtAnimInterpolator* I) { return I ? I->pCurrentAnim : NULL; }

RwBool RtAnimInterpolatorAddAnimTime(RtAnimInterpolator* I, RwReal t)
{
    if (!I || !I->pCurrentAnim)
        return FALSE;
    // The sign is flipped on the way, so the two functions cannot call each other endlessly.
    if (t < 0.0f)
        return RtAnimInterpolatorSubAnimTime(I, -t);
    RtAnimAnimation* a = I->pCurrentAnim;
    RwReal before = I->currentTime;
    RwReal time = before + t;
    // Fires when the step crosses the set time: from 0.9 by 0.2 passes 1.0. The test uses the time
    // before wrapping, and the callback still sees the old current time and pose.
    if (I->pAnimCallBack && I->animCallBackTime >= 0.0f && before < I->animCallBackTime && time >= I->animCallBackTime)
        I->pAnimCallBack(I, I->pAnimCallBackData);
    // Strictly greater, so landing exactly on the duration shows the final pose instead of the
    // first.
    if (a->duration > 0.0f && time > a->duration) {
        // Past the end: wrap (the loop callback once per pass) and play on from the start.
        RwInt32 passes = 0;
        // With a duration of 2, time 5 becomes 3 and then 1, in two passes. The limit ends the
        // loop when the duration is tiny compared with the time; playback then resumes at 0.
        while (time > a->duration && passes < 1000000) {
            time -= a->duration;
            passes++;
        }
        if (time > a->duration)
            time = 0.0f;
        // Loop callbacks are capped at 1000 per call, so one huge step cannot stall here.
        for (RwInt32 p = 0; p < passes && p < 1000; p++)
            if (I->pAnimLoopCallBack)
                I->pAnimLoopCallBack(I, I->pAnimLoopCallBackData);
        // The wrapped time may lie before the keys in use, and StepTo cannot go back.
        Rewind(I);
    }
    StepTo(I, time);
    return TRUE;
}

RwBool RtAnimInterpolatorSubAnimTime(RtAnimInterpolator* I, RwReal t)
{
    if (!I || !I->pCurrentAnim)
        return FALSE;
    if (t < 0.0f)
        return RtAnimInterpolatorAddAnimTime(I, -t);
    RwReal d = I->pCurrentAnim->duration;
    RwReal time = I->currentTime - t;
    // Wraps backwards from the end: with a duration of 2, going back 1 from 0.5 gives -0.5 and
    // then 1.5. Neither callback runs in this direction.
    if (d > 0.0f)
        while (time < 0.0f)
            time += d;
    // Without a duration there is nothing to wrap around, so time stops at 0.
    if (time < 0.0f)
        time = 0.0f;
    // Replays from the first keys, so a small step back costs as much as reaching that time from
    // the start.
    Rewind(I);
    StepTo(I, time);
    return TRUE;
}

RwBool RtAnimInterpolatorSetCurrentTime(RtAnimInterpolator* I, RwReal time)
{
    if (!I || !I->pCurrentAnim)
        return FALSE;
    Rewind(I);
    StepTo(I, 0.0f);
    // Goes through the normal advance, so a time past the duration wraps and the callbacks crossed
    // on the way fire. A negative time counts back from the end.
    return RtAnimInterpolatorAddAnimTime(I, time);
}

void RtAnimInterpolatorSetAnimLoopCallBack(RtAnimInterpolator* I, RtAnimCallBack cb, void* data)
{
    if (!I)
        return;
    I->pAnimLoopCallBack = cb;
    I->pAnimLoopCallBackData = data;
}

// Replaces the one timed callback an interpolator has; a NULL callback or a negative time turns it
// off.
void RtAnimInterpolatorSetAnimCallBack(RtAnimInterpolator* I, RtAnimCallBack cb, RwReal time, void* data)
{
    if (!I)
        return;
    I->pAnimCallBack = cb;
    I->animCallBackTime = time;
    I->pAnimCallBackData = data;
}

RwBool RtAnimInterpolatorBlend(RtAnimInterpolator* out, RtAnimInterpolator* in1, RtAnimInterpolator* in2, RwReal alpha)
{
    // A new interpolator has no blend function. out must first get one from
    // RtAnimInterpolatorSetKeyFrameCallBacks or from an animation of its own.
    if (!out || !in1 || !in2 || !out->keyFrameBlendCB)
        return FALSE;
    // The inputs may have more nodes than out, in which case the surplus is ignored; fewer would
    // mean reading past their frames.
    if (in1->numNodes < out->numNodes || in2->numNodes < out->numNodes)
        return FALSE;
    for (RwInt32 i = 0; i < out->numNodes; i++)
        out->keyFrameBlendCB(rtANIMGETINTERPFRAME(out, i), rtANIMGETINTERPFRAME(in1, i), rtANIMGETINTERPFRAME(in2, i),
                             alpha);
    return TRUE;
}
