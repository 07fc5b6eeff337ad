/*
 * Wraps the RenderWare engine for the rest of the program: it starts the engine, builds cameras,
 * lights and worlds, loads and clones models, and picks atomics along a ray. RsRwInitialize has to
 * succeed first, since it opens the engine and fills RsGlobal, which sizes the world cameras.
 * CreateBSP or InitializeWorld then fills a world bundle, and the bundle that WorldPointer names
 * supplies the main camera for distance, level-of-detail and environment-map work. File loaders
 * set the image path, open a stream, find the wanted chunk, read it and close the stream.
 */
#include "shell/rware.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "rpcollis.h"
#include "rpdmorph.h"
#include "rphanim.h"
#include "rplodatm.h"
#include "rpmatfx.h"
#include "rprandom.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rtanim.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "shell/debug.h"
#include "menu/fade.h"
#include "text/font.h"
#include "match/scene.h"
#include "match/camera.h"
#include "shot/meter.h"
#include "standin/standin.h"
#include "frontend/loadscr.h"
#include "menu/pausemenu.h"
#include "GCN/dlfs.h"
#include "vi/vi.h"

#include <cstdio>
#include <cstring>

// Starting values; RsRwInitialize replaces them with the size of video mode 0.
RsGlobalType RsGlobal = {640, 480};
_BSPWorld* WorldPointer = &GeometryWorld;
// DestroyClump lowers this count, so a counted clump should be released there and not by calling
// RpClumpDestroy directly.
int TotalClumpNumber = 0;
float EnvMapShininess = 0.5f;
// The reader that was installed before DolphinTextureRead took its place, kept as its fallback.
RwTextureCallBackRead DefaultTextureRead = nullptr;
float PinLODRanges[4] = {150.0f, 500.0f, 700.0f, 900.0f};
int FogStatus = 1;
int FogRed = 254, FogGreen = 255, FogBlue = 135;
float FogDistance = 1.0f;

static RwMemoryFunctions MemoryFunctions;
// Device settings handed to the engine's open call: render mode, 0, 0x40000.
static unsigned int DeviceSettings[3];

enum { RENDERMODE_NTSC480INTDF = 0, RENDERMODE_PAL528INT = 1, RENDERMODE_MPAL480INT = 2 };

// --- start-up -----------------------------------------------------------------------------------

static int RegisterImageFormats()
{
    // Both formats are tried even if the first fails, so the log names each one that is missing;
    // one failure is enough to return 0.
    int ok = 1;
    if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite)) {
        DPRINTF("FAILED TO REGISTER BMP LOADER.\n");
        ok = 0;
    }
    if (!RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite)) {
        DPRINTF("FAILED TO REGISTER PNG LOADER.\n");
        ok = 0;
    }
    if (!ok)
        DPRINTF("FAILED TO REGISTER IMAGE LOADERS.\n");
    return ok;
}

int RsRegisterImageLoader() { return RegisterImageFormats(); }
int psInstallFileSystem() { return 0; }
int RWSetDebug() { return 1; }
void RWDebugMessageHandler(int, const char* text)
{
    if (text)
        DPRINTF("%s", text);
}

int AttachPlugins()
{
    // In attach order; a failure stops the start-up (the animation toolkit has no message).
    static const struct {
        RwBool (*attach)();
        const char* failure;
    } plugins[] = {
        {RpWorldPluginAttach, "World plugin failed to attach."},
        {RpCollisionPluginAttach, "Collision plugin failed to attach."},
        {RpSkinPluginAttach, "Skin plugin failed to attach."},
        {RtAnimInitialize, nullptr},
        {RpHAnimPluginAttach, "HAnim plugin failed to attach."},
        {RpLODAtomicPluginAttach, "LOD plugin failed to attach."},
        {RpMatFXPluginAttach, "MatFX plugin failed to attach."},
        {RpDMorphPluginAttach, "Deltamorph plugin failed to attach."},
        {RpRandomPluginAttach, "Random plugin failed to attach."},
        {RpSplinePluginAttach, "Spline plugin failed to attach."},
    };
    // Stops at the first failure and leaves the plugins before it attached. The world plugin comes
    // first because later ones extend the types it defines, such as atomics and materials.
    for (const auto& plugin : plugins) {
        if (!plugin.attach()) {
            if (plugin.failure)
                DPRINTF("%s", plugin.failure);
            return 0;
        }
    }
    return 1;
}

