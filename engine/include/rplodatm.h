// Level-of-detail atomics: up to ten geometries per atomic; a callback picks the level each
// time the atomic is drawn through the LOD render hook.
#pragma once
#include "rwcore.h"
#include "rpworld.h"

#define RPLODATOMICMAXLOD 10

typedef RwInt32 (*RpLODAtomicLODCallBack)(RpAtomic* atomic);

RwBool RpLODAtomicPluginAttach();
RpAtomic* RpLODAtomicSetGeometry(RpAtomic* atomic, RwInt32 lodIdx, RpGeometry* geometry);
RpGeometry* RpLODAtomicGetGeometry(RpAtomic* atomic, RwInt32 lodIdx);
RpAtomic* RpLODAtomicSetCurrentLOD(RpAtomic* atomic, RwInt32 lodIdx);
RwInt32 RpLODAtomicGetCurrentLOD(RpAtomic* atomic);
RpAtomic* RpLODAtomicSetRange(RpAtomic* atomic, RwReal farRange);
RwReal RpLODAtomicGetRange(RpAtomic* atomic);
RpAtomic* RpLODAtomicSetLODCallBack(RpAtomic* atomic, RpLODAtomicLODCallBack callback);
// Installs the render hook that calls the LOD callback and swaps in that level's geometry
// (an empty level draws nothing).
RpAtomic* RpLODAtomicHookRender(RpAtomic* atomic);
RpAtomic* RpLODAtomicUnHookRender(RpAtomic* atomic);
RpAtomic* RpLODAtomicSelectLOD(RpAtomic* atomic);
RwInt32 RpLODAtomicLODCallBackDefault(RpAtomic* atomic);
