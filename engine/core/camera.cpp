// Cameras: frame, rasters, view window, clip planes, projection, begin/end update (the view and
// projection are latched at begin), clear, show, frustum test.
#include "core/rwinternal.h"
#include "vi/vi.h"

#include <cmath>

// Manages camera objects and the single current camera, held in sCurrent. Setters only store
// values; RwCameraBeginUpdate derives the view matrix from the frame and copies the window,
// offset, clip distances and projection into latched fields. The clip matrix is built from that
// latched state, so a setter called between begin and end takes effect at the next begin. The
// sphere test reads the frame and the live settings instead, so it needs no begin.
static RwCamera* sCurrent = nullptr;

RwCamera* _rwCurrentCamera() { return sCurrent; }
RwCamera* RwCameraGetCurrentCamera() { return sCurrent; }

RwCamera* RwCameraCreate()
{
    RwCamera* c = static_cast<RwCamera*>(_rwPluginObjectAlloc(&_rwCameraRegistry));
    if (!c)
        return nullptr;
    c->frameLink.object.type = rwCAMERA;
    c->projection = rwPERSPECTIVE;
    c->viewWindow = {1.0f, 1.0f};
    c->nearPlane = 0.05f;
    c->farPlane = 10.0f;
    c->fogPlane = 5.0f;
    RwMatrixSetIdentity(&c->viewMatrix);
    RwMatrixSetIdentity(&c->cameraLTM);
    // Plugin setup runs once the defaults are in place; if it fails, the camera is freed and the
    // caller gets null.
    if (!_rwPluginObjectInit(&_rwCameraRegistry, c)) {
        RwFree(c);
        return nullptr;
    }
    return c;
}

RwBool RwCameraDestroy(RwCamera* c)
{
    if (!c)
        return FALSE;
    // Keeps sCurrent from pointing at freed memory when the open camera is destroyed.
    if (sCurrent == c)
        sCurrent = nullptr;
    _rwObjectHasFrameSetFrame(&c->frameLink, nullptr);
    _rwPluginObjectDeInit(&_rwCameraRegistry, c);
    RwFree(c);
    return TRUE;
}

RwCamera* RwCameraClone(RwCamera* c)
{
    if (!c)
        return nullptr;
    RwCamera* n = RwCameraCreate();
    if (!n)
        return nullptr;
    // Rasters are shared by pointer, not duplicated. No frame is attached here, and the latched
    // fields are filled by the clone's own first begin update.
    n->projection = c->projection;
    n->frameBuffer = c->frameBuffer;
    n->zBuffer = c->zBuffer;
    n->viewWindow = c->viewWindow;
    n->viewOffset = c->viewOffset;
    n->nearPlane = c->nearPlane;
    n->farPlane = c->farPlane;
    n->fogPlane = c->fogPlane;
    _rwPluginObjectCopy(&_rwCameraRegistry, n, c);
    return n;
}

RwCamera* RwCameraSetFrame(RwCamera* c, RwFrame* f)
{
    if (!c)
        return nullptr;
    _rwObjectHasFrameSetFrame(&c->frameLink, f);
    return c;
}
RwFrame* RwCameraGetFrame(const RwCamera* c) { return c ? _rwObjectHasFrameGetFrame(&c->frameLink) : nullptr; }
RwCamera* RwCameraSetRaster(RwCamera* c, RwRaster* r)
{
    if (c)
        c->frameBuffer = r;
    return c;
}
RwRaster* RwCameraGetRaster(const RwCamera* c) { return c ? c->frameBuffer : nullptr; }
RwCamera* RwCameraSetZRaster(RwCamera* c, RwRaster* r)
{
    if (c)
        c->zBuffer = r;
    return c;
}
RwRaster* RwCameraGetZRaster(const RwCamera* c) { return c ? c->zBuffer : nullptr; }
RwCamera* RwCameraSetViewWindow(RwCamera* c, const RwV2d* w)
{
    if (!c || !w)
        return nullptr;
    c->viewWindow = *w;
    return c;
}
const RwV2d* RwCameraGetViewWindow(const RwCamera* c) { return c ? &c->viewWindow : nullptr; }
RwCamera* RwCameraSetViewOffset(RwCamera* c, const RwV2d* o)
{
    if (!c || !o)
        return nullptr;
    c->viewOffset = *o;
    return c;
}
const RwV2d* RwCameraGetViewOffset(const RwCamera* c) { return c ? &c->viewOffset : nullptr; }
RwCamera* RwCameraSetNearClipPlane(RwCamera* c, RwReal v)
{
    // With a near distance of 0 the perspective depth row would give z equal to w for every point,
    // losing all depth order.
    if (!c || v <= 0.0f)
        return nullptr;
    c->nearPlane = v;
    return c;
}
RwReal RwCameraGetNearClipPlane(const RwCamera* c) { return c ? c->nearPlane : 0.0f; }
RwCamera* RwCameraSetFarClipPlane(RwCamera* c, RwReal v)
{
    if (!c)
        return nullptr;
    // Any distance is stored, even one in front of the near plane; begin update settles that case
    // when it latches.
    c->farPlane = v;
    return c;
}
RwReal RwCameraGetFarClipPlane(const RwCamera* c) { return c ? c->farPlane : 0.0f; }
RwCamera* RwCameraSetFogDistance(RwCamera* c, RwReal v)
{
    if (c)
        c->fogPlane = v;
    return c;
}
RwReal RwCameraGetFogDistance(const RwCamera* c) { return c ? c->fogPlane : 0.0f; }
RwCamera* RwCameraSetProjection(RwCamera* c, RwCameraProjection p)
{
    if (!c || (p != rwPERSPECTIVE && p != rwPARALLEL))
        return nullptr;
    c->projection = p;
    return c;
}
RwCameraProjection RwCameraGetProjection(const RwCamera* c) { return c ? c->projection : rwNACAMERAPROJECTION; }
RwMatrix* RwCameraGetViewMatrix(RwCamera* c) { return c ? &c->viewMatrix : nullptr; }

