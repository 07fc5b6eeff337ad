// Core of the 3-D engine: basic types, maths, frames, streams, rasters, images, textures,
// texture dictionaries, cameras, render states, immediate-mode 2-D and 3-D, engine life cycle,
// plug-in registry, the file and memory interfaces. Host extensions (backend choice, recording
// log) are in rwhost.h.
#pragma once
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------
typedef int8_t RwInt8;
typedef uint8_t RwUInt8;
typedef int16_t RwInt16;
typedef uint16_t RwUInt16;
typedef int32_t RwInt32;
typedef uint32_t RwUInt32;
typedef int64_t RwInt64;
typedef uint64_t RwUInt64;
typedef float RwReal;
typedef int RwBool;
typedef char RwChar;
typedef RwInt32 RwFixed;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define RWFORCEENUMSIZEINT ((RwInt32)((~((RwUInt32)0)) >> 1))
#define RwRealMAXVAL ((RwReal)3.40282347e+38f)
#define RwRealMINVAL ((RwReal)1.17549435e-38f)
#define rwPI ((RwReal)3.1415926535f)
#define rwPIOVER2 (rwPI / 2.0f)
#define rwTEXTUREBASENAMELENGTH 32

// Engine library version written into every chunk header.
#define rwLIBRARYVERSION 0x34003
#define rwLIBRARYCURRENTVERSION 0x34003

// ---------------------------------------------------------------------------------------------
// Plain data records
// ---------------------------------------------------------------------------------------------
struct RwV2d {
    RwReal x, y;
};
struct RwV3d {
    RwReal x, y, z;
};
struct RwRect {
    RwInt32 x, y, w, h;
};
struct RwRGBA {
    RwUInt8 red, green, blue, alpha;
};
struct RwRGBAReal {
    RwReal red, green, blue, alpha;
};
struct RwSphere {
    RwV3d center;
    RwReal radius;
};
struct RwBBox {
    RwV3d sup;  // maximum corner
    RwV3d inf;  // minimum corner
};
struct RwLine {
    RwV3d start;
    RwV3d end;
};
struct RwTexCoords {
    RwReal u, v;
};
struct RwSurfaceProperties {
    RwReal ambient, specular, diffuse;
};

// Matrix: maps row vectors, p' = x*right + y*up + z*at + pos.
struct RwMatrix {
    RwV3d right;
    RwUInt32 flags;
    RwV3d up;
    RwUInt32 pad1;
    RwV3d at;
    RwUInt32 pad2;
    RwV3d pos;
    RwUInt32 pad3;
};
typedef RwMatrix RwMatrixTag;

// Matrix type bits and flags share one enumeration so they combine without casts.
typedef RwInt32 RwMatrixType;
typedef RwInt32 RwMatrixFlag;
enum {
    rwMATRIXTYPENORMAL = 0x00000001,
    rwMATRIXTYPEORTHOGONAL = 0x00000002,
    rwMATRIXTYPEORTHONORMAL = 0x00000003,
    rwMATRIXTYPEMASK = 0x00000003,
    rwMATRIXINTERNALIDENTITY = 0x00020000,
};

enum RwOpCombineType {
    rwCOMBINEREPLACE = 0,
    rwCOMBINEPRECONCAT,
    rwCOMBINEPOSTCONCAT,
};

// ---------------------------------------------------------------------------------------------
// Engine objects (defined inside the engine)
// ---------------------------------------------------------------------------------------------
struct RwFrame;
struct RwCamera;
struct RwRaster;
struct RwImage;
struct RwTexture;
struct RwTexDictionary;
struct RwStream;

// Generic object header shared by everything that hangs off a frame.
struct RwObject {
    RwUInt8 type;
    RwUInt8 subType;
    RwUInt8 flags;
    RwUInt8 privateFlags;
    void* parent;  // the frame
};
enum RwObjectType {
    rwNAOBJECT = 0,
    rwCAMERA = 4,
};

// ---------------------------------------------------------------------------------------------
// Memory and file interfaces
// ---------------------------------------------------------------------------------------------
struct RwMemoryFunctions {
    void* (*rwmalloc)(size_t size);
    void (*rwfree)(void* mem);
    void* (*rwrealloc)(void* mem, size_t newSize);
    void* (*rwcalloc)(size_t numObj, size_t sizeObj);
};

// The memory functions the engine was initialised with (malloc/free until then).
RwMemoryFunctions* RwOsGetMemoryInterface();
#define RwMalloc(_s) (RwOsGetMemoryInterface()->rwmalloc(_s))
#define RwFree(_p) (RwOsGetMemoryInterface()->rwfree(_p))
#define RwRealloc(_p, _s) (RwOsGetMemoryInterface()->rwrealloc((_p), (_s)))
#define RwCalloc(_n, _s) (RwOsGetMemoryInterface()->rwcalloc((_n), (_s)))

typedef RwBool (*rwFnFexist)(const RwChar* name);
typedef void* (*rwFnFopen)(const RwChar* name, const RwChar* access);
typedef int (*rwFnFclose)(void* fptr);
typedef size_t (*rwFnFread)(void* addr, size_t size, size_t count, void* fptr);
typedef size_t (*rwFnFwrite)(const void* addr, size_t size, size_t count, void* fptr);
typedef RwChar* (*rwFnFgets)(RwChar* buffer, int maxLen, void* fptr);
typedef int (*rwFnFputs)(const RwChar* buffer, void* fptr);
typedef int (*rwFnFeof)(void* fptr);
typedef int (*rwFnFseek)(void* fptr, long offset, int origin);
typedef int (*rwFnFflush)(void* fptr);
typedef int (*rwFnFtell)(void* fptr);

