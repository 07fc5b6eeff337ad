// Splines: open B-splines (type 1) through control points; position, direction and a matrix
// at a parameter 0..1, by the plain parameter or along the smoothed path.
#pragma once
#include "rwcore.h"

struct RpSpline;

enum RpSplineType {
    rpSPLINETYPENASPLINETYPE = 0,
    rpSPLINETYPEOPENLOOPBSPLINE = 1,
    rpSPLINETYPECLOSEDLOOPBSPLINE = 2,
};
enum RpSplinePath {
    rpSPLINEPATHNASPLINEPATH = 0,
    rpSPLINEPATHSMOOTH = 10,
    rpSPLINEPATHNICEENDS = 11,
};

RwBool RpSplinePluginAttach();
RpSpline* RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, RwV3d* ctrlPoints);
RwBool RpSplineDestroy(RpSpline* spline);
RpSpline* RpSplineRead(const RwChar* name);
RwBool RpSplineWrite(RpSpline* spline, const RwChar* name);
RpSpline* RpSplineStreamRead(RwStream* stream);
const RpSpline* RpSplineStreamWrite(const RpSpline* spline, RwStream* stream);
RwInt32 RpSplineStreamGetSize(const RpSpline* spline);
RwInt32 RpSplineGetNumControlPoints(const RpSpline* spline);
RwV3d* RpSplineGetControlPoint(RpSpline* spline, RwInt32 control, RwV3d* point);
RpSpline* RpSplineSetControlPoint(RpSpline* spline, RwInt32 control, RwV3d* point);
RwV3d* RpSplineFindPosition(RpSpline* spline, RwInt32 path, RwReal where, RwV3d* pos, RwV3d* tangent);
// A matrix at the parameter: at along the path, up from upVector, right = up x at; pos on the path.
RwMatrix* RpSplineFindMatrix(RpSpline* spline, RwInt32 path, RwReal where, RwV3d* up, RwMatrix* matrix);
RwReal RpSplineFindLength(RpSpline* spline, RwInt32 path);
