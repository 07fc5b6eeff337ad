// Recording backend: draws nothing, logs every camera update, clear, show, render state and
// draw (see docs/engine.md). Rasters keep their CPU pixels; camera rasters read back as black.
#include "core/rwinternal.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Keeps an in-memory log of trace records and supplies a backend table whose drawing entries do
// nothing. Callers fill a record and pass it to _rwTraceAdd, which completes its blank fields from
// current state and appends it, but only while this backend is the active one. Readers fetch the
// array with RwTraceGetRecords and turn entries into text with RwTraceFormat. Opening the backend
// empties the log, while closing it leaves the records readable.
static std::vector<RwTraceRecord> sRecords;
static const size_t kMaxRecords = 1u << 20;  // oldest half dropped beyond this

void _rwTraceAdd(RwTraceRecord* rec)
{
    if (_rwBackend() != &_rwTraceBackend)
        return;
    // Only blank fields are filled, so values set by the caller win. The camera is resolved first
    // because the target is derived from it.
    if (!rec->camera)
        rec->camera = _rwCurrentCamera();
    if (!rec->target && rec->camera)
        rec->target = rec->camera->frameBuffer;
    if ((rec->kind == rwTRACEIM2D || rec->kind == rwTRACEIM3D || rec->kind == rwTRACEATOMIC) && !rec->raster)
        rec->raster = _rwRenderStatesGet()->textureRaster;
    if (!rec->name[0] && rec->raster && rec->raster->owner)
        _rwStrCopy(rec->name, rec->raster->owner->name, sizeof rec->name);
    // Dropping half at once keeps this costly shift rare: at 1,048,576 records the oldest 524,288
    // go.
    if (sRecords.size() >= kMaxRecords)
        sRecords.erase(sRecords.begin(), sRecords.begin() + kMaxRecords / 2);
    sRecords.push_back(*rec);
}

// The pointer refers to the vector's own storage, so it holds only until the next add, clear or
// backend open.
const RwTraceRecord* RwTraceGetRecords(RwInt32* count)
{
    if (count)
        *count = static_cast<RwInt32>(sRecords.size());
    return sRecords.data();
}
void RwTraceClear() { sRecords.clear(); }

const RwChar* RwTraceFormat(const RwTraceRecord* r, RwChar* buf, RwInt32 size)
{
    static const char* kinds[] = {"?",    "begin", "end",    "clear", "show",  "state",
                                  "im2d", "im3d",  "atomic", "world", "raster"};
    // Kinds outside the begin-to-raster range select entry 0 and print as "?".
    int k = r->kind >= rwTRACECAMERABEGIN && r->kind <= rwTRACERASTER ? r->kind : 0;
    std::snprintf(
        buf, static_cast<size_t>(size),
        "%s obj=%p cam=%p state=%d value=%lld prim=%d n=%d ni=%d tex=%s rect=(%d,%d,%d,%d) rgba=(%d,%d,%d,%d) "
        "v0=(%g,%g,%g)",
        kinds[k], r->object, static_cast<const void*>(r->camera), r->state, static_cast<long long>(r->value),
        r->primType, r->numVertices, r->numIndices, r->name, r->rect.x, r->rect.y, r->rect.w, r->rect.h, r->colour.red,
        r->colour.green, r->colour.blue, r->colour.alpha, r->firstVertex.x, r->firstVertex.y, r->firstVertex.z);
    return buf;
}

static RwBool Open()
{
    sRecords.clear();
    return TRUE;
}
static void Close() {}
static void RasterCreate(RwRaster*) {}
static void RasterDestroy(RwRaster*) {}
static void RasterUpload(RwRaster* r) { r->dirty = FALSE; }
static RwBool RasterRead(RwRaster* r, RwUInt8* rgba)
{
    // Four bytes per pixel, alpha included, so rgba needs 1,228,800 bytes for a 640 by 480 raster.
    std::memset(rgba, 0, static_cast<size_t>(r->width) * r->height * 4);
    return TRUE;
}
static void CameraBegin(RwCamera*) {}
static void CameraEnd(RwCamera*) {}
static void CameraClear(RwCamera*, const RwRGBA*, RwInt32) {}
static void CameraShow(RwCamera*) {}
static void Draw2D(RwPrimitiveType, const RwIm2DVertex*, RwInt32, const RwImVertexIndex*, RwInt32) {}
static void Draw3D(RwPrimitiveType, const RwIm3DVertex*, RwInt32, const RwImVertexIndex*, RwInt32, const RwMatrix*,
                   RwUInt32)
{}
static void RasterRender(RwRaster*, RwRaster*, const RwRect*) {}
static void StateChanged(RwRenderState, void*) {}
static void CameraTextureFlush(RwRaster*) {}
static RwBool ReadPresented(RwUInt8*, RwInt32, RwInt32) { return FALSE; }

// Entries are positional and must follow the field order of rwBackend.
const rwBackend _rwTraceBackend = {
    "trace",    Open,         Close,        RasterCreate,       RasterDestroy, RasterUpload,
    RasterRead, CameraBegin,  CameraEnd,    CameraClear,        CameraShow,    Draw2D,
    Draw3D,     RasterRender, StateChanged, CameraTextureFlush, ReadPresented,
};