// The eleven-slot file interface every engine file stream goes through. The host file system
// (stdio) fills it at start; a disc or archive layer replaces slots and restores them later.
struct RwFileFunctions {
    rwFnFexist rwfexist;
    rwFnFopen rwfopen;
    rwFnFclose rwfclose;
    rwFnFread rwfread;
    rwFnFwrite rwfwrite;
    rwFnFgets rwfgets;
    rwFnFputs rwfputs;
    rwFnFeof rwfeof;
    rwFnFseek rwfseek;
    rwFnFflush rwfflush;
    rwFnFtell rwftell;
};
RwFileFunctions* RwOsGetFileInterface();

// ---------------------------------------------------------------------------------------------
// Engine life cycle, video modes, plug-ins
// ---------------------------------------------------------------------------------------------
struct RwEngineOpenParams {
    void* displayID;  // device settings handed through to the device
};

enum RwVideoModeFlag {
    rwVIDEOMODEEXCLUSIVE = 0x0001,
    rwVIDEOMODEINTERLACE = 0x0002,
    rwVIDEOMODEFFINTERLACE = 0x0004,
};
struct RwVideoMode {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwVideoModeFlag flags;
    RwInt32 refRate;
    RwInt32 format;
};
struct RwSubSystemInfo {
    RwChar name[80];
};

enum RwEngineInitFlag {
    rwENGINEINITFREELISTS = 0,
    rwENGINEINITNOFREELISTS = 0x1,
};

RwBool RwEngineInit(const RwMemoryFunctions* memFuncs, RwUInt32 initFlags, RwUInt32 resArenaSize);
RwBool RwEngineOpen(RwEngineOpenParams* initParams);
RwBool RwEngineStart();
RwBool RwEngineStop();
RwBool RwEngineClose();
RwBool RwEngineTerm();

RwInt32 RwEngineGetNumSubSystems();
RwSubSystemInfo* RwEngineGetSubSystemInfo(RwSubSystemInfo* subSystemInfo, RwInt32 subSystemIndex);
RwInt32 RwEngineGetCurrentSubSystem();
RwBool RwEngineSetSubSystem(RwInt32 subSystemIndex);
RwInt32 RwEngineGetNumVideoModes();
RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* modeinfo, RwInt32 modeIndex);
RwInt32 RwEngineGetCurrentVideoMode();
RwBool RwEngineSetVideoMode(RwInt32 modeIndex);
RwInt32 RwEngineGetTextureMemorySize();
RwInt32 RwEngineGetMaxTextureSize();

