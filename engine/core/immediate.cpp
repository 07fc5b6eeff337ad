// Render states and immediate-mode 2-D and 3-D drawing.
#include "core/rwinternal.h"

#include <cstring>

// Keeps a cache of render states and passes 2-D and 3-D primitives on to the backend, which does
// the drawing. A state change lands in sStates first, then in the trace if one is running, then at
// the backend. The 2-D calls bring their own vertices, while the 3-D calls work on the batch that
// RwIm3DTransform opens and RwIm3DEnd closes. Draw calls check their arguments and the current
// camera before tracing, so a refused call leaves no record. The line and triangle helpers build a
// short index list and go through the indexed calls.
static rwRenderStates sStates;

// Changes only the cache. The backend gets no renderStateChanged call, so the defaults are seen
// only by code that reads the cache.
void _rwRenderStatesReset()
{
    // Clears everything first, so states not listed below, such as the texture raster and the fog
    // switch, don't keep old values.
    sStates = {};
    sStates.addressU = sStates.addressV = rwTEXTUREADDRESSWRAP;
    sStates.filter = rwFILTERLINEAR;
    sStates.zTest = TRUE;
    sStates.zWrite = TRUE;
    sStates.shadeMode = rwSHADEMODEGOURAUD;
    sStates.srcBlend = rwBLENDSRCALPHA;
    sStates.destBlend = rwBLENDINVSRCALPHA;
    sStates.vertexAlpha = FALSE;
    sStates.fogType = rwFOGTYPELINEAR;
    sStates.fogDensity = 1.0f;
    sStates.cullMode = rwCULLMODECULLBACK;
    sStates.alphaTest = rwALPHATESTFUNCTIONGREATER;
    sStates.alphaRef = 0;
}
const rwRenderStates* _rwRenderStatesGet() { return &sStates; }

// State values travel inside a pointer-sized argument. Going through intptr_t first lets the value
// be narrowed to 32 bits where pointers are wider.
static RwInt32 Int(void* v) { return static_cast<RwInt32>(reinterpret_cast<intptr_t>(v)); }

