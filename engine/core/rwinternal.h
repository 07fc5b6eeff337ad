// Engine-internal definitions shared by the core, the world layer, the toolkits and the
// backends. Not for game code.
#pragma once
#include "rwcore.h"
#include "rwhost.h"

#include <vector>

// ---------------------------------------------------------------------------------------------
// Plug-in registries: every object of a class is allocated as its base struct followed by the
// data of the plug-ins registered for the class (registration closes at RwEngineStart).
// ---------------------------------------------------------------------------------------------
struct rwPluginEntry {
    RwUInt32 id;
    RwInt32 offset;
    RwInt32 size;
    RwPluginObjectConstructor constructCB;
    RwPluginObjectDestructor destructCB;
    RwPluginObjectCopy copyCB;
};
struct rwPluginRegistry {
    RwInt32 baseSize;   // sizeof the class's struct
    RwInt32 totalSize;  // base plus every plug-in's data (8-byte aligned)
    std::vector<rwPluginEntry> entries;
};
// Offset of the new data in the object, or -1 (duplicate id, or objects already exist).
RwInt32 _rwPluginRegistryAdd(rwPluginRegistry* reg, RwInt32 size, RwUInt32 id, RwPluginObjectConstructor ctor,
                             RwPluginObjectDestructor dtor, RwPluginObjectCopy copy);
RwInt32 _rwPluginRegistryGetOffset(const rwPluginRegistry* reg, RwUInt32 id);
// Allocates totalSize zeroed bytes; NULL on failure.
void* _rwPluginObjectAlloc(rwPluginRegistry* reg);
// Runs the constructors in order; FALSE (after destructing what was built) when one fails.
RwBool _rwPluginObjectInit(rwPluginRegistry* reg, void* object);
void _rwPluginObjectDeInit(rwPluginRegistry* reg, void* object);
void _rwPluginObjectCopy(rwPluginRegistry* reg, void* dst, const void* src);
// The engine started (registration closed)?
RwBool _rwEngineStarted();
RwBool _rwEngineOpened();

// ---------------------------------------------------------------------------------------------
// Frames and the objects attached to them
// ---------------------------------------------------------------------------------------------
struct RwObjectHasFrame;
typedef void (*rwObjectHasFrameSync)(RwObjectHasFrame* object);
// Header of every object that hangs off a frame (cameras, atomics, lights).
struct RwObjectHasFrame {
    RwObject object;  // parent = the frame
    RwObjectHasFrame* nextInFrame;
    rwObjectHasFrameSync sync;  // called whenever the frame's world matrix changes (may be NULL)
};
// Attaches (frame non-NULL) or detaches the object.
void _rwObjectHasFrameSetFrame(RwObjectHasFrame* object, RwFrame* frame);
RwFrame* _rwObjectHasFrameGetFrame(const RwObjectHasFrame* object);

struct RwFrame {
    RwObject object;
    RwMatrix modelling;
    RwMatrix ltm;
    RwFrame* parent;
    RwFrame* child;  // first child
    RwFrame* next;   // next sibling
    RwObjectHasFrame* objects;
    RwBool ltmValid;
};
extern rwPluginRegistry _rwFrameRegistry;

// ---------------------------------------------------------------------------------------------
// Rasters
// ---------------------------------------------------------------------------------------------
struct RwRaster {
    RwRaster* parent;  // itself unless a sub-raster
    RwInt32 width, height, depth, stride;
    RwInt32 type;         // RwRasterType
    RwInt32 format;       // RwRasterFormat bits
    RwInt32 flags;        // creation flags
    RwInt32 x, y;         // window within the top parent (sub-rasters), top-down pixels
    RwUInt8* pixels;      // RGBA top-down (texture rasters; camera rasters while locked)
    RwUInt8* lentPixels;  // buffer lent by RwRasterSetPixels
    RwInt32 lockMode;     // nonzero while locked
    RwBool ownsPixels;
    RwBool dirty;        // texture pixels changed since the backend last saw them
    void* backendData;   // backend's handle (GL texture / framebuffer)
    RwInt32 generation;  // bumps on every upload (lets backends cache)
    RwTexture* owner;    // texture using this raster (names in the recording log)
};
extern rwPluginRegistry _rwRasterRegistry;
RwRaster* _rwRasterTop(RwRaster* raster);

// ---------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------
struct RwImage {
    RwInt32 flags;  // 1: owns pixels
    RwInt32 width, height, depth, stride;
    RwUInt8* cpPixels;  // depth 32: R, G, B, A; depth 8/4: palette indices
    RwRGBA* palette;
};
extern rwPluginRegistry _rwImageRegistry;
// Converts any image to a new 32-bit image (the caller destroys it).
RwImage* _rwImageTo32(const RwImage* image);

// ---------------------------------------------------------------------------------------------
// Textures and dictionaries
// ---------------------------------------------------------------------------------------------
struct RwTexture {
    RwRaster* raster;
    RwTexDictionary* dict;
    RwTexture* dictPrev;
    RwTexture* dictNext;
    RwChar name[rwTEXTUREBASENAMELENGTH];
    RwChar mask[rwTEXTUREBASENAMELENGTH];
    RwTextureFilterMode filter;
    RwTextureAddressMode addressU, addressV;
    RwInt32 refCount;
};
extern rwPluginRegistry _rwTextureRegistry;

struct RwTexDictionary {
    RwTexture* first;
    RwTexture* last;
    RwTexDictionary* prev;
    RwTexDictionary* next;
};
extern rwPluginRegistry _rwTexDictionaryRegistry;