// Plug-ins: extra bytes in every object of a class, with constructor, destructor and copier.
typedef void* (*RwPluginObjectConstructor)(void* object, RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef void* (*RwPluginObjectDestructor)(void* object, RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef void* (*RwPluginObjectCopy)(void* dstObject, const void* srcObject, RwInt32 offsetInObject,
                                    RwInt32 sizeInObject);
typedef RwStream* (*RwPluginDataChunkReadCallBack)(RwStream* stream, RwInt32 binaryLength, void* object,
                                                   RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef RwStream* (*RwPluginDataChunkWriteCallBack)(RwStream* stream, RwInt32 binaryLength, const void* object,
                                                    RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef RwInt32 (*RwPluginDataChunkGetSizeCallBack)(const void* object, RwInt32 offsetInObject, RwInt32 sizeInObject);

// Engine plug-ins: constructed at RwEngineOpen (in registration order), destroyed at
// RwEngineClose. The object passed to the callbacks is the engine instance.
RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor initCB,
                               RwPluginObjectDestructor termCB);
RwInt32 RwEngineGetPluginOffset(RwUInt32 pluginID);
// The engine instance that engine plug-in data lives in.
void* RwEngineGetInstance();
#define RWENGINEINSTANCE (RwEngineGetInstance())

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginID);
RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwCameraGetPluginOffset(RwUInt32 pluginID);
RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwTextureGetPluginOffset(RwUInt32 pluginID);
RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwRasterGetPluginOffset(RwUInt32 pluginID);
RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                      RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwTexDictionaryGetPluginOffset(RwUInt32 pluginID);
RwInt32 RwImageRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwImageGetPluginOffset(RwUInt32 pluginID);

// Plug-in and chunk identifiers.
enum RwPluginID {
    rwID_NAOBJECT = 0x00,
    rwID_STRUCT = 0x01,
    rwID_STRING = 0x02,
    rwID_EXTENSION = 0x03,
    rwID_CAMERA = 0x05,
    rwID_TEXTURE = 0x06,
    rwID_MATERIAL = 0x07,
    rwID_MATLIST = 0x08,
    rwID_ATOMICSECT = 0x09,
    rwID_PLANESECT = 0x0A,
    rwID_WORLD = 0x0B,
    rwID_SPLINE = 0x0C,
    rwID_MATRIX = 0x0D,
    rwID_FRAMELIST = 0x0E,
    rwID_GEOMETRY = 0x0F,
    rwID_CLUMP = 0x10,
    rwID_LIGHT = 0x12,
    rwID_UNICODESTRING = 0x13,
    rwID_ATOMIC = 0x14,
    rwID_TEXTURENATIVE = 0x15,
    rwID_TEXDICTIONARY = 0x16,
    rwID_ANIMDATABASE = 0x17,
    rwID_IMAGE = 0x18,
    rwID_SKINANIMATION = 0x19,
    rwID_GEOMETRYLIST = 0x1A,
    rwID_ANIMANIMATION = 0x1B,
    rwID_HANIMANIMATION = 0x1B,
    rwID_TEAM = 0x1C,
    rwID_CROWD = 0x1D,
    rwID_DMORPHANIMATION = 0x1E,
    rwID_RIGHTTORENDER = 0x1F,
    rwID_MTEFFECTNATIVE = 0x20,
    rwID_MTEFFECTDICT = 0x21,
    rwID_TEAMDICTIONARY = 0x22,
    rwID_PITEXDICTIONARY = 0x23,
    rwID_TOC = 0x24,
    rwID_PRTSTDGLOBALDATA = 0x25,
    rwID_ALTPIPE = 0x26,
    rwID_PIPEDS = 0x27,
    rwID_PATCHMESH = 0x28,
    rwID_CHUNKGROUPSTART = 0x29,
    rwID_CHUNKGROUPEND = 0x2A,

    // Toolkit plug-ins.
    rwID_METRICSPLUGIN = 0x101,
    rwID_SPLINEPLUGIN = 0x102,
    rwID_STEREOPLUGIN = 0x103,
    rwID_VRMLPLUGIN = 0x104,
    rwID_MORPHPLUGIN = 0x105,
    rwID_PVSPLUGIN = 0x106,
    rwID_MEMLEAKPLUGIN = 0x107,
    rwID_ANIMPLUGIN = 0x108,
    rwID_GLOSSPLUGIN = 0x109,
    rwID_LOGOPLUGIN = 0x10A,
    rwID_MEMINFOPLUGIN = 0x10B,
    rwID_RANDOMPLUGIN = 0x10C,
    rwID_PNGIMAGEPLUGIN = 0x10D,
    rwID_BONEPLUGIN = 0x10E,
    rwID_VRMLANIMPLUGIN = 0x10F,
    rwID_SKYMIPMAPVAL = 0x110,
    rwID_MRMPLUGIN = 0x111,
    rwID_LODATMPLUGIN = 0x112,
    rwID_MEPLUGIN = 0x113,
    rwID_LTMAPPLUGIN = 0x114,
    rwID_REFINEPLUGIN = 0x115,
    rwID_SKINPLUGIN = 0x116,
    rwID_LABELPLUGIN = 0x117,
    rwID_PARTICLESPLUGIN = 0x118,
    rwID_GEOMTXPLUGIN = 0x119,
    rwID_SYNTHCOREPLUGIN = 0x11A,
    rwID_STQPPPLUGIN = 0x11B,
    rwID_PARTPPPLUGIN = 0x11C,
    rwID_COLLISPLUGIN = 0x11D,
    rwID_HANIMPLUGIN = 0x11E,
    rwID_USERDATAPLUGIN = 0x11F,
    rwID_MATERIALEFFECTSPLUGIN = 0x120,
    rwID_PARTICLESYSTEMPLUGIN = 0x121,
    rwID_DMORPHPLUGIN = 0x122,
    rwID_PATCHPLUGIN = 0x123,
    rwID_TEAMPLUGIN = 0x124,
    rwID_CROWDPPPLUGIN = 0x125,
    rwID_MIPSPLITPLUGIN = 0x126,
    rwID_ANISOTPLUGIN = 0x127,
    rwID_GCNMATPLUGIN = 0x129,
    rwID_GPVSPLUGIN = 0x12A,
    rwID_XBOXMATPLUGIN = 0x12B,
    rwID_MULTITEXPLUGIN = 0x12C,
    rwID_CHAINPLUGIN = 0x12D,
    rwID_TOONPLUGIN = 0x12E,
    rwID_PTANKPLUGIN = 0x12F,
    rwID_PRTSTDPLUGIN = 0x130,

    // Core modules and device modules.
    rwID_FRAMEMODULE = 0x401,
    rwID_IMAGEMODULE = 0x402,
    rwID_RASTERMODULE = 0x403,
    rwID_TEXTUREMODULE = 0x404,
    rwID_CAMERAMODULE = 0x405,
    rwID_WORLDMODULE = 0x406,
    rwID_DOLPHINDEVICEMODULE = 1072,  // 0x430: the console disc file system plug-in
};

// ---------------------------------------------------------------------------------------------
// Vectors and matrices
// ---------------------------------------------------------------------------------------------
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in);  // returns the input's length
RwReal RwV3dLength(const RwV3d* in);
RwReal RwV2dLength(const RwV2d* in);
RwReal RwV2dNormalize(RwV2d* out, const RwV2d* in);
RwReal RwV3dDotProduct(const RwV3d* a, const RwV3d* b);
void RwV3dCrossProduct(RwV3d* out, const RwV3d* a, const RwV3d* b);
void RwV3dAdd(RwV3d* out, const RwV3d* a, const RwV3d* b);
void RwV3dSub(RwV3d* out, const RwV3d* a, const RwV3d* b);
void RwV3dScale(RwV3d* out, const RwV3d* in, RwReal scale);
void RwV3dIncrementScaled(RwV3d* out, const RwV3d* in, RwReal scale);
void RwV3dNegate(RwV3d* out, const RwV3d* in);
void RwV3dAssign(RwV3d* out, const RwV3d* in);
void RwV3dLineNormal(RwV3d* out, const RwV3d* in);
// p' = p * matrix (points with the translation, vectors without).
RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* point, const RwMatrix* matrix);
RwV3d* RwV3dTransformPoints(RwV3d* out, const RwV3d* points, RwInt32 count, const RwMatrix* matrix);
RwV3d* RwV3dTransformVector(RwV3d* out, const RwV3d* vector, const RwMatrix* matrix);
RwV3d* RwV3dTransformVectors(RwV3d* out, const RwV3d* vectors, RwInt32 count, const RwMatrix* matrix);