// The engine stages must keep this order: init, attach plugins, open, choose a video mode, start.
// Plugins enlarge engine objects, so they can attach only before the open, and a mode can be
// chosen only between open and start. A failure to open or start unwinds the engine stages already
// reached, in reverse, and returns 0.
int RsRwInitialize()
{
    // Device settings: render mode (below), 0, 0x40000. The transform-unit flush setting of
    // the console's graphics pipeline has no PC counterpart.
    DeviceSettings[1] = 0;
    DeviceSettings[2] = 0x40000;
    // The video library brings up the window (or the headless context) with the GL context.
    VIInit();
    if (VIHostVideoFailed()) {
        LOGTOFILE("Failed to start the video output");
        return 0;
    }
    int renderMode;
    switch (VIGetTvFormat()) {
    case VI_PAL:
        renderMode = RENDERMODE_PAL528INT;
        break;
    case VI_MPAL:
        renderMode = RENDERMODE_MPAL480INT;
        break;
    default:
        renderMode = RENDERMODE_NTSC480INTDF;
        break;
    }
    (void)renderMode;
    // Fills the memory functions that RwEngineInit receives next, so it has to come first.
    if (!DolphinInitMemorySystem(&MemoryFunctions))
        return 0;
    // The engine always opens in the NTSC 480-line mode.
    DeviceSettings[0] = RENDERMODE_NTSC480INTDF;
    if (!RwEngineInit(&MemoryFunctions, 0, 0x1A0000)) {
        LOGTOFILE("Failed to initialize the Renderware engine");
        return 0;
    }
    DolphinInstallFileSystem();
    DVDSetAutoFatalMessaging(TRUE);
    LOGTOFILE("Installed file system");
    AttachPlugins();
    LOGTOFILE("Attached file system");
    RwEngineOpenParams params = {DeviceSettings};
    if (!RwEngineOpen(&params)) {
        LOGTOFILE("Failed to open renderware engine");
        RwEngineTerm();
        return 0;
    }
    LOGTOFILE("Opened the renderware engine");
    RwVideoMode mode;
    for (RwInt32 i = 0; i < RwEngineGetNumVideoModes(); i++)
        RwEngineGetVideoModeInfo(&mode, i);
    RwEngineSetVideoMode(0);
    // The real mode size is copied out because 2-D scaling and the world cameras read RsGlobal; if
    // the query fails, the starting 640 by 480 stays.
    if (RwEngineGetVideoModeInfo(&mode, 0)) {
        RsGlobal.width = mode.width;
        RsGlobal.height = mode.height;
    }
    DPRINTF("Width %d Height %d\n", RsGlobal.width, RsGlobal.height);
    if (!RwEngineStart()) {
        RwEngineClose();
        RwEngineTerm();
        return 0;
    }
    RegisterImageFormats();
    // The old reader must be saved before the new one is installed. In the other order
    // DefaultTextureRead would be DolphinTextureRead itself, and a missing texture would recurse
    // without end.
    DefaultTextureRead = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack(DolphinTextureRead);
    LOGTOFILE("finished RsRwInitialize");
    return 1;
}

// --- worlds and cameras -------------------------------------------------------------------------

RwCamera* CameraCreate(int width, int height, int zBuffer)
{
    // The parts are created first and checked together, so one cleanup path can free just those
    // that exist. On success the camera holds a frame and its rasters, and CameraDestroy is the
    // matching release.
    RwCamera* camera = RwCameraCreate();
    RwFrame* frame = RwFrameCreate();
    RwRaster* raster = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    // Asking for no depth buffer leaves this null, which the test below does not count as a
    // failure.
    RwRaster* zRaster = zBuffer ? RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER) : nullptr;
    if (!camera || !frame || !raster || (zBuffer && !zRaster)) {
        if (zRaster)
            RwRasterDestroy(zRaster);
        if (raster)
            RwRasterDestroy(raster);
        if (frame)
            RwFrameDestroy(frame);
        if (camera)
            RwCameraDestroy(camera);
        return nullptr;
    }
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, raster);
    RwCameraSetZRaster(camera, zRaster);
    return camera;
}

// RwCameraDestroy does not free the frame or the rasters, so they are released here. Each is
// detached before it is destroyed, so the camera does not point at freed memory in between.
void CameraDestroy(RwCamera* camera)
{
    if (!camera)
        return;
    RwFrame* frame = RwCameraGetFrame(camera);
    if (frame) {
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
    }
    if (RwRaster* r = RwCameraGetRaster(camera)) {
        RwCameraSetRaster(camera, nullptr);
        RwRasterDestroy(r);
    }
    if (RwRaster* z = RwCameraGetZRaster(camera)) {
        RwCameraSetZRaster(camera, nullptr);
        RwRasterDestroy(z);
    }
    RwCameraDestroy(camera);
}

void CameraSetViewWindow(RwCamera* camera, float width, float height, float viewWindow)
{
    RwV2d vw;
    // The longer side gets the full view window and the other is scaled to keep pixels square: 640
    // by 480 with 0.4 gives 0.4 by 0.3. Equal sides both get the full value.
    if (width > height) {
        vw.x = viewWindow;
        vw.y = viewWindow * height / width;
    } else {
        vw.x = viewWindow * width / height;
        vw.y = viewWindow;
    }
    RwCameraSetViewWindow(camera, &vw);
}

static bool VideoModeExclusive()
{
    RwVideoMode mode;
    return RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()) && (mode.flags & rwVIDEOMODEEXCLUSIVE);
}