// Returns FALSE for a state it refuses, and then neither the trace nor the backend hears of the
// call.
RwBool RwRenderStateSet(RwRenderState state, void* value)
{
    RwInt64 logged = Int(value);
    switch (state) {
    case rwRENDERSTATETEXTURERASTER:
        sStates.textureRaster = static_cast<RwRaster*>(value);
        // Traces only whether a raster is set, because an address would differ from run to run.
        logged = value != nullptr;
        break;
    case rwRENDERSTATETEXTUREADDRESS:
        // Sets both axes at once; the two cases below can then change one of them alone.
        sStates.addressU = sStates.addressV = static_cast<RwTextureAddressMode>(Int(value));
        break;
    case rwRENDERSTATETEXTUREADDRESSU:
        sStates.addressU = static_cast<RwTextureAddressMode>(Int(value));
        break;
    case rwRENDERSTATETEXTUREADDRESSV:
        sStates.addressV = static_cast<RwTextureAddressMode>(Int(value));
        break;
    // Accepted but not cached: the change is still traced and sent to the backend, while
    // RwRenderStateGet answers FALSE for it.
    case rwRENDERSTATETEXTUREPERSPECTIVE:
        break;
    case rwRENDERSTATEZTESTENABLE:
        sStates.zTest = Int(value) != 0;
        break;
    case rwRENDERSTATESHADEMODE:
        sStates.shadeMode = static_cast<RwShadeMode>(Int(value));
        break;
    case rwRENDERSTATEZWRITEENABLE:
        sStates.zWrite = Int(value) != 0;
        break;
    case rwRENDERSTATETEXTUREFILTER:
        sStates.filter = static_cast<RwTextureFilterMode>(Int(value));
        break;
    case rwRENDERSTATESRCBLEND:
        sStates.srcBlend = static_cast<RwBlendFunction>(Int(value));
        break;
    case rwRENDERSTATEDESTBLEND:
        sStates.destBlend = static_cast<RwBlendFunction>(Int(value));
        break;
    case rwRENDERSTATEVERTEXALPHAENABLE:
        sStates.vertexAlpha = Int(value) != 0;
        break;
    case rwRENDERSTATEBORDERCOLOR:
        sStates.borderColor = static_cast<RwUInt32>(reinterpret_cast<uintptr_t>(value));
        break;
    case rwRENDERSTATEFOGENABLE:
        sStates.fog = Int(value) != 0;
        break;
    case rwRENDERSTATEFOGCOLOR:
        sStates.fogColor = static_cast<RwUInt32>(reinterpret_cast<uintptr_t>(value));
        // Int sign-extends when the top byte is high, so the unsigned field is logged instead:
        // 0xFF000000 gives 4278190080, not -16777216.
        logged = sStates.fogColor;
        break;
    case rwRENDERSTATEFOGTYPE:
        sStates.fogType = static_cast<RwFogType>(Int(value));
        break;
    case rwRENDERSTATEFOGDENSITY:
        // Unlike the other states, the density comes as a pointer to an RwReal, so null can't be
        // read as zero and is refused.
        if (!value)
            return FALSE;
        sStates.fogDensity = *static_cast<RwReal*>(value);
        // The record holds an integer, so the density is logged in thousandths: 0.25 becomes 250.
        logged = static_cast<RwInt64>(sStates.fogDensity * 1000.0f);
        break;
    case rwRENDERSTATECULLMODE:
        sStates.cullMode = static_cast<RwCullMode>(Int(value));
        break;
    case rwRENDERSTATEALPHATESTFUNCTION:
        sStates.alphaTest = static_cast<RwAlphaTestFunction>(Int(value));
        break;
    case rwRENDERSTATEALPHATESTFUNCTIONREF:
        sStates.alphaRef = Int(value);
        break;
    case rwRENDERSTATESTENCILENABLE:
    case rwRENDERSTATESTENCILFAIL:
    case rwRENDERSTATESTENCILZFAIL:
    case rwRENDERSTATESTENCILPASS:
    case rwRENDERSTATESTENCILFUNCTION:
    case rwRENDERSTATESTENCILFUNCTIONREF:
    case rwRENDERSTATESTENCILFUNCTIONMASK:
    case rwRENDERSTATESTENCILFUNCTIONWRITEMASK:
        return FALSE;
    default:
        return FALSE;
    }
    if (_rwTracing()) {
        RwTraceRecord rec = {};
        rec.kind = rwTRACESTATE;
        rec.state = state;
        rec.value = logged;
        _rwTraceAdd(&rec);
    }
    // Comes after the cache update, so a backend that reads the cache during this call finds the
    // new value. It gets the raw argument, which for fog density is still the pointer.
    _rwBackend()->renderStateChanged(state, value);
    return TRUE;
}

