// Skeletal animation over the engine's hierarchical-animation and skinning plug-ins: finding a
// clump's hierarchy, attaching and restarting animations, advancing them with an end flag or a
// looped section, and reading animation files. The engine objects belong to the caller.
#pragma once
#include "rphanim.h"
#include "rpworld.h"

// The hierarchy on the clump's root frame, else the first one a depth-first walk of the child
// frames finds; NULL when the clump has none.
RpHAnimHierarchy* GetHierarchy(RpClump* clump);
// Walk callback: stores the frame's hierarchy in *(RpHAnimHierarchy**)out and stops when there
// is one, else descends into the frame's children.
RwFrame* GetChildFrameHierarchy(RwFrame* frame, void* out);

// Attaches the hierarchy to every skinned atomic, makes it update modelling matrices and
// local-to-world matrices, makes *anim current and updates the bone matrices. Nothing for a
// clump without hierarchy; a NULL animation is not made current.
void InitHAnimation(RpClump* clump, RtAnimAnimation** anim);
// Atomic callback: gives a skinned atomic the hierarchy (data).
RpAtomic* SetupHAnimCB(RpAtomic* atomic, void* hierarchy);
// Restarts at time 0 with *anim current and updates the bone matrices (the third argument is
// not used).
void SetHAnimation(RpClump* clump, RtAnimAnimation** anim, RpHAnimHierarchy** unused);

// Advances by dt (looping at the end, backwards for dt < 0) and updates the bone matrices;
// 1 when this step reached or passed the end of the animation, else 0 (also without hierarchy).
int UpdateHAnimation(RpClump* clump, float dt);
// Advances by dt; once the time would reach endFraction of the duration, jumps to jump(arg) of
// the duration (0 without a jump function) and returns 1. dt < 0 steps back and returns 0.
int UpdateHAnimationSection(RpClump* clump, float dt, float endFraction, float (*jump)(int), int arg);
// The current animation time; 0 without hierarchy.
float GetHAnimProgress(RpClump* clump);
// Reads an ".ANM" file into *out (NULL when the read fails); the clump is not used.
void LoadHAnimation(const char* file, RpClump* clump, RtAnimAnimation** out);
