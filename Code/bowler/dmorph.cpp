/*
 * A thin layer over the delta-morph plug-in in which the caller keeps the animation pointer:
 * CreateMorph fills it and hands the animation to the atomic, AdvanceAnimation moves the atomic's
 * time, and DestroyDMorph clears the pointer.
 */
#include "bowler/dmorph.h"

#include "shell/debug.h"

float duration[2] = {1.0f, 1.0f};

int CreateMorph(RpAtomic* atomic, const char* file, RpDMorphAnimation** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    // *out is already null here, so a failed call leaves no stale pointer behind.
    if (!atomic || !file)
        return 0;
    *out = RpDMorphAnimationRead(file);
    if (!*out) {
        DPRINTF("WARNING: Unable to read delta-morph animation: %s\n", file);
        return 0;
    }
    RpDMorphAtomicSetAnimation(atomic, *out);
    return 1;
}

void AdvanceAnimation(RpAtomic* atomic, float dt)
{
    if (atomic && RpDMorphAtomicGetAnimation(atomic))
        RpDMorphAtomicAddTime(atomic, dt);
}

void DestroyDMorph(RpDMorphAnimation** anim)
{
    if (!anim || !*anim)
        return;
    RpDMorphAnimationDestroy(*anim);
    *anim = nullptr;
}

void ChangeAnimationDurations(RpDMorphAnimation** anim)
{
    if (!anim || !*anim)
        return;
    const RwUInt32 tracks = RpDMorphAnimationGetNumDMorphTargets(*anim);
    // The bound of 2 is the size of duration[]; with three targets, track 2 keeps its durations.
    for (RwUInt32 track = 0; track < 2 && track < tracks; track++) {
        const RwUInt32 frames = RpDMorphAnimationGetNumFrames(*anim, track);
        for (RwUInt32 f = 0; f < frames; f++) {
            RwReal start, end, length;
            RwInt32 next;
            // start, end and next go back as read, and an unreadable frame is skipped.
            if (RpDMorphAnimationFrameGet(*anim, track, f, &start, &end, &length, &next))
                RpDMorphAnimationFrameSet(*anim, track, f, start, end, duration[track], next);
        }
    }
}