RwMatrix* RwMatrixCreate();
RwBool RwMatrixDestroy(RwMatrix* mpMat);
RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix);
RwMatrix* RwMatrixCopy(RwMatrix* dst, const RwMatrix* src);
// dst = a then b (row vectors: p * a * b).
RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b);
RwMatrix* RwMatrixTransform(RwMatrix* matrix, const RwMatrix* transform, RwOpCombineType combineOp);
// Axis normalised by the engine; angle in degrees.
RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle, RwOpCombineType combineOp);
RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* translation, RwOpCombineType combineOp);
RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* scale, RwOpCombineType combineOp);
RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src);
RwMatrix* RwMatrixOrthoNormalize(RwMatrix* dst, const RwMatrix* src);
// Recomputes the type flags (orthonormal / identity) from the contents.
RwMatrix* RwMatrixOptimize(RwMatrix* matrix, const void* tolerance);
// Marks the matrix as changed: clears the cached type flags.
RwMatrix* RwMatrixUpdate(RwMatrix* matrix);
RwBool RwMatrixQueryRotate(const RwMatrix* matrix, RwV3d* unitAxis, RwReal* angle, RwV3d* center);
RwInt32 RwMatrixGetFlags(const RwMatrix* matrix);
#define RwMatrixGetRight(m) (&(m)->right)
#define RwMatrixGetUp(m) (&(m)->up)
#define RwMatrixGetAt(m) (&(m)->at)
#define RwMatrixGetPos(m) (&(m)->pos)

// ---------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------
typedef RwFrame* (*RwFrameCallBack)(RwFrame* frame, void* data);
typedef RwObject* (*RwObjectCallBack)(RwObject* object, void* data);

RwFrame* RwFrameCreate();
RwBool RwFrameDestroy(RwFrame* frame);
RwBool RwFrameDestroyHierarchy(RwFrame* frame);
RwFrame* RwFrameCloneHierarchy(RwFrame* root);
RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child);
RwFrame* RwFrameRemoveChild(RwFrame* child);
RwFrame* RwFrameGetParent(const RwFrame* frame);
RwFrame* RwFrameGetRoot(const RwFrame* frame);
RwFrame* RwFrameForAllChildren(RwFrame* frame, RwFrameCallBack callBack, void* data);
RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data);
RwInt32 RwFrameCount(RwFrame* frame);
// The frame's modelling matrix (relative to the parent) and its world matrix (computed lazily).
RwMatrix* RwFrameGetMatrix(RwFrame* frame);
RwMatrix* RwFrameGetLTM(RwFrame* frame);
RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angle, RwOpCombineType combine);
RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* v, RwOpCombineType combine);
RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* v, RwOpCombineType combine);
RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* m, RwOpCombineType combine);
RwFrame* RwFrameSetIdentity(RwFrame* frame);
RwFrame* RwFrameOrthoNormalize(RwFrame* frame);
// Marks the frame's hierarchy changed (after editing its matrix directly).
RwFrame* RwFrameUpdateObjects(RwFrame* frame);
RwBool RwFrameDirty(const RwFrame* frame);
// Brings the world matrices of every dirty hierarchy up to date and notifies attached objects.
void RwFrameSyncDirty();

// Objects attached to frames (cameras here; atomics, lights in the world layer).
#define rwObjectGetParent(o) (((const RwObject*)(o))->parent)
void* RwObjectGetFrame(const void* object);

// ---------------------------------------------------------------------------------------------
// Streams and chunks
// ---------------------------------------------------------------------------------------------
enum RwStreamType {
    rwNASTREAM = 0,
    rwSTREAMFILE,      // data: a file handle of the file interface
    rwSTREAMFILENAME,  // data: a file name opened through the file interface
    rwSTREAMMEMORY,    // data: RwMemory*
    rwSTREAMCUSTOM,
};
enum RwStreamAccessType {
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD,
    rwSTREAMWRITE,
    rwSTREAMAPPEND,
};
struct RwMemory {
    RwUInt8* start;
    RwUInt32 length;
};
struct RwChunkHeaderInfo {
    RwUInt32 type;
    RwUInt32 length;
    RwUInt32 version;
    RwUInt32 buildNum;
    RwBool isComplex;
};
#define rwCHUNKHEADERSIZE 12

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void* data);
// data: for a memory stream opened for writing, an RwMemory* that receives the final buffer
// (owned by the caller afterwards, freed with RwFree).
RwBool RwStreamClose(RwStream* stream, void* data);
RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length);
RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length);
RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset);
// Finds the next chunk of that type at this level, skipping other chunks; leaves the stream at
// the chunk's contents.
RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut);
RwStream* RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* chunkHeaderInfo);
#define RwStreamWriteChunkHeader(s, t, sz)                                                                             \
    _rwStreamWriteVersionedChunkHeader((s), (t), (sz), rwLIBRARYCURRENTVERSION, 0)
RwStream* _rwStreamWriteVersionedChunkHeader(RwStream* stream, RwInt32 type, RwInt32 size, RwUInt32 version,
                                             RwUInt32 buildNum);
// Little-endian numbers.
RwStream* RwStreamReadReal(RwStream* stream, RwReal* reals, RwUInt32 numBytes);
RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* reals, RwUInt32 numBytes);
RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* ints, RwUInt32 numBytes);
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* ints, RwUInt32 numBytes);
RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* ints, RwUInt32 numBytes);
RwStream* RwStreamWriteInt16(RwStream* stream, const RwInt16* ints, RwUInt32 numBytes);
// Byte position within the stream (memory streams and file streams).
RwUInt32 RwStreamTell(RwStream* stream);

