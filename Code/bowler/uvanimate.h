// Texture-coordinate scrolling and material swaps on an atomic's geometry.
#pragma once
#include "rpworld.h"

// Adds (du, dv) to every texture coordinate of set 0 or 1 of the atomic's geometry (no
// wrapping): 1, or 0 for another set, no geometry, no coordinates of that set or a failed lock.
int AnimateAtomicUV(RpAtomic* atomic, float du, float dv, int set);
// Enters the material into the geometry's material list without changing any triangle.
void AtomicAddMaterial(RpAtomic* atomic, RpMaterial* material);
// Every triangle using material-list entry index is given the material.
void AtomicChangeMaterialIndex(RpAtomic* atomic, int index, RpMaterial* material);
// Every triangle using `from` is given `to`; nothing when `from` is not in the list.
void AtomicChangeMaterial(RpAtomic* atomic, RpMaterial* from, RpMaterial* to);