// The caller's storage must fit the state: an RwRaster pointer for the texture raster, an RwReal
// for fog density and an RwInt32 for the others. On FALSE nothing is written.
RwBool RwRenderStateGet(RwRenderState state, void* value)
{
    if (!value)
        return FALSE;
    RwInt32* out = static_cast<RwInt32*>(value);
    switch (state) {
    case rwRENDERSTATETEXTURERASTER:
        *static_cast<RwRaster**>(value) = sStates.textureRaster;
        return TRUE;
    // The combined address state reports the U mode, even if V has since been set to something
    // else.
    case rwRENDERSTATETEXTUREADDRESS:
    case rwRENDERSTATETEXTUREADDRESSU:
        *out = sStates.addressU;
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESSV:
        *out = sStates.addressV;
        return TRUE;
    case rwRENDERSTATEZTESTENABLE:
        *out = sStates.zTest;
        return TRUE;
    case rwRENDERSTATESHADEMODE:
        *out = sStates.shadeMode;
        return TRUE;
    case rwRENDERSTATEZWRITEENABLE:
        *out = sStates.zWrite;
        return TRUE;
    case rwRENDERSTATETEXTUREFILTER:
        *out = sStates.filter;
        return TRUE;
    case rwRENDERSTATESRCBLEND:
        *out = sStates.srcBlend;
        return TRUE;
    case rwRENDERSTATEDESTBLEND:
        *out = sStates.destBlend;
        return TRUE;
    case rwRENDERSTATEVERTEXALPHAENABLE:
        *out = sStates.vertexAlpha;
        return TRUE;
    case rwRENDERSTATEBORDERCOLOR:
        *out = static_cast<RwInt32>(sStates.borderColor);
        return TRUE;
    case rwRENDERSTATEFOGENABLE:
        *out = sStates.fog;
        return TRUE;
    case rwRENDERSTATEFOGCOLOR:
        *out = static_cast<RwInt32>(sStates.fogColor);
        return TRUE;
    case rwRENDERSTATEFOGTYPE:
        *out = sStates.fogType;
        return TRUE;
    case rwRENDERSTATEFOGDENSITY:
        *static_cast<RwReal*>(value) = sStates.fogDensity;
        return TRUE;
    case rwRENDERSTATECULLMODE:
        *out = sStates.cullMode;
        return TRUE;
    case rwRENDERSTATEALPHATESTFUNCTION:
        *out = sStates.alphaTest;
        return TRUE;
    case rwRENDERSTATEALPHATESTFUNCTIONREF:
        *out = sStates.alphaRef;
        return TRUE;
    default:
        return FALSE;
    }
}

// --- 2-D ----------------------------------------------------------------------------------------------

RwReal RwIm2DGetNearScreenZ() { return 0.0f; }
RwReal RwIm2DGetFarScreenZ() { return 1.0f; }

// Gives the smallest count that forms one primitive. It is only a lower bound, so list counts need
// not be multiples of 2 or 3. The -1 for an unknown type has to be tested on its own, since every
// count from zero up would pass a comparison with it.
static RwInt32 MinVertices(RwPrimitiveType t)
{
    switch (t) {
    case rwPRIMTYPELINELIST:
    case rwPRIMTYPEPOLYLINE:
        return 2;
    case rwPRIMTYPETRILIST:
    case rwPRIMTYPETRISTRIP:
    case rwPRIMTYPETRIFAN:
        return 3;
    case rwPRIMTYPEPOINTLIST:
        return 1;
    default:
        return -1;
    }
}

// Splits a colour packed as alpha, red, green, blue from the top byte down: 0x80FF4020 becomes red
// 255, green 64, blue 32, alpha 128.
static RwRGBA Unpack(RwUInt32 c)
{
    return {static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8), static_cast<RwUInt8>(c),
            static_cast<RwUInt8>(c >> 24)};
}

// Needs at least one vertex and checked indices, because it reads v[0] and follows idx without
// tests of its own.
static void Trace2D(RwPrimitiveType t, const RwIm2DVertex* v, RwInt32 n, const RwImVertexIndex* idx, RwInt32 ni)
{
    if (!_rwTracing())
        return;  // only the recording backend keeps records
    RwTraceRecord rec = {};
    RwInt32 count = idx ? ni : n;
    // Logs vertices in drawing order, up to the fixed room in the record. With indices 2, 0, 1 the
    // first logged position is v[2], while firstVertex below is still v[0].
    for (RwInt32 i = 0; i < count && i < rwTRACEMAXVERTICES; i++) {
        const RwIm2DVertex& x = v[idx ? idx[i] : i];
        rec.pos[i] = {x.x, x.y, x.z};
        rec.uv[i] = {x.u, x.v};
        rec.rgba[i] = Unpack(x.emissiveColor);
        rec.numLogged = i + 1;
    }
    rec.kind = rwTRACEIM2D;
    rec.primType = t;
    rec.numVertices = n;
    rec.numIndices = ni;
    rec.firstVertex = {v[0].x, v[0].y, v[0].z};
    RwUInt32 c = v[0].emissiveColor;
    rec.colour = {static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8), static_cast<RwUInt8>(c),
                  static_cast<RwUInt8>(c >> 24)};
    _rwTraceAdd(&rec);
}

