// Collision: triangle-level tests against world geometry and atomics.
#pragma once
#include "rwcore.h"
#include "rpworld.h"

RwBool RpCollisionPluginAttach();
// Every world triangle that meets the intersection primitive (box, sphere, line, point).
RpWorld* RpCollisionWorldForAllIntersections(RpWorld* world, RpIntersection* intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void* data);
RpGeometry* RpCollisionGeometryForAllIntersections(RpGeometry* geometry, RpIntersection* intersection,
                                                   RpIntersectionCallBackGeometryTriangle callBack, void* data);
RpGeometry* RpCollisionGeometryBuildData(RpGeometry* geometry, void* param);
RwBool RpCollisionGeometryQueryData(RpGeometry* geometry);
RpWorld* RpCollisionWorldBuildData(RpWorld* world, void* param);