// Resizes a camera by replacing its rasters. A null rect means the current raster size, or the
// video mode's size when that mode is exclusive. A given rect is also an output in the
// non-exclusive case, and aspect matters just in the exclusive one.
void CameraSize(RwCamera* camera, RwRect* rect, float viewWindow, float aspect)
{
    static RwRect fallback = {0, 0, 0, 0};
    if (!camera)
        return;
    RwRaster* raster = RwCameraGetRaster(camera);
    // Remembers the raster size of the first camera handled, for use when a later allocation
    // fails. It has to be read before the raster is destroyed, and it is shared by later calls for
    // other cameras.
    if (fallback.w == 0 || fallback.h == 0) {
        fallback.w = RwRasterGetWidth(raster);
        fallback.h = RwRasterGetHeight(raster);
    }
    RwRect r;
    if (rect) {
        r = *rect;
    } else {
        r = {0, 0, RwRasterGetWidth(raster), RwRasterGetHeight(raster)};
    }
    bool exclusive = VideoModeExclusive();
    if (!rect && exclusive) {
        RwVideoMode mode;
        RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode());
        r = {0, 0, mode.width, mode.height};
    }
    // An empty size returns before anything is destroyed, so the camera keeps its present rasters.
    if (r.w <= 0 || r.h <= 0)
        return;
    RwRaster* z = RwCameraGetZRaster(camera);
    bool wantZ = z != nullptr;
    if (raster)
        RwRasterDestroy(raster);
    if (z)
        RwRasterDestroy(z);
    RwRaster* nr = RwRasterCreate(r.w, r.h, 0, rwRASTERTYPECAMERA);
    RwRaster* nz = RwRasterCreate(r.w, r.h, 0, rwRASTERTYPEZBUFFER);
    // The two rasters must match in size, so if one fails both are dropped and made again at the
    // remembered size. This path leaves the view window and the caller's rect unchanged.
    if (!nr || !nz) {
        if (nr)
            RwRasterDestroy(nr);
        if (nz)
            RwRasterDestroy(nz);
        nr = RwRasterCreate(fallback.w, fallback.h, 0, rwRASTERTYPECAMERA);
        nz = RwRasterCreate(fallback.w, fallback.h, 0, rwRASTERTYPEZBUFFER);
        RwCameraSetRaster(camera, nr);
        RwCameraSetZRaster(camera, nz);
        return;
    }
    (void)wantZ;
    RwCameraSetRaster(camera, nr);
    RwCameraSetZRaster(camera, nz);
    if (exclusive) {
        // The height follows from the display's aspect and not from the raster: 0.4 with 4/3 gives
        // 0.3.
        RwV2d vw = {viewWindow, viewWindow / aspect};
        RwCameraSetViewWindow(camera, &vw);
    } else {
        // The size is read back from the new raster, so the view window and the caller's rect
        // reflect what was really allocated.
        r.w = RwRasterGetWidth(nr);
        r.h = RwRasterGetHeight(nr);
        if (rect)
            *rect = r;
        CameraSetViewWindow(camera, static_cast<float>(r.w), static_cast<float>(r.h), viewWindow);
    }
}

void SetupClipPlane(RwCamera* camera, float farClip) { RwCameraSetFarClipPlane(camera, farClip); }

void CreateBSP(char* imagePath, char* worldFile, _BSPWorld* bundle, int noSetup)
{
    if (!bundle)
        return;
    // Set before the read because textures named inside the world are looked up along this path
    // while the chunk is loading.
    RwImageSetPath(imagePath);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, worldFile);
    // Cleared before the stream is checked, so after a failed open the caller finds a null world
    // and not an old pointer.
    bundle->world = nullptr;
    if (!stream)
        return;
    if (RwStreamFindChunk(stream, rwID_WORLD, nullptr, nullptr)) {
        bundle->world = RpWorldStreamRead(stream);
        if (!bundle->world) {
            // A damaged world chunk loads as if there were none: no camera or lights.
            RwStreamClose(stream, nullptr);
            return;
        }
        // Failures from here on keep what has been built: the world stays in the bundle even when
        // the camera or a light is missing, so callers need to check each member.
        bundle->camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
        if (!bundle->camera) {
            DPRINTF("Cannot create camera.\n");
            RwStreamClose(stream, nullptr);
            return;
        }
        // With noSetup the camera is created but gets no clip planes or view window here, is not
        // added to the world, and no lights are made.
        if (!noSetup) {
            RwCameraSetFarClipPlane(bundle->camera, 30000.0f);
            RwCameraSetNearClipPlane(bundle->camera, 1.0f);
            RpWorldAddCamera(bundle->world, bundle->camera);
            // A local copy, since CameraSize may write the final raster size back into it.
            RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
            CameraSize(bundle->camera, &rect, 0.4f, 1.3333333f);
            bundle->ambient = CreateAmbientLight(nullptr, bundle->world);
            if (!bundle->ambient) {
                DPRINTF("Cannot create ambient light.\n");
                RwStreamClose(stream, nullptr);
                return;
            }
            bundle->directional = CreateDirectionalLight(nullptr, bundle->world, 1);
            if (!bundle->directional) {
                DPRINTF("Cannot create directional light.\n");
                RwStreamClose(stream, nullptr);
                return;
            }
        }
    }
    RwStreamClose(stream, nullptr);
}

// Sets up a bundle whose world already exists, as that world is handed straight to the camera and
// light calls. Compared with CreateBSP the far plane is much nearer, 800 against 30000, and no
// directional light is made.
void InitializeWorld(_BSPWorld* bundle)
{
    if (!bundle)
        return;
    bundle->camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
    if (!bundle->camera) {
        DPRINTF("Cannot create camera.\n");
        return;
    }
    RwCameraSetFarClipPlane(bundle->camera, 800.0f);
    RwCameraSetNearClipPlane(bundle->camera, 1.0f);
    RpWorldAddCamera(bundle->world, bundle->camera);
    RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
    CameraSize(bundle->camera, &rect, 0.4f, 4.0f / 3.0f);
    bundle->ambient = CreateAmbientLight(nullptr, bundle->world);
    if (!bundle->ambient)
        DPRINTF("Cannot create ambient light.\n");
}