// ---------------------------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------------------------
struct RwCamera {
    RwObjectHasFrame frameLink;
    RwCameraProjection projection;
    RwRaster* frameBuffer;
    RwRaster* zBuffer;
    RwV2d viewWindow;
    RwV2d viewOffset;
    RwReal nearPlane, farPlane, fogPlane;
    // Latched at begin-update.
    RwMatrix viewMatrix;
    RwMatrix cameraLTM;
    RwV2d latchedWindow;
    RwV2d latchedOffset;
    RwReal latchedNear, latchedFar;
    RwCameraProjection latchedProjection;
    void* world;  // the world the camera was added to (world layer)
};
extern rwPluginRegistry _rwCameraRegistry;

// Camera space of a point under the latched view (x right-of-frame, y up, z forward).
void _rwCameraProjectToClip(const RwCamera* camera, const RwV3d* cameraSpace, RwReal clip[4]);
// Column-major 4x4 clip-space matrix of the latched view and projection (world -> clip);
// clip y points down the raster (rows are top-down in every target).
void _rwCameraGetClipMatrix(const RwCamera* camera, float out[16]);

// ---------------------------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------------------------
struct RwStream {
    RwStreamType type;
    RwStreamAccessType access;
    RwUInt32 position;
    void* file;       // file streams
    RwBool ownsFile;  // opened by name
    RwUInt8* memory;  // memory streams
    RwUInt32 memLength;
    RwUInt32 memCapacity;
    RwBool ownsMemory;
};

// ---------------------------------------------------------------------------------------------
// Render states (current values; the backends read them at each draw)
// ---------------------------------------------------------------------------------------------
struct rwRenderStates {
    RwRaster* textureRaster;
    RwTextureAddressMode addressU, addressV;
    RwTextureFilterMode filter;
    RwBool zTest, zWrite;
    RwShadeMode shadeMode;
    RwBlendFunction srcBlend, destBlend;
    RwBool vertexAlpha;
    RwUInt32 borderColor;
    RwBool fog;
    RwUInt32 fogColor;
    RwFogType fogType;
    RwReal fogDensity;
    RwCullMode cullMode;
    RwAlphaTestFunction alphaTest;
    RwInt32 alphaRef;
};
const rwRenderStates* _rwRenderStatesGet();
void _rwRenderStatesReset();

// ---------------------------------------------------------------------------------------------
// Backends
// ---------------------------------------------------------------------------------------------
struct rwBackend {
    const char* name;
    RwBool (*open)();
    void (*close)();
    void (*rasterCreate)(RwRaster* raster);
    void (*rasterDestroy)(RwRaster* raster);
    // Texture pixels (RwRaster::pixels, RGBA top-down) changed.
    void (*rasterUpload)(RwRaster* raster);
    // Reads a camera or camera-texture raster (or its window) as RGBA top-down.
    RwBool (*rasterRead)(RwRaster* raster, RwUInt8* rgba);
    void (*cameraBegin)(RwCamera* camera);
    void (*cameraEnd)(RwCamera* camera);
    void (*cameraClear)(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode);
    // Presents the camera raster; the backend then tells the video layer (VIFramePresented).
    void (*cameraShow)(RwCamera* camera);
    // Immediate 2-D: pixels of the current camera raster's window.
    void (*draw2D)(RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 numVertices,
                   const RwImVertexIndex* indices, RwInt32 numIndices);
    // 3-D: vertices in model space with ltm (NULL: world space), through the current camera.
    // flags: RwIm3DTransformFlags (without rwIM3D_VERTEXUV the texture is not used, without
    // rwIM3D_VERTEXRGBA the vertices are opaque white).
    void (*draw3D)(RwPrimitiveType type, const RwIm3DVertex* vertices, RwInt32 numVertices,
                   const RwImVertexIndex* indices, RwInt32 numIndices, const RwMatrix* ltm, RwUInt32 flags);
    // Scaled copy of raster into the raster at the top of the context stack.
    void (*rasterRender)(RwRaster* source, RwRaster* target, const RwRect* rect);
    void (*renderStateChanged)(RwRenderState state, void* value);
    void (*cameraTextureFlush)(RwRaster* raster);
    // Reads the last presented picture (RGBA top-down, width x height).
    RwBool (*readPresented)(RwUInt8* rgba, RwInt32 width, RwInt32 height);
};
extern const rwBackend _rwGLBackend;
extern const rwBackend _rwTraceBackend;
// The backend in use (the recording backend before the engine starts).
const rwBackend* _rwBackend();
// Current camera (inside a begin/end update) and the current 2-D raster context.
RwCamera* _rwCurrentCamera();
// Adds a record to the recording log (no-op unless the recording backend is in use); fills
// camera and the bound texture raster/name when the record leaves them empty.
void _rwTraceAdd(RwTraceRecord* record);
// The recording backend is in use (records are worth building).
inline bool _rwTracing() { return _rwBackend() == &_rwTraceBackend; }

// ---------------------------------------------------------------------------------------------
// Misc helpers
// ---------------------------------------------------------------------------------------------
// Copies at most size-1 characters and terminates.
void _rwStrCopy(RwChar* dst, const RwChar* src, RwInt32 size);
// Opens name (relative names tried against the image path entries) through the file
// interface; returns the handle or NULL.
void* _rwOpenImagePathFile(const RwChar* name, const RwChar* access);
// Reads a whole file through the file interface into a RwMalloc buffer.
// The whole of a file in one engine allocation (NULL when it cannot be read); the open-file form
// closes the file.
RwUInt8* _rwReadWholeFile(const RwChar* name, RwUInt32* size);
// Bytes a read stream holds past its position (0xffffffff when a file stream cannot tell).
RwUInt32 _rwStreamRemaining(RwStream* s);
RwUInt8* _rwReadWholeOpenFile(void* file, RwUInt32* size);