static void FrameLTM(const RwCamera* c, RwMatrix* out)
{
    // A camera without a frame sits at the world origin with identity axes.
    RwFrame* f = RwCameraGetFrame(c);
    if (f)
        *out = *RwFrameGetLTM(f);
    else
        RwMatrixSetIdentity(out);
}

RwCamera* RwCameraBeginUpdate(RwCamera* c)
{
    if (!c || !c->frameBuffer)
        return nullptr;
    // Only one camera is open at a time, so another one still open is ended first. Beginning the
    // same camera again just latches it afresh.
    if (sCurrent && sCurrent != c)
        RwCameraEndUpdate(sCurrent);
    FrameLTM(c, &c->cameraLTM);
    RwMatrix ortho;
    // Removes scale and skew from the axes so they do not distort camera space, then sets the
    // position explicitly. If the inverse fails, the view falls back to identity.
    RwMatrixOrthoNormalize(&ortho, &c->cameraLTM);
    ortho.pos = c->cameraLTM.pos;
    if (!RwMatrixInvert(&c->viewMatrix, &ortho))
        RwMatrixSetIdentity(&c->viewMatrix);
    c->latchedWindow = c->viewWindow;
    c->latchedOffset = c->viewOffset;
    c->latchedNear = c->nearPlane;
    // Keeps far beyond near so that f - n in the projection cannot be zero: near 5 with far 3
    // latches far as 10.
    c->latchedFar = c->farPlane > c->nearPlane ? c->farPlane : c->nearPlane * 2.0f;
    c->latchedProjection = c->projection;
    sCurrent = c;
    RwTraceRecord rec = {};
    rec.kind = rwTRACECAMERABEGIN;
    rec.object = c;
    rec.target = c->frameBuffer;
    rec.matrix = c->cameraLTM;
    rec.rect = {c->frameBuffer->x, c->frameBuffer->y, c->frameBuffer->width, c->frameBuffer->height};
    _rwTraceAdd(&rec);
    _rwBackend()->cameraBegin(c);
    return c;
}

RwCamera* RwCameraEndUpdate(RwCamera* c)
{
    if (!c || sCurrent != c)
        return nullptr;
    _rwBackend()->cameraEnd(c);
    RwTraceRecord rec = {};
    rec.kind = rwTRACECAMERAEND;
    rec.object = c;
    rec.target = c->frameBuffer;
    _rwTraceAdd(&rec);
    // Cleared last, so the camera still counts as current during the backend call and the trace.
    sCurrent = nullptr;
    return c;
}

RwCamera* RwCameraClear(RwCamera* c, RwRGBA* colour, RwInt32 mode)
{
    if (!c || !c->frameBuffer)
        return nullptr;
    // A null colour clears to black with zero alpha.
    RwRGBA black = {0, 0, 0, 0};
    const RwRGBA* col = colour ? colour : &black;
    RwTraceRecord rec = {};
    rec.kind = rwTRACECLEAR;
    rec.object = c;
    rec.target = c->frameBuffer;
    rec.value = mode;
    rec.colour = *col;
    rec.rect = {c->frameBuffer->x, c->frameBuffer->y, c->frameBuffer->width, c->frameBuffer->height};
    _rwTraceAdd(&rec);
    _rwBackend()->cameraClear(c, col, mode);
    return c;
}

static bool ReadPresented(u8* rgba) { return RwEngineReadPresented(rgba, 640, 480); }

RwCamera* RwCameraShowRaster(RwCamera* c, void*, RwUInt32)
{
    if (!c || !c->frameBuffer)
        return nullptr;
    RwTraceRecord rec = {};
    rec.kind = rwTRACESHOW;
    rec.object = c;
    rec.target = c->frameBuffer;
    _rwTraceAdd(&rec);
    _rwBackend()->cameraShow(c);
    // Comes after cameraShow, so the backend already has the frame when the reader is passed on.
    VIFramePresented(ReadPresented);
    return c;
}

