#include "bowler/hanim.h"

#include "rpskin.h"
#include "rtanim.h"
#include "shell/debug.h"

RwFrame* GetChildFrameHierarchy(RwFrame* frame, void* out)
{
    RpHAnimHierarchy** found = static_cast<RpHAnimHierarchy**>(out);
    if (RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(frame)) {
        *found = h;
        return nullptr;
    }
    RwFrameForAllChildren(frame, GetChildFrameHierarchy, out);
    return *found ? nullptr : frame;
}

RpHAnimHierarchy* GetHierarchy(RpClump* clump)
{
    if (!clump)
        return nullptr;
    RwFrame* root = RpClumpGetFrame(clump);
    if (!root)
        return nullptr;
    if (RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(root))
        return h;
    RpHAnimHierarchy* found = nullptr;
    RwFrameForAllChildren(root, GetChildFrameHierarchy, &found);
    return found;
}

RpAtomic* SetupHAnimCB(RpAtomic* atomic, void* hierarchy)
{
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    if (geometry && RpSkinGeometryGetSkin(geometry))
        RpSkinAtomicSetHAnimHierarchy(atomic, static_cast<RpHAnimHierarchy*>(hierarchy));
    return atomic;
}

void InitHAnimation(RpClump* clump, RtAnimAnimation** anim)
{
    RpHAnimHierarchy* h = GetHierarchy(clump);
    if (!h)
        return;
    RpClumpForAllAtomics(clump, SetupHAnimCB, h);
    RpHAnimHierarchySetFlags(
        h, static_cast<RpHAnimHierarchyFlag>(rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYUPDATELTMS));
    if (anim && *anim)
        RpHAnimHierarchySetCurrentAnim(h, *anim);
    RpHAnimHierarchyAttach(h);
    RpHAnimHierarchyUpdateMatrices(h);
}

void SetHAnimation(RpClump* clump, RtAnimAnimation** anim, RpHAnimHierarchy**)
{
    RpHAnimHierarchy* h = GetHierarchy(clump);
    if (!h)
        return;
    if (anim && *anim)
        RpHAnimHierarchySetCurrentAnim(h, *anim);
    RpHAnimHierarchySetCurrentAnimTime(h, 0.0f);
    RpHAnimHierarchyUpdateMatrices(h);
}

// The hierarchy's interpolator when an animation is current. The engine's interpolator is
// started as soon as an animation is made current (its next-key pointer is NULL before that and
// again once every key has been brought in), so "not started" is an interpolator without an
// animation, which has nothing to advance.
static RtAnimInterpolator* Playing(RpHAnimHierarchy* h)
{
    if (!h || !h->currentAnim || !h->currentAnim->pCurrentAnim)
        return nullptr;
    return h->currentAnim;
}

int UpdateHAnimation(RpClump* clump, float dt)
{
    RpHAnimHierarchy* h = GetHierarchy(clump);
    RtAnimInterpolator* interp = Playing(h);
    if (!interp)
        return 0;
    const float duration = interp->pCurrentAnim->duration;
    float t0 = interp->currentTime;
    if (dt < 0.0f)
        RpHAnimHierarchySubAnimTime(h, -dt);
    else
        RpHAnimHierarchyAddAnimTime(h, dt);
    RpHAnimHierarchyUpdateMatrices(h);
    // A step that landed exactly on the end left the time there (the engine wraps only past
    // it); that instant already ended the pass, so the next step counts from the start.
    if (dt >= 0.0f && duration > 0.0f && t0 >= duration)
        t0 -= duration;
    return t0 + dt >= duration ? 1 : 0;
}

int UpdateHAnimationSection(RpClump* clump, float dt, float endFraction, float (*jump)(int), int arg)
{
    RpHAnimHierarchy* h = GetHierarchy(clump);
    RtAnimInterpolator* interp = Playing(h);
    if (!interp)
        return 0;
    if (dt < 0.0f) {
        RpHAnimHierarchySubAnimTime(h, -dt);
        RpHAnimHierarchyUpdateMatrices(h);
        return 0;
    }
    const float duration = interp->pCurrentAnim->duration;
    if (interp->currentTime + dt >= endFraction * duration) {
        RpHAnimHierarchySetCurrentAnimTime(h, jump ? jump(arg) * duration : 0.0f);
        RpHAnimHierarchyUpdateMatrices(h);
        return 1;
    }
    RpHAnimHierarchyAddAnimTime(h, dt);
    RpHAnimHierarchyUpdateMatrices(h);
    return 0;
}

float GetHAnimProgress(RpClump* clump)
{
    RpHAnimHierarchy* h = GetHierarchy(clump);
    return h && h->currentAnim ? h->currentAnim->currentTime : 0.0f;
}

void LoadHAnimation(const char* file, RpClump*, RtAnimAnimation** out)
{
    if (!out)
        return;
    *out = file ? RtAnimAnimationRead(file) : nullptr;
    if (!*out)
        DPRINTF("WARNING: Unable to read animation: %s\n", file ? file : "");
}