// ---------------------------------------------------------------------------------------------
// Rasters
// ---------------------------------------------------------------------------------------------
// Raster types, formats and creation flags share one enumeration so that they combine
// (rwRASTERTYPECAMERATEXTURE | rwRASTERFORMAT8888) without casts.
typedef RwInt32 RwRasterType;
typedef RwInt32 RwRasterFormat;
enum {
    rwRASTERTYPENORMAL = 0x00,
    rwRASTERTYPEZBUFFER = 0x01,
    rwRASTERTYPECAMERA = 0x02,
    rwRASTERTYPETEXTURE = 0x04,
    rwRASTERTYPECAMERATEXTURE = 0x05,
    rwRASTERTYPEMASK = 0x07,
    rwRASTERDONTALLOCATE = 0x80,
    rwRASTERFORMATDEFAULT = 0x0000,
    rwRASTERFORMAT1555 = 0x0100,
    rwRASTERFORMAT565 = 0x0200,
    rwRASTERFORMAT4444 = 0x0300,
    rwRASTERFORMATLUM8 = 0x0400,
    rwRASTERFORMAT8888 = 0x0500,
    rwRASTERFORMAT888 = 0x0600,
    rwRASTERFORMAT16 = 0x0700,
    rwRASTERFORMAT24 = 0x0800,
    rwRASTERFORMAT32 = 0x0900,
    rwRASTERFORMAT555 = 0x0A00,
    rwRASTERFORMATAUTOMIPMAP = 0x1000,
    rwRASTERFORMATPAL8 = 0x2000,
    rwRASTERFORMATPAL4 = 0x4000,
    rwRASTERFORMATMIPMAP = 0x8000,
    rwRASTERFORMATPIXELFORMATMASK = 0x0F00,
    rwRASTERFORMATMASK = 0xFF00,
};
enum RwRasterLockMode {
    rwRASTERLOCKWRITE = 0x01,
    rwRASTERLOCKREAD = 0x02,
    rwRASTERLOCKNOFETCH = 0x04,
    rwRASTERLOCKRAW = 0x08,
    rwRASTERLOCKREADWRITE = 0x03,
};
enum RwRasterFlipMode {
    rwRASTERFLIPDONTWAIT = 0,
    rwRASTERFLIPWAITVSYNC = 1,
};

// flags: RwRasterType | RwRasterFormat. Depth 0 picks the format's depth.
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);
RwBool RwRasterDestroy(RwRaster* raster);
// Makes raster a window (rect, in the parent's pixels) of parent: draws and clears of a camera
// whose raster is a sub-raster land inside that window only. raster must have been created
// with rwRASTERDONTALLOCATE.
RwRaster* RwRasterSubRaster(RwRaster* subRaster, RwRaster* raster, RwRect* rect);
RwInt32 RwRasterGetWidth(const RwRaster* raster);
RwInt32 RwRasterGetHeight(const RwRaster* raster);
RwInt32 RwRasterGetDepth(const RwRaster* raster);
RwInt32 RwRasterGetStride(const RwRaster* raster);
RwInt32 RwRasterGetType(const RwRaster* raster);
RwInt32 RwRasterGetFormat(const RwRaster* raster);
RwInt32 RwRasterGetFlags(const RwRaster* raster);
RwRaster* RwRasterGetParent(const RwRaster* raster);
RwRaster* RwRasterGetOffset(RwRaster* raster, RwInt16* xOffset, RwInt16* yOffset);
RwRaster* RwRasterSetFormat(RwRaster* raster, RwInt32 format);
// Lends the raster a pixel buffer (top-down rows) and takes it back (lock / unlock copy
// through it). Used to read a camera raster into memory.
RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode);
RwRaster* RwRasterUnlock(RwRaster* raster);
RwUInt8* RwRasterGetPixels(const RwRaster* raster);
RwRaster* RwRasterSetPixels(RwRaster* raster, RwUInt8* pixels);
RwInt32 RwRasterGetNumLevels(RwRaster* raster);
// Draw context: 2-D raster drawing (RwRasterRender*) goes to the raster at the top.
RwRaster* RwRasterPushContext(RwRaster* raster);
RwRaster* RwRasterPopContext();
RwRaster* RwRasterGetCurrentContext();
RwBool RwRasterClear(RwInt32 pixelValue);
RwBool RwRasterClearRect(RwRect* rect, RwInt32 pixelValue);
RwRaster* RwRasterRender(RwRaster* raster, RwInt32 x, RwInt32 y);
RwRaster* RwRasterRenderFast(RwRaster* raster, RwInt32 x, RwInt32 y);
RwRaster* RwRasterRenderScaled(RwRaster* raster, RwRect* rect);
RwRaster* RwRasterShowRaster(RwRaster* raster, void* dev, RwUInt32 flags);
// The raster format for an image, and the raster's contents from an image (converted).
RwImage* RwImageFindRasterFormat(RwImage* ipImage, RwInt32 nRasterType, RwInt32* npWidth, RwInt32* npHeight,
                                 RwInt32* npDepth, RwInt32* npFormat);
RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image);