void _rwCameraGetClipMatrix(const RwCamera* c, float m[16])
{
    // Camera space: x along the frame's right, y up, z forward. The frame's right shows on
    // the screen's left, so clip x = -x. Rows are top-down in every target, so clip y = -y.
    const RwMatrix& v = c->viewMatrix;
    float n = c->latchedNear, f = c->latchedFar;
    // Zero or negative window extents become 1, which avoids dividing by zero below.
    float wx = c->latchedWindow.x > 0 ? c->latchedWindow.x : 1.0f;
    float wy = c->latchedWindow.y > 0 ? c->latchedWindow.y : 1.0f;
    float ox = c->latchedOffset.x, oy = c->latchedOffset.y;
    // P maps camera space (x, y, z, 1) to clip.
    float P[4][4] = {};
    if (c->latchedProjection == rwPARALLEL) {
        // Parallel: w stays 1 and depth runs from -1 at near to 1 at far. With n = 1 and f = 3,
        // depth is z - 2.
        P[0][0] = -1.0f / wx;
        P[0][3] = ox / wx;
        P[1][1] = -1.0f / wy;
        P[1][3] = -oy / wy;
        P[2][2] = 2.0f / (f - n);
        P[2][3] = -(f + n) / (f - n);
        P[3][3] = 1.0f;
    } else {
        // Perspective: w is camera z, so the later divide shrinks distant points. With n = 1 and f
        // = 3, clip z is 2z - 3, giving -1/1 at near and 3/3 at far. With wx = 0.5 and no offset,
        // x = 1 at z = 2 gives -2/2 = -1, the left edge.
        P[0][0] = -1.0f / wx;
        P[0][2] = ox / wx;
        P[1][1] = -1.0f / wy;
        P[1][2] = -oy / wy;
        P[2][2] = (f + n) / (f - n);
        P[2][3] = -2.0f * f * n / (f - n);
        P[3][2] = 1.0f;
    }
    // V maps world (column form) to camera space: cam = p * viewMatrix (row vectors).
    float V[4][4] = {{v.right.x, v.up.x, v.at.x, v.pos.x},
                     {v.right.y, v.up.y, v.at.y, v.pos.y},
                     {v.right.z, v.up.z, v.at.z, v.pos.z},
                     {0, 0, 0, 1}};
    // Multiplies P by V and stores the result by columns: row 0 of column 3 lands in m[12].
    for (int r = 0; r < 4; r++)
        for (int col = 0; col < 4; col++) {
            float s = 0;
            for (int k = 0; k < 4; k++)
                s += P[r][k] * V[k][col];
            m[col * 4 + r] = s;
        }
}

// Gives clip coordinates before the divide. In perspective clip[3] is the camera-space depth, so
// it can be zero or negative for points level with or behind the camera; check it before dividing.
void _rwCameraProjectToClip(const RwCamera* c, const RwV3d* p, RwReal clip[4])
{
    float m[16];
    _rwCameraGetClipMatrix(c, m);
    for (int r = 0; r < 4; r++)
        clip[r] = m[r] * p->x + m[4 + r] * p->y + m[8 + r] * p->z + m[12 + r];
}

RwFrustumTestResult RwCameraFrustumTestSphere(const RwCamera* c, const RwSphere* s)
{
    if (!c || !s)
        return rwSPHEREOUTSIDE;
    RwMatrix ltm, view;
    FrameLTM(c, &ltm);
    RwMatrix ortho;
    RwMatrixOrthoNormalize(&ortho, &ltm);
    ortho.pos = ltm.pos;
    // Without a usable view matrix the answer is boundary, which neither rejects the sphere nor
    // claims it is fully inside.
    if (!RwMatrixInvert(&view, &ortho))
        return rwSPHEREBOUNDARY;
    RwV3d p;
    RwV3dTransformPoint(&p, &s->center, &view);
    RwReal r = s->radius;
    RwReal wx = c->viewWindow.x, wy = c->viewWindow.y;
    // Signed distances outside each plane (positive = outside).
    RwReal d[6];
    d[0] = c->nearPlane - p.z;
    d[1] = p.z - c->farPlane;
    if (c->projection == rwPARALLEL) {
        d[2] = p.x - (c->viewOffset.x + wx);
        d[3] = (c->viewOffset.x - wx) - p.x;
        d[4] = p.y - (c->viewOffset.y + wy);
        d[5] = (c->viewOffset.y - wy) - p.y;
    } else {
        // The side planes pass through the eye, and dividing by these lengths turns each value
        // into a true distance comparable with the radius. With wx = 1, a centre at x = 3, z = 1
        // is 2/1.414 = 1.41 outside: radius 1 is rejected, radius 2 crosses the plane.
        RwReal lx = std::sqrt(1.0f + wx * wx), ly = std::sqrt(1.0f + wy * wy);
        d[2] = (p.x - wx * p.z) / lx;
        d[3] = (-p.x - wx * p.z) / lx;
        d[4] = (p.y - wy * p.z) / ly;
        d[5] = (-p.y - wy * p.z) / ly;
    }
    // One plane with the centre more than r outside is enough to reject. Inside requires the
    // centre to be at least r within all six.
    bool inside = true;
    for (RwReal v : d) {
        if (v > r)
            return rwSPHEREOUTSIDE;
        if (v > -r)
            inside = false;
    }
    return inside ? rwSPHEREINSIDE : rwSPHEREBOUNDARY;
}