RwBool RwIm2DRenderPrimitive(RwPrimitiveType t, RwIm2DVertex* v, RwInt32 n)
{
    RwInt32 min = MinVertices(t);
    if (!v || min < 0 || n < min || !_rwCurrentCamera())
        return FALSE;
    Trace2D(t, v, n, nullptr, 0);
    _rwBackend()->draw2D(t, v, n, nullptr, 0);
    return TRUE;
}

RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType t, RwIm2DVertex* v, RwInt32 n, RwImVertexIndex* idx, RwInt32 ni)
{
    RwInt32 min = MinVertices(t);
    // The minimum applies to the indices, not the vertices, since indices may repeat a vertex; n
    // only has to be positive.
    if (!v || !idx || min < 0 || ni < min || n <= 0 || !_rwCurrentCamera())
        return FALSE;
    // One index out of range refuses the whole call before anything is traced or drawn.
    for (RwInt32 i = 0; i < ni; i++)
        if (idx[i] >= n)
            return FALSE;
    Trace2D(t, v, n, idx, ni);
    _rwBackend()->draw2D(t, v, n, idx, ni);
    return TRUE;
}

RwBool RwIm2DRenderLine(RwIm2DVertex* v, RwInt32 n, RwInt32 a, RwInt32 b)
{
    // The range test uses the full integers, before the casts below can wrap a large value into a
    // valid index.
    if (!v || a < 0 || b < 0 || a >= n || b >= n)
        return FALSE;
    RwImVertexIndex idx[2] = {static_cast<RwImVertexIndex>(a), static_cast<RwImVertexIndex>(b)};
    return RwIm2DRenderIndexedPrimitive(rwPRIMTYPELINELIST, v, n, idx, 2);
}

RwBool RwIm2DRenderTriangle(RwIm2DVertex* v, RwInt32 n, RwInt32 a, RwInt32 b, RwInt32 c)
{
    if (!v || a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
        return FALSE;
    RwImVertexIndex idx[3] = {static_cast<RwImVertexIndex>(a), static_cast<RwImVertexIndex>(b),
                              static_cast<RwImVertexIndex>(c)};
    return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, n, idx, 3);
}

// --- 3-D ----------------------------------------------------------------------------------------------

static RwIm3DVertex* sVerts = nullptr;
static RwUInt32 sNumVerts = 0;
static RwMatrix sLtm;
// Tells whether sLtm belongs to the present batch; when false, sLtm may hold the matrix of an
// earlier one.
static bool sHaveLtm = false;
static RwUInt32 sFlags = 0;

// Opens a batch without transforming anything. The vertex array is kept by pointer, so it must
// stay alive until RwIm3DEnd, and edits to it show in later draws. The matrix is copied, so the
// caller may reuse it at once.
void* RwIm3DTransform(RwIm3DVertex* v, RwUInt32 n, RwMatrix* ltm, RwUInt32 flags)
{
    // A refused call returns before touching the state, so a batch opened earlier stays in force.
    // The cap of 65536 vertices keeps the highest index at 65535.
    if (!v || n == 0 || n > 65536 || !_rwCurrentCamera())
        return nullptr;
    sVerts = v;
    sNumVerts = n;
    sHaveLtm = ltm != nullptr;
    if (ltm)
        sLtm = *ltm;
    sFlags = flags;
    return v;
}

// Clearing sVerts makes later 3-D draws fail until the next RwIm3DTransform. The result tells
// whether a batch was open.
RwBool RwIm3DEnd()
{
    bool had = sVerts != nullptr;
    sVerts = nullptr;
    sNumVerts = 0;
    return had;
}