// ---------------------------------------------------------------------------------------------
// Images (CPU-side pixels; 32-bit images hold R, G, B, A bytes, top-down rows)
// ---------------------------------------------------------------------------------------------
typedef RwImage* (*RwImageCallBackRead)(const RwChar* imageName);
typedef RwImage* (*RwImageCallBackWrite)(RwImage* image, const RwChar* imageName);

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);
RwBool RwImageDestroy(RwImage* image);
RwImage* RwImageAllocatePixels(RwImage* image);
RwImage* RwImageFreePixels(RwImage* image);
RwImage* RwImageCopy(RwImage* destImage, const RwImage* sourceImage);
RwImage* RwImageResize(RwImage* image, RwInt32 width, RwInt32 height);
RwImage* RwImageResample(RwImage* dstImage, const RwImage* srcImage);
RwInt32 RwImageGetWidth(const RwImage* image);
RwInt32 RwImageGetHeight(const RwImage* image);
RwInt32 RwImageGetDepth(const RwImage* image);
RwInt32 RwImageGetStride(const RwImage* image);
RwUInt8* RwImageGetPixels(const RwImage* image);
RwRGBA* RwImageGetPalette(const RwImage* image);
RwImage* RwImageSetStride(RwImage* image, RwInt32 stride);
RwImage* RwImageSetPixels(RwImage* image, RwUInt8* pixels);
RwImage* RwImageSetPalette(RwImage* image, RwRGBA* palette);
// Converts an image to a mask: alpha from the image's brightness.
RwImage* RwImageMakeMask(RwImage* image);
// Copies a mask's alpha (its brightness) into the image's alpha.
RwImage* RwImageApplyMask(RwImage* image, const RwImage* mask);
RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster);
RwImage* RwImageGammaCorrect(RwImage* image);
RwBool RwImageSetGamma(RwReal gammaValue);
RwReal RwImageGetGamma();
// The path searched by image and texture reads ("ART\\INTRO\\" style; either separator; a
// trailing separator is added when missing). Several entries separated by ';'.
const RwChar* RwImageSetPath(const RwChar* path);
const RwChar* RwImageGetPath();
RwImage* RwImageRead(const RwChar* imageName);
RwImage* RwImageReadMaskedImage(const RwChar* imageName, const RwChar* maskname);
RwImage* RwImageWrite(RwImage* image, const RwChar* imageName);
// Registers an image file format by its extension ("bmp", "png").
RwBool RwImageRegisterImageFormat(const RwChar* extension, RwImageCallBackRead imageRead,
                                  RwImageCallBackWrite imageWrite);
const RwChar* RwImageFindFileType(const RwChar* imageName);

// ---------------------------------------------------------------------------------------------
// Textures and texture dictionaries
// ---------------------------------------------------------------------------------------------
enum RwTextureFilterMode {
    rwFILTERNAFILTERMODE = 0,
    rwFILTERNEAREST,
    rwFILTERLINEAR,
    rwFILTERMIPNEAREST,
    rwFILTERMIPLINEAR,
    rwFILTERLINEARMIPNEAREST,
    rwFILTERLINEARMIPLINEAR,
};
enum RwTextureAddressMode {
    rwTEXTUREADDRESSNATEXTUREADDRESS = 0,
    rwTEXTUREADDRESSWRAP,
    rwTEXTUREADDRESSMIRROR,
    rwTEXTUREADDRESSCLAMP,
    rwTEXTUREADDRESSBORDER,
};

typedef RwTexture* (*RwTextureCallBackRead)(const RwChar* name, const RwChar* maskName);
typedef RwTexture* (*RwTextureCallBack)(RwTexture* texture, void* pData);
typedef RwTexDictionary* (*RwTexDictionaryCallBack)(RwTexDictionary* dict, void* data);

// A new texture over a raster (reference count 1, not in any dictionary).
RwTexture* RwTextureCreate(RwRaster* raster);
// Lowers the reference count; frees the texture (and its raster) at zero.
RwBool RwTextureDestroy(RwTexture* texture);
RwTexture* RwTextureAddRef(RwTexture* texture);
RwInt32 RwTextureGetRefCount(const RwTexture* texture);
// A texture of that name from the current dictionary (its count raised); else loaded through
// the read callback and added to the current dictionary; NULL on a miss.
RwTexture* RwTextureRead(const RwChar* name, const RwChar* maskName);
RwBool RwTextureSetReadCallBack(RwTextureCallBackRead fpCallBack);
RwTextureCallBackRead RwTextureGetReadCallBack();
RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name);
RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName);
const RwChar* RwTextureGetName(const RwTexture* texture);
const RwChar* RwTextureGetMaskName(const RwTexture* texture);
RwRaster* RwTextureGetRaster(const RwTexture* texture);
RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster);
RwTexDictionary* RwTextureGetDictionary(const RwTexture* texture);
RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filtering);
RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture);
RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode addressing);
RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode addressing);
RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode addressing);
RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture);
RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture);
// Whether textures read from now on get mipmaps / automatically generated mipmaps.
RwBool RwTextureSetMipmapping(RwBool enable);
RwBool RwTextureGetMipmapping();
RwBool RwTextureSetAutoMipmapping(RwBool enable);
RwBool RwTextureGetAutoMipmapping();
RwTexture* RwTextureStreamRead(RwStream* stream);
const RwTexture* RwTextureStreamWrite(const RwTexture* texture, RwStream* stream);
RwUInt32 RwTextureStreamGetSize(const RwTexture* texture);

RwTexDictionary* RwTexDictionaryCreate();
// Destroys the dictionary and every texture in it (one reference each).
RwBool RwTexDictionaryDestroy(RwTexDictionary* dict);
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture);
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture);
RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const RwChar* name);
RwTexDictionary* RwTexDictionaryGetCurrent();
RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict);
// Walks the textures (safe against the callback removing or destroying the current one);
// stops when the callback returns NULL.
const RwTexDictionary* RwTexDictionaryForAllTextures(const RwTexDictionary* dict, RwTextureCallBack fpCallBack,
                                                     void* pData);
// Walks every dictionary that exists (safe against destroying the current one).
RwBool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack fpCallBack, void* pData);
RwInt32 RwTexDictionaryGetNumTextures(const RwTexDictionary* dict);
RwTexDictionary* RwTexDictionaryStreamRead(RwStream* stream);
const RwTexDictionary* RwTexDictionaryStreamWrite(const RwTexDictionary* texDict, RwStream* stream);
RwUInt32 RwTexDictionaryStreamGetSize(const RwTexDictionary* texDict);

// Console texture format: <image path><name>.DDS (DDS carries its own alpha); the texture is
// not added to any dictionary. NULL when no such file can be read.
RwTexture* RwGameCubeDDSTextureRead(const RwChar* name, const RwChar* maskName);
// Makes what was rendered into a camera-texture raster visible to later texture use.
RwBool RwGameCubeCameraTextureFlush(RwRaster* raster, RwBool wait);