// --- lights -----------------------------------------------------------------------------------------

RpLight* CreateAmbientLight(RpLight*, RpWorld* world)
{
    // The first parameter is ignored; a new light is made on each call. With a null world the
    // light is returned unattached, for the caller to add.
    RpLight* light = RpLightCreate(rpLIGHTAMBIENT);
    if (light && world)
        RpWorldAddLight(world, light);
    return light;
}

// Returns null if either the light or its frame can't be made. The light joins the world just when
// add is exactly 1 and a world is given; otherwise the caller holds a loose light.
RpLight* CreateDirectionalLight(RpLight*, RpWorld* world, int add)
{
    RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
    if (!light)
        return nullptr;
    RwRGBAReal colour = {0.75f, 0.75f, 0.75f, 0.0f};
    RpLightSetColor(light, &colour);
    // A directional light takes its direction from its frame, so a light without one is of no use
    // and is destroyed below.
    RwFrame* frame = RwFrameCreate();
    if (!frame) {
        RpLightDestroy(light);
        return nullptr;
    }
    RwV3d xAxis = {1.0f, 0.0f, 0.0f}, yAxis = {0.0f, 1.0f, 0.0f};
    // The first rotation replaces the frame's matrix and the second is applied after it: a 35
    // degree tilt about X, then a turn of -45 degrees about Y. Swapping them would point the light
    // elsewhere.
    RwFrameRotate(frame, &xAxis, 35.0f, rwCOMBINEREPLACE);
    RwFrameRotate(frame, &yAxis, -45.0f, rwCOMBINEPOSTCONCAT);
    RpLightSetFrame(light, frame);
    if (add == 1 && world)
        RpWorldAddLight(world, light);
    return light;
}

void SetLightColor(RpLight* light, float r, float g, float b)
{
    if (!light)
        return;
    // Alpha is carried over from the present colour, so callers change just red, green and blue.
    const RwRGBAReal* old = RpLightGetColor(light);
    RwRGBAReal colour = {r, g, b, old ? old->alpha : 1.0f};
    RpLightSetColor(light, &colour);
}

void RotLight(RpLight* light, RpWorld*)
{
    // One angle serves every light passed in and grows by a degree per call, not by elapsed time.
    // Two lights rotated in turn each advance two degrees per round.
    static float angle = 0.0f;
    if (!light)
        return;
    RwFrame* frame = RpLightGetFrame(light);
    if (!frame)
        return;
    angle += 1.0f;
    RwV3d xAxis = {1.0f, 0.0f, 0.0f}, yAxis = {0.0f, 1.0f, 0.0f};
    // The orientation is rebuilt from the total angle with a replace, so rounding errors don't
    // pile up in the matrix over many calls.
    RwFrameRotate(frame, &xAxis, angle, rwCOMBINEREPLACE);
    RwFrameRotate(frame, &yAxis, -45.0f, rwCOMBINEPOSTCONCAT);
}

// --- models and frames ------------------------------------------------------------------------------

RpClump* StreamReadClump(RwStream* stream)
{
    // The stream must already stand at a clump chunk, as RwStreamFindChunk leaves it.
    RpClump* clump = RpClumpStreamRead(stream);
    if (clump)
        TotalClumpNumber++;
    return clump;
}

RpClump* CreateClump(char* imagePath, char* file, _BSPWorld* bundle, int addToWorld)
{
    RwImageSetPath(imagePath);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file);
    if (!stream) {
        DPRINTF("WARNING: Unable to open file: %s\n", file ? file : "");
        return nullptr;
    }
    // Stays null when the file has no clump chunk or the read fails, so callers see the same
    // result as for a file that can't be opened.
    RpClump* clump = nullptr;
    if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
        clump = StreamReadClump(stream);
    RwStreamClose(stream, nullptr);
    // The clump is added just when addToWorld is exactly 1 and the bundle has a world; otherwise
    // it is returned unattached. Either way the caller gets the pointer.
    if (clump && addToWorld == 1 && bundle && bundle->world)
        RpWorldAddClump(bundle->world, clump);
    return clump;
}

void DestroyClump(RpClump* clump)
{
    if (!clump)
        return;
    // Null has already returned, so it does not disturb the count.
    TotalClumpNumber--;
    if (!RpClumpDestroy(clump))
        DPRINTF("Failed to destroy clump!\n");
}

RpClump* ClumpClone(RpClump* clump)
{
    if (!clump)
        return nullptr;
    RpClump* clone = RpClumpClone(clump);
    // The clone counts as a clump of its own and needs its own DestroyClump. It is not placed in a
    // world here, even if the source is in one.
    if (clone)
        TotalClumpNumber++;
    return clone;
}

