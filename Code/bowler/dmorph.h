// Delta-morph animation of an atomic (the engine's delta-morph plug-in): reading an animation
// file onto an atomic, advancing it, destroying it, and resetting its frame durations.
#pragma once
#include "rpdmorph.h"
#include "rpworld.h"

// Frame durations ChangeAnimationDurations gives the first two tracks (both 1.0).
extern float duration[2];

// Reads a ".DMA" file into *out and sets it on the atomic: 1, or 0 (*out NULL) when the read
// fails or there is no atomic.
int CreateMorph(RpAtomic* atomic, const char* file, RpDMorphAnimation** out);
// Adds dt to the atomic's delta-morph animation time (nothing without an animation).
void AdvanceAnimation(RpAtomic* atomic, float dt);
// Destroys *anim and clears the pointer; nothing for NULL.
void DestroyDMorph(RpDMorphAnimation** anim);
// Every frame of the first two tracks gets the duration duration[track].
void ChangeAnimationDurations(RpDMorphAnimation** anim);