// ---------------------------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------------------------
enum RwCameraClearMode {
    rwCAMERACLEARIMAGE = 0x1,
    rwCAMERACLEARZ = 0x2,
    rwCAMERACLEARSTENCIL = 0x4,
};
enum RwCameraProjection {
    rwNACAMERAPROJECTION = 0,
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2,
};
enum RwFrustumTestResult {
    rwSPHEREOUTSIDE = 0,
    rwSPHEREBOUNDARY = 1,
    rwSPHEREINSIDE = 2,
};
typedef RwCamera* (*RwCameraCallBack)(RwCamera* camera, void* data);

RwCamera* RwCameraCreate();
RwBool RwCameraDestroy(RwCamera* camera);
RwCamera* RwCameraClone(RwCamera* camera);
// Latches the view and projection and makes the camera current; the camera's raster becomes
// the draw target.
RwCamera* RwCameraBeginUpdate(RwCamera* camera);
RwCamera* RwCameraEndUpdate(RwCamera* camera);
RwCamera* RwCameraGetCurrentCamera();
RwCamera* RwCameraClear(RwCamera* camera, RwRGBA* colour, RwInt32 clearMode);
// Presents the camera's raster (the 640 x 480 picture) through the video layer.
RwCamera* RwCameraShowRaster(RwCamera* camera, void* dev, RwUInt32 flags);
RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame);
RwFrame* RwCameraGetFrame(const RwCamera* camera);
RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster);
RwRaster* RwCameraGetRaster(const RwCamera* camera);
RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* zRaster);
RwRaster* RwCameraGetZRaster(const RwCamera* camera);
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow);
const RwV2d* RwCameraGetViewWindow(const RwCamera* camera);
RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset);
const RwV2d* RwCameraGetViewOffset(const RwCamera* camera);
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearClip);
RwReal RwCameraGetNearClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farClip);
RwReal RwCameraGetFarClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance);
RwReal RwCameraGetFogDistance(const RwCamera* camera);
RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection);
RwCameraProjection RwCameraGetProjection(const RwCamera* camera);
// The inverse of the camera frame's world matrix, as latched at the last begin-update.
RwMatrix* RwCameraGetViewMatrix(RwCamera* camera);
// A sphere wholly outside any of the six planes is outside; else boundary or inside.
RwFrustumTestResult RwCameraFrustumTestSphere(const RwCamera* camera, const RwSphere* sphere);

// ---------------------------------------------------------------------------------------------
// Render states
// ---------------------------------------------------------------------------------------------
enum RwRenderState {
    rwRENDERSTATENARENDERSTATE = 0,
    rwRENDERSTATETEXTURERASTER,   // RwRaster* (NULL: untextured)
    rwRENDERSTATETEXTUREADDRESS,  // RwTextureAddressMode
    rwRENDERSTATETEXTUREADDRESSU,
    rwRENDERSTATETEXTUREADDRESSV,
    rwRENDERSTATETEXTUREPERSPECTIVE,
    rwRENDERSTATEZTESTENABLE,        // RwBool
    rwRENDERSTATESHADEMODE,          // RwShadeMode
    rwRENDERSTATEZWRITEENABLE,       // RwBool
    rwRENDERSTATETEXTUREFILTER,      // RwTextureFilterMode
    rwRENDERSTATESRCBLEND,           // RwBlendFunction
    rwRENDERSTATEDESTBLEND,          // RwBlendFunction
    rwRENDERSTATEVERTEXALPHAENABLE,  // RwBool: blending on
    rwRENDERSTATEBORDERCOLOR,        // packed RGBA
    rwRENDERSTATEFOGENABLE,          // RwBool
    rwRENDERSTATEFOGCOLOR,           // packed RWRGBALONG
    rwRENDERSTATEFOGTYPE,            // RwFogType
    rwRENDERSTATEFOGDENSITY,         // RwReal* (pointer to the value)
    rwRENDERSTATECULLMODE = 20,      // RwCullMode
    rwRENDERSTATESTENCILENABLE,
    rwRENDERSTATESTENCILFAIL,
    rwRENDERSTATESTENCILZFAIL,
    rwRENDERSTATESTENCILPASS,
    rwRENDERSTATESTENCILFUNCTION,
    rwRENDERSTATESTENCILFUNCTIONREF,
    rwRENDERSTATESTENCILFUNCTIONMASK,
    rwRENDERSTATESTENCILFUNCTIONWRITEMASK,
    rwRENDERSTATEALPHATESTFUNCTION,     // RwAlphaTestFunction
    rwRENDERSTATEALPHATESTFUNCTIONREF,  // 0..255
    rwRENDERSTATECOUNT
};
enum RwShadeMode {
    rwSHADEMODENASHADEMODE = 0,
    rwSHADEMODEFLAT,
    rwSHADEMODEGOURAUD,
};
enum RwBlendFunction {
    rwBLENDNABLEND = 0,
    rwBLENDZERO,
    rwBLENDONE,
    rwBLENDSRCCOLOR,
    rwBLENDINVSRCCOLOR,
    rwBLENDSRCALPHA,
    rwBLENDINVSRCALPHA,
    rwBLENDDESTALPHA,
    rwBLENDINVDESTALPHA,
    rwBLENDDESTCOLOR,
    rwBLENDINVDESTCOLOR,
    rwBLENDSRCALPHASAT,
};
enum RwCullMode {
    rwCULLMODENACULLMODE = 0,
    rwCULLMODECULLNONE,
    rwCULLMODECULLBACK,
    rwCULLMODECULLFRONT,
};
enum RwFogType {
    rwFOGTYPENAFOGTYPE = 0,
    rwFOGTYPELINEAR,
    rwFOGTYPEEXPONENTIAL,
    rwFOGTYPEEXPONENTIAL2,
};
enum RwAlphaTestFunction {
    rwALPHATESTFUNCTIONNAALPHATESTFUNCTION = 0,
    rwALPHATESTFUNCTIONNEVER,
    rwALPHATESTFUNCTIONLESS,
    rwALPHATESTFUNCTIONEQUAL,
    rwALPHATESTFUNCTIONLESSEQUAL,
    rwALPHATESTFUNCTIONGREATER,
    rwALPHATESTFUNCTIONNOTEQUAL,
    rwALPHATESTFUNCTIONGREATEREQUAL,
    rwALPHATESTFUNCTIONALWAYS,
};
#define RWRGBALONG(r, g, b, a)                                                                                         \
    ((RwUInt32)((((RwUInt32)(a)) << 24) | (((RwUInt32)(r)) << 16) | (((RwUInt32)(g)) << 8) | ((RwUInt32)(b))))