static void Trace3D(RwPrimitiveType t, const RwImVertexIndex* idx, RwInt32 ni)
{
    if (!_rwTracing())
        return;
    RwTraceRecord rec = {};
    RwInt32 count = idx ? ni : static_cast<RwInt32>(sNumVerts);
    for (RwInt32 i = 0; i < count && i < rwTRACEMAXVERTICES; i++) {
        const RwIm3DVertex& x = sVerts[idx ? idx[i] : i];
        // Positions are logged as given, before any matrix, which is why the matrix is recorded
        // beside them.
        rec.pos[i] = x.objVertex;
        rec.uv[i] = {x.u, x.v};
        rec.rgba[i] = Unpack(x.color);
        rec.numLogged = i + 1;
    }
    rec.kind = rwTRACEIM3D;
    rec.primType = t;
    rec.numVertices = static_cast<RwInt32>(sNumVerts);
    rec.numIndices = ni;
    rec.firstVertex = sVerts[0].objVertex;
    // The record gets an identity when the batch has no matrix, whereas the backend is given a
    // null pointer in that case.
    if (sHaveLtm)
        rec.matrix = sLtm;
    else
        RwMatrixSetIdentity(&rec.matrix);
    RwUInt32 c = sVerts[0].color;
    rec.colour = {static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8), static_cast<RwUInt8>(c),
                  static_cast<RwUInt8>(c >> 24)};
    _rwTraceAdd(&rec);
}

RwBool RwIm3DRenderPrimitive(RwPrimitiveType t)
{
    RwInt32 min = MinVertices(t);
    // The camera is tested again because it may have changed since the batch was opened. The cast
    // can't overflow, as the batch size is capped.
    if (!sVerts || min < 0 || static_cast<RwInt32>(sNumVerts) < min || !_rwCurrentCamera())
        return FALSE;
    Trace3D(t, nullptr, 0);
    _rwBackend()->draw3D(t, sVerts, static_cast<RwInt32>(sNumVerts), nullptr, 0, sHaveLtm ? &sLtm : nullptr, sFlags);
    return TRUE;
}

RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType t, RwImVertexIndex* idx, RwInt32 ni)
{
    RwInt32 min = MinVertices(t);
    if (!sVerts || !idx || min < 0 || ni < min || !_rwCurrentCamera())
        return FALSE;
    for (RwInt32 i = 0; i < ni; i++)
        if (idx[i] >= sNumVerts)
            return FALSE;
    Trace3D(t, idx, ni);
    _rwBackend()->draw3D(t, sVerts, static_cast<RwInt32>(sNumVerts), idx, ni, sHaveLtm ? &sLtm : nullptr, sFlags);
    return TRUE;
}

RwBool RwIm3DRenderLine(RwInt32 a, RwInt32 b)
{
    RwImVertexIndex idx[2] = {static_cast<RwImVertexIndex>(a), static_cast<RwImVertexIndex>(b)};
    // Negative numbers are refused because the cast to the index type would turn them into some
    // other index.
    if (a < 0 || b < 0)
        return FALSE;
    return RwIm3DRenderIndexedPrimitive(rwPRIMTYPELINELIST, idx, 2);
}

RwBool RwIm3DRenderTriangle(RwInt32 a, RwInt32 b, RwInt32 c)
{
    RwImVertexIndex idx[3] = {static_cast<RwImVertexIndex>(a), static_cast<RwImVertexIndex>(b),
                              static_cast<RwImVertexIndex>(c)};
    if (a < 0 || b < 0 || c < 0)
        return FALSE;
    return RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, idx, 3);
}

// The second argument is ignored. TRUE means only that the raster was handed to the backend.
RwBool RwGameCubeCameraTextureFlush(RwRaster* raster, RwBool)
{
    if (!raster)
        return FALSE;
    _rwBackend()->cameraTextureFlush(raster);
    return TRUE;
}