RpAtomic* AtomicClone(RpAtomic* atomic, RpWorld* world)
{
    if (!atomic)
        return nullptr;
    RpAtomic* clone = RpAtomicClone(atomic);
    if (!clone)
        return nullptr;
    // A cloned atomic comes without a frame, so it gets a new one and can then move independently
    // of the source.
    RwFrame* frame = RwFrameCreate();
    if (!frame) {
        RpAtomicDestroy(clone);
        return nullptr;
    }
    // The copy starts where the source is.
    if (RwFrame* src = RpAtomicGetFrame(atomic))
        RwFrameTransform(frame, RwFrameGetLTM(src), rwCOMBINEREPLACE);
    RpAtomicSetFrame(clone, frame);
    if (world)
        RpWorldAddAtomic(world, clone);
    return clone;
}

// Common end of the rotate wrappers, which pass a null frame for a null object so that the check
// sits in one place. The angle is in degrees, and combine decides whether the rotation replaces
// the frame's matrix or is applied before or after it.
static void FrameRotate(RwFrame* frame, float x, float y, float z, float angle, RwOpCombineType combine)
{
    if (!frame)
        return;
    RwV3d axis = {x, y, z};
    RwFrameRotate(frame, &axis, angle, combine);
}
static void FrameTranslate(RwFrame* frame, float x, float y, float z, RwOpCombineType combine)
{
    if (!frame)
        return;
    RwV3d v = {x, y, z};
    RwFrameTranslate(frame, &v, combine);
}

void ClumpRotate(RpClump* c, float x, float y, float z, float a, RwOpCombineType op)
{
    FrameRotate(c ? RpClumpGetFrame(c) : nullptr, x, y, z, a, op);
}
void AtomicRotate(RpAtomic* at, float x, float y, float z, float a, RwOpCombineType op)
{
    FrameRotate(at ? RpAtomicGetFrame(at) : nullptr, x, y, z, a, op);
}
void CameraRotate(RwCamera* c, float x, float y, float z, float a, RwOpCombineType op)
{
    FrameRotate(c ? RwCameraGetFrame(c) : nullptr, x, y, z, a, op);
}
void ClumpTranslate(RpClump* c, float x, float y, float z, RwOpCombineType op)
{
    FrameTranslate(c ? RpClumpGetFrame(c) : nullptr, x, y, z, op);
}
void AtomicTranslate(RpAtomic* at, float x, float y, float z, RwOpCombineType op)
{
    FrameTranslate(at ? RpAtomicGetFrame(at) : nullptr, x, y, z, op);
}
void CameraTranslate(RwCamera* c, float x, float y, float z, RwOpCombineType op)
{
    FrameTranslate(c ? RwCameraGetFrame(c) : nullptr, x, y, z, op);
}
void ClumpScale(RpClump* c, float x, float y, float z, RwOpCombineType op)
{
    // Scaling changes the frame's matrix and not the geometry, so clumps sharing that geometry
    // keep their size.
    RwFrame* frame = c ? RpClumpGetFrame(c) : nullptr;
    if (!frame)
        return;
    RwV3d v = {x, y, z};
    RwFrameScale(frame, &v, op);
}

// Callback for walking a clump's atomics. Returning null ends the walk, so out receives the first
// atomic; if the clump has none, out is not written and the caller must preset it.
RpAtomic* GetAtomic(RpAtomic* atomic, void* out)
{
    if (out)
        *static_cast<RpAtomic**>(out) = atomic;
    return nullptr;
}

// Returning the clump tells a walk to carry on to the next one.
RpClump* ClumpCallback(RpClump* clump, void*) { return clump; }

static RwCamera* MainCamera() { return WorldPointer ? WorldPointer->camera : nullptr; }

// The result is the squared distance to the centre of the bounding sphere: a centre 3 across and 4
// up from the camera gives 25, not 5. Compare it with squared limits. It is 0 when the atomic,
// camera or sphere is missing, which reads the same as being at the camera.
float AtomicGetCameraDistance(RpAtomic* atomic)
{
    RwCamera* camera = MainCamera();
    if (!atomic || !camera || !RwCameraGetFrame(camera))
        return 0.0f;
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomic);
    if (!sphere)
        return 0.0f;
    const RwV3d* pos = &RwFrameGetLTM(RwCameraGetFrame(camera))->pos;
    RwV3d d;
    RwV3dSub(&d, &sphere->center, pos);
    return RwV3dDotProduct(&d, &d);
}

RwTexDictionary* LoadTextureDictionary(char* path, char* file)
{
    RwImageSetPath(path);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file);
    if (!stream) {
        DPRINTF("WARNING: Unable to texture dictionary file\n");
        return nullptr;
    }
    // Null is returned both when the chunk is absent and when reading it fails.
    RwTexDictionary* dict = nullptr;
    if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
        dict = RwTexDictionaryStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return dict;
}

// A memory stream over one chunk whose header starts at memory.
static RwStream* OpenChunkMemory(void* memory, RwMemory* mem)
{
    if (!memory)
        return nullptr;
    const RwUInt8* p = static_cast<const RwUInt8*>(memory);
    // Bytes 4 to 7 of a chunk header hold the payload size, lowest byte first, so 00 10 00 00 is
    // 4096. Assembling it byte by byte works on any host byte order and with unaligned memory.
    RwUInt32 size = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<RwUInt32>(p[7]) << 24);
    // Caps the total at 0x7FFFFFFF, so adding the header length can't overflow a signed 32-bit
    // size.
    if (size > 0x7FFFFFFFu - rwCHUNKHEADERSIZE)
        return nullptr;
    // The stream reads the caller's block in place. The block must hold the whole chunk, since its
    // length comes from the header alone, and must stay allocated until the stream is closed.
    mem->start = static_cast<RwUInt8*>(memory);
    mem->length = size + rwCHUNKHEADERSIZE;
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, mem);
}