// Values are passed in the pointer (enums, booleans, packed colours) except where noted.
RwBool RwRenderStateSet(RwRenderState state, void* value);
RwBool RwRenderStateGet(RwRenderState state, void* value);

// ---------------------------------------------------------------------------------------------
// Immediate mode
// ---------------------------------------------------------------------------------------------
enum RwPrimitiveType {
    rwPRIMTYPENAPRIMTYPE = 0,
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPEPOLYLINE = 2,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
    rwPRIMTYPEPOINTLIST = 6,
};
typedef RwUInt16 RwImVertexIndex;

// 2-D: screen pixels of the current camera's raster (x right, y down from its top-left),
// z between the near and far screen z.
struct RwIm2DVertex {
    RwReal x, y, z;
    RwReal rhw;              // reciprocal of the camera-space z
    RwUInt32 emissiveColor;  // packed RWRGBALONG
    RwReal u, v;
};
#define RwIm2DVertexSetScreenX(vert, scrnx) ((vert)->x = (scrnx))
#define RwIm2DVertexSetScreenY(vert, scrny) ((vert)->y = (scrny))
#define RwIm2DVertexSetScreenZ(vert, scrnz) ((vert)->z = (scrnz))
#define RwIm2DVertexSetCameraZ(vert, camz) ((void)(camz))
#define RwIm2DVertexSetRecipCameraZ(vert, recipz) ((vert)->rhw = (recipz))
#define RwIm2DVertexSetU(vert, texu, recipz) ((vert)->u = (texu), (void)(recipz))
#define RwIm2DVertexSetV(vert, texv, recipz) ((vert)->v = (texv), (void)(recipz))
#define RwIm2DVertexSetIntRGBA(vert, r, g, b, a) ((vert)->emissiveColor = RWRGBALONG((r), (g), (b), (a)))
#define RwIm2DVertexSetRealRGBA(vert, r, g, b, a)                                                                      \
    ((vert)->emissiveColor = RWRGBALONG((RwUInt8)(r), (RwUInt8)(g), (RwUInt8)(b), (RwUInt8)(a)))
#define RwIm2DVertexGetScreenX(vert) ((vert)->x)
#define RwIm2DVertexGetScreenY(vert) ((vert)->y)
#define RwIm2DVertexGetScreenZ(vert) ((vert)->z)
#define RwIm2DVertexGetU(vert) ((vert)->u)
#define RwIm2DVertexGetV(vert) ((vert)->v)

RwReal RwIm2DGetNearScreenZ();
RwReal RwIm2DGetFarScreenZ();
RwBool RwIm2DRenderLine(RwIm2DVertex* vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2);
RwBool RwIm2DRenderTriangle(RwIm2DVertex* vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices);
RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices,
                                    RwImVertexIndex* indices, RwInt32 numIndices);

// 3-D: world-space vertices (or model space with a matrix), drawn through the current camera.
struct RwIm3DVertex {
    RwV3d objVertex;
    RwV3d objNormal;
    RwUInt32 color;  // packed RWRGBALONG
    RwReal u, v;
};
enum RwIm3DTransformFlags {
    rwIM3D_VERTEXUV = 0x0001,
    rwIM3D_ALLOPAQUE = 0x0002,
    rwIM3D_NOCLIP = 0x0004,
    rwIM3D_VERTEXXYZ = 0x0008,
    rwIM3D_VERTEXRGBA = 0x0010,
};
#define RwIm3DVertexSetPos(vert, imx, imy, imz)                                                                        \
    ((vert)->objVertex.x = (imx), (vert)->objVertex.y = (imy), (vert)->objVertex.z = (imz))
#define RwIm3DVertexSetNormal(vert, imx, imy, imz)                                                                     \
    ((vert)->objNormal.x = (imx), (vert)->objNormal.y = (imy), (vert)->objNormal.z = (imz))
#define RwIm3DVertexSetU(vert, imu) ((vert)->u = (imu))
#define RwIm3DVertexSetV(vert, imv) ((vert)->v = (imv))
#define RwIm3DVertexSetRGBA(vert, r, g, b, a) ((vert)->color = RWRGBALONG((r), (g), (b), (a)))
#define RwIm3DVertexGetPos(vert) (&((vert)->objVertex))
#define RwIm3DVertexGetNext(vert) ((vert) + 1)

// Stores the vertices for the following render calls; ltm NULL = world space. NULL on failure
// (no camera update open, no vertices).
void* RwIm3DTransform(RwIm3DVertex* pVerts, RwUInt32 numVerts, RwMatrix* ltm, RwUInt32 flags);
RwBool RwIm3DEnd();
RwBool RwIm3DRenderPrimitive(RwPrimitiveType primType);
RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType primType, RwImVertexIndex* indices, RwInt32 numIndices);
RwBool RwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2);
RwBool RwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