RwTexDictionary* CreateTextureDictionaryFromMemory(void* memory)
{
    // Describes the block for the stream and lives on this stack frame, so the stream is closed
    // before returning.
    RwMemory mem;
    RwStream* stream = OpenChunkMemory(memory, &mem);
    if (!stream)
        return nullptr;
    RwTexDictionary* dict = nullptr;
    if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
        dict = RwTexDictionaryStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return dict;
}

RpClump* CreateClumpFromMemory(_BSPWorld* bundle, int addToWorld, void* memory)
{
    RwMemory mem;
    RwStream* stream = OpenChunkMemory(memory, &mem);
    if (!stream)
        return nullptr;
    RpClump* clump = nullptr;
    if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
        clump = RpClumpStreamRead(stream);
    RwStreamClose(stream, nullptr);
    // As in CreateClump, a clump that isn't added to a world is still returned to the caller.
    if (clump && addToWorld == 1 && bundle && bundle->world) {
        RpWorldAddClump(bundle->world, clump);
        TotalClumpNumber++;
    }
    return clump;
}

void WriteTextureStream(char* imagePath, char* name, RwTexture* texture)
{
    RwImageSetPath(imagePath);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "ART\\tile.tex");
    if (!stream) {
        DPRINTF("WARNING: Unable to write file: %s\n", name ? name : "");
        return;
    }
    RwTextureStreamWrite(texture, stream);
    RwStreamClose(stream, nullptr);
}

int SaveTexDictionary()
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, "host0:\\bowl.txd");
    if (!stream)
        return 0;
    // Saves whichever dictionary is current, so the caller has to make the wanted one current
    // first.
    RwTexDictionaryStreamWrite(RwTexDictionaryGetCurrent(), stream);
    RwStreamClose(stream, nullptr);
    return 1;
}

void SetAnisotropicAll(int) {}

// --- engine callbacks -------------------------------------------------------------------------------

RwTexture* DolphinTextureRead(const char* name, const char* maskName)
{
    // The console texture format is tried first. A texture found that way joins the current
    // dictionary, if there is one, and is then destroyed along with it.
    if (RwTexture* texture = RwGameCubeDDSTextureRead(name, maskName)) {
        if (RwTexDictionary* dict = RwTexDictionaryGetCurrent())
            RwTexDictionaryAddTexture(dict, texture);
        return texture;
    }
    return DefaultTextureRead ? DefaultTextureRead(name, maskName) : nullptr;
}

// Written as a callback for walking a dictionary; returning the texture keeps the walk going.
RwTexture* SetTextureFilterMode(RwTexture* texture, void*)
{
    if (!texture)
        return texture;
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    // Linear filtering reads just the top level, so the automatic mipmap flag is cleared from the
    // raster's format while its other bits are kept.
    if (RwRaster* raster = RwTextureGetRaster(texture))
        RwRasterSetFormat(raster, RwRasterGetFormat(raster) & ~rwRASTERFORMATAUTOMIPMAP);
    return texture;
}

RwInt32 PinLODForPosition(RwCamera* camera, const RwV3d* position)
{
    if (!camera || !position || !RwCameraGetFrame(camera))
        return 0;
    const RwMatrix* cam = RwFrameGetLTM(RwCameraGetFrame(camera));
    RwV3d d;
    RwV3dSub(&d, position, &cam->pos);
    // Depth along the camera's view direction, not straight-line distance. An object 100 ahead and
    // 200 to the side has depth 100, which is below the 150 in PinLODRanges[0] and selects level
    // 0. Objects behind the camera have negative depth and also get 0; from 150 on the result is
    // 2.
    float depth = RwV3dDotProduct(&d, &cam->at);
    return depth < PinLODRanges[0] ? 0 : 2;
}

RwInt32 PinLODAtomicCallback(RpAtomic* atomic)
{
    // The camera control's camera comes first, with the main world's camera as the fallback. If
    // neither exists, PinLODForPosition returns 0.
    RwCamera* camera = CameraControlGetCamera();
    if (!camera)
        camera = MainCamera();
    RwFrame* frame = atomic ? RpAtomicGetFrame(atomic) : nullptr;
    if (!frame)
        return 0;
    return PinLODForPosition(camera, &RwFrameGetLTM(frame)->pos);
}

RpMaterial* MaterialSetEnvMap(RpMaterial* material, void* map)
{
    RwCamera* camera = MainCamera();
    RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP);
    // The camera's frame is the reference for the reflection, so the map shifts as the camera
    // moves. EnvMapShininess is read at this moment; changing it later does not affect materials
    // already set up.
    RpMatFXMaterialSetupEnvMap(material, static_cast<RwTexture*>(map), camera ? RwCameraGetFrame(camera) : nullptr,
                               FALSE, EnvMapShininess);
    return material;
}

RpMaterial* MaterialRemoveEnvMap(RpMaterial* material, void*)
{
    RpMatFXMaterialSetEffects(material, rpMATFXEFFECTNULL);
    return material;
}

static RpMaterial* SetEnvMapIfTextured(RpMaterial* material, void* map)
{
    // Materials without a base texture are left as they are; returning the material continues the
    // walk over the geometry.
    if (RpMaterialGetTexture(material))
        MaterialSetEnvMap(material, map);
    return material;
}

RpAtomic* AtomicSetEnvMap(RpAtomic* atomic, void* map)
{
    if (!atomic)
        return atomic;
    // Effects must be enabled on the atomic as well as set on its materials, otherwise it is drawn
    // by the ordinary path and the map does not show.
    RpMatFXAtomicEnableEffects(atomic);
    // Materials belong to the geometry, which cloned atomics share, so the map appears on each
    // effect-enabled atomic using it.
    if (RpGeometry* geometry = RpAtomicGetGeometry(atomic))
        RpGeometryForAllMaterials(geometry, SetEnvMapIfTextured, map);
    return atomic;
}

static RpAtomic* SetEnvMapOne(RpAtomic* atomic, void* map, bool first)
{
    if (!atomic)
        return atomic;
    RpMatFXAtomicEnableEffects(atomic);
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    RwInt32 n = geometry ? RpGeometryGetNumMaterials(geometry) : 0;
    // An index of 0 or n - 1 picks the end wanted. With a single material both wrappers reach the
    // same one, and with none nothing is set.
    if (n > 0)
        SetEnvMapIfTextured(RpGeometryGetMaterial(geometry, first ? 0 : n - 1), map);
    return atomic;
}
RpAtomic* AtomicSetEnvMapFirstMaterial(RpAtomic* atomic, void* map) { return SetEnvMapOne(atomic, map, true); }
RpAtomic* AtomicSetEnvMapLastMaterial(RpAtomic* atomic, void* map) { return SetEnvMapOne(atomic, map, false); }

RpAtomic* AtomicRemoveEnvMap(RpAtomic* atomic, void*)
{
    // Clears the effect on the materials, and so for other atomics sharing the geometry; the
    // atomic itself stays enabled for effects.
    if (RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr)
        RpGeometryForAllMaterials(geometry, MaterialRemoveEnvMap, nullptr);
    return atomic;
}

RwTexture* RemoveTexture(RwTexture* texture, void*)
{
    // Destroyed as many times as it is referenced, so that it is freed; the walk has already
    // taken the next texture.
    RwInt32 count = RwTextureGetRefCount(texture);
    for (RwInt32 i = 0; i < count; i++)
        RwTextureDestroy(texture);
    return texture;
}

RwTexDictionary* TexDictDestroyCB(RwTexDictionary* dict, void*)
{
    // The font, bowler and loading-screen dictionaries are spared, so a walk over all dictionaries
    // can clear the rest. Returning the dictionary keeps that walk going.
    if (!dict || dict == pFontTexDict || dict == pBowlerTexDict || dict == pLoadTexDict)
        return dict;
    // A plain dictionary destroy would leave alive those textures that materials still reference.
    // This frees them regardless, so models using them must be gone before the call.
    RwTexDictionaryForAllTextures(dict, RemoveTexture, nullptr);
    RwTexDictionaryDestroy(dict);
    return dict;
}

// --- picking ------------------------------------------------------------------------------------------

struct PickState {
    // Nearest hit so far, passed through the callbacks' data pointer. It stays null if nothing is
    // hit.
    RpAtomic* atomic;
    RwReal distance;
};

RpAtomic* AtomicIntersectLineSphere(RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal distance, void* data)
{
    PickState* pick = static_cast<PickState*>(data);
    // Strictly less, so of two atomics at equal distance the first one visited wins. Returning the
    // atomic lets the walk go on, which is needed because hits don't arrive sorted by distance.
    if (distance < pick->distance) {
        pick->distance = distance;
        pick->atomic = atomic;
    }
    return atomic;
}

RpCollisionTriangle* TriangleIntersectionCallback(RpIntersection*, RpCollisionTriangle* triangle, RwReal distance,
                                                  void* data)
{
    // Here data is the running minimum itself, not a PickState; the caller starts it at
    // RwRealMAXVAL.
    RwReal* nearest = static_cast<RwReal*>(data);
    if (distance < *nearest)
        *nearest = distance;
    return triangle;
}

RpAtomic* AtomicIntersectLineTriangle(RpIntersection* intersection, RpWorldSector*, RpAtomic* atomic, RwReal,
                                      void* data)
{
    PickState* pick = static_cast<PickState*>(data);
    // If the ray crosses the bounding sphere but no triangle, this stays at the maximum. That is
    // not below the best distance, so the atomic is passed over.
    RwReal nearest = RwRealMAXVAL;
    RpAtomicForAllIntersections(atomic, intersection, TriangleIntersectionCallback, &nearest);
    if (nearest < pick->distance) {
        pick->distance = nearest;
        pick->atomic = atomic;
    }
    return atomic;
}

RpAtomic* PickAtomicWorldRay(_BSPWorld* bundle, RwLine* line, int bySphere)
{
    if (!bundle || !bundle->world || !line)
        return nullptr;
    RpIntersection intersection = {};
    intersection.type = rpINTERSECTLINE;
    intersection.t.line = *line;
    // Starting at the largest distance lets the first real hit win.
    PickState pick = {nullptr, RwRealMAXVAL};
    // The sphere test is quicker but can select an atomic whose surface the ray misses; the
    // triangle test looks at the actual geometry of each candidate.
    RpWorldForAllAtomicIntersections(bundle->world, &intersection,
                                     bySphere ? AtomicIntersectLineSphere : AtomicIntersectLineTriangle, &pick);
    return pick.atomic;
}

RpAtomic* PickAtomicWorldPixel(_BSPWorld*, RwV2d*) { return nullptr; }
RpAtomic* PickAtomicClumpRay(RpClump*, RwLine*) { return nullptr; }
RpAtomic* PickAtomicClumpPixel(RpClump*, RwV2d*) { return nullptr; }
RpAtomic* PickAtomicPixel(RwCamera*, RwV2d*) { return nullptr; }

// --- development tools ------------------------------------------------------------------------------

RwImage* psGrabScreen(RwCamera* camera)
{
    RwRaster* raster = camera ? RwCameraGetRaster(camera) : nullptr;
    if (!raster)
        return nullptr;
    RwInt32 w = RwRasterGetWidth(raster), h = RwRasterGetHeight(raster), depth = RwRasterGetDepth(raster);
    // A raster without a pixel store is lent one for the lock and given its own (none) back.
    // A store it already has is read in place: lending would free it.
    RwUInt8* buffer = nullptr;
    if (!RwRasterGetPixels(raster)) {
        // At least 32 bits a pixel are reserved because the copy below reads four bytes for each:
        // 640 by 480 needs 1,228,800 bytes. The cast comes first so that the product is computed
        // as size_t.
        size_t bytes = static_cast<size_t>(w) * h * (depth > 32 ? depth : 32) / 8;
        buffer = static_cast<RwUInt8*>(RwMalloc(bytes));
        if (!buffer)
            return nullptr;
        RwRasterSetPixels(raster, buffer);
    }
    RwImage* image = nullptr;
    if (const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD)) {
        image = RwImageCreate(w, h, 32);
        if (image && RwImageAllocatePixels(image)) {
            // Rows are copied one at a time because the image's stride may be larger than four
            // bytes times its width.
            for (RwInt32 y = 0; y < h; y++)
                std::memcpy(RwImageGetPixels(image) + static_cast<size_t>(y) * RwImageGetStride(image),
                            pixels + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
        } else if (image) {
            // An image without pixels is dropped, so callers get either a complete picture or
            // null. A returned image is theirs to destroy.
            RwImageDestroy(image);
            image = nullptr;
        }
        RwRasterUnlock(raster);
    }
    if (buffer) {
        // The raster lets go of the lent buffer before it is freed, so it is not left pointing at
        // released memory.
        RwRasterSetPixels(raster, nullptr);
        RwFree(buffer);
    }
    return image;
}

void ScreenShot(RwCamera* camera)
{
    static int counter = 0;
    RwImage* image = psGrabScreen(camera);
    if (!image)
        return;
    char name[64];
    // The number advances even when the write fails, and restarts at 0 with each run, so a new run
    // reuses the earlier names.
    std::snprintf(name, sizeof name, "host0:/BOWLImg%d.bmp", counter++);
    if (!RwImageWrite(image, name))
        DPRINTF("Error writing image\n");
    RwImageDestroy(image);
}

void SetupFog(RwCamera* camera)
{
    // Fog is enabled for the value 1 alone; other values turn it off.
    if (FogStatus == 1) {
        RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(TRUE));
        RwRenderStateSet(rwRENDERSTATEFOGTYPE, reinterpret_cast<void*>(rwFOGTYPELINEAR));
        RwUInt32 colour = RWRGBALONG(FogRed & 255, FogGreen & 255, FogBlue & 255, 255);
        // The packed colour travels as the pointer value itself, whereas density, being a float,
        // is passed by address. Mixing up the two forms would make the engine misread the state.
        RwRenderStateSet(rwRENDERSTATEFOGCOLOR, reinterpret_cast<void*>(static_cast<uintptr_t>(colour)));
        RwReal density = 0.02f;
        RwRenderStateSet(rwRENDERSTATEFOGDENSITY, &density);
        // With linear fog this is the distance at which fog begins; it reaches full strength at
        // the far clip plane.
        RwCameraSetFogDistance(camera, FogDistance);
    } else {
        RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(FALSE));
    }
}

int HandleBowlerApproach(_MYBOWLER* bowler, int flag)
{
    // While the game is paused, flag is 0 or the screen is fading out, neither the meter nor the
    // animation advances, so the two stay in step. The 0 returned then can't be told apart from a
    // 0 returned by UpdateBowlerAnimation.
    if (PauseMenuIsPaused() || flag == 0 || FadeGetState() == FADE_OUT)
        return 0;
    // The meter is handled first, so the animation update that follows sees whatever it changed in
    // the bowler this frame.
    HandleMeter(bowler);
    return UpdateBowlerAnimation(bowler, deltaTime * 0.025f);
}
