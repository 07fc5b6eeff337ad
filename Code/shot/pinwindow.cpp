/*
 * Renders the pins with a private camera into an off-screen raster, masks the picture in main
 * memory and draws the result as a sliding quad. PinWindowInitialize must succeed first;
 * PinWindowUpdate then refreshes the picture and PinWindowShow puts it on screen. PinWindowCamera
 * doubles as the sign that the window exists: it is set last, cleared last, and the other public
 * functions return at once while it is null. The camera's raster is not what is shown; the masked
 * copy in rastertex is.
 */
#include "shot/pinwindow.h"

#include "match/scene.h"
#include "rpworld.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "standin/standin.h"

#include <cstring>

RwCamera* PinWindowCamera = nullptr;
RwTexture* PinWindowTexture = nullptr;
RwImage* AlphaCombineImage = nullptr;
RwRaster* rastertex = nullptr;

// The camera's colour and depth rasters, the image and the shown raster share this size, because
// pixels are copied between them one for one.
static const int kSize = 256;

// Frees whatever the initialisation made so far (every step's leftovers, the image and the
// shown raster included) and leaves the window unmade.
static void FreeParts(RwRaster* frameBuffer, RwRaster* depth, RwFrame* frame)
{
    // Any camera using these parts must already be detached or destroyed.
    if (frame)
        RwFrameDestroy(frame);
    if (depth)
        RwRasterDestroy(depth);
    if (frameBuffer)
        RwRasterDestroy(frameBuffer);
    if (rastertex)
        RwRasterDestroy(rastertex);
    if (AlphaCombineImage)
        RwImageDestroy(AlphaCombineImage);
    // Two of the parts are globals, so they are cleared to leave no pointer to freed memory.
    rastertex = nullptr;
    AlphaCombineImage = nullptr;
}

RwCamera* PinWindowInitialize()
{
    // 32 bits per pixel leaves room for the alpha that the mask supplies.
    AlphaCombineImage = RwImageCreate(kSize, kSize, 32);
    // An image without pixels counts as no image, so the single test below covers both failures.
    if (AlphaCombineImage && !RwImageAllocatePixels(AlphaCombineImage)) {
        RwImageDestroy(AlphaCombineImage);
        AlphaCombineImage = nullptr;
    }
    // A camera texture can be rendered into and also read as a texture, which PinWindowTexture
    // relies on.
    RwRaster* frameBuffer = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPECAMERATEXTURE);
    rastertex = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPETEXTURE);
    if (!frameBuffer || !AlphaCombineImage || !rastertex) {
        FreeParts(frameBuffer, nullptr, nullptr);
        return nullptr;
    }
    RwRaster* depth = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPEZBUFFER);
    if (!depth) {
        FreeParts(frameBuffer, nullptr, nullptr);
        return nullptr;
    }
    RwFrame* frame = RwFrameCreate();
    if (!frame) {
        FreeParts(frameBuffer, depth, nullptr);
        return nullptr;
    }
    RwCamera* camera = RwCameraCreate();
    if (!camera) {
        FreeParts(frameBuffer, depth, frame);
        return nullptr;
    }
    RwCameraSetRaster(camera, frameBuffer);
    RwCameraSetZRaster(camera, depth);
    RwCameraSetFrame(camera, frame);
    RwCameraSetNearClipPlane(camera, 0.1f);
    RwCameraSetFarClipPlane(camera, 400.0f);
    RwV2d window = {0.4f, 0.38f};
    RwCameraSetViewWindow(camera, &window);
    if (WorldPointer && WorldPointer->world)
        RpWorldAddCamera(WorldPointer->world, camera);
    // The texture wraps the camera's own raster and does not copy it, so both refer to the same
    // memory. PinWindowDestroy has to separate them.
    PinWindowTexture = RwTextureCreate(frameBuffer);
    if (!PinWindowTexture) {
        // Undoes the steps in reverse: the camera leaves the world, lets go of its rasters and
        // frame, and is destroyed before FreeParts frees what it was using.
        if (WorldPointer && WorldPointer->world)
            RpWorldRemoveCamera(WorldPointer->world, camera);
        RwCameraSetRaster(camera, nullptr);
        RwCameraSetZRaster(camera, nullptr);
        RwCameraSetFrame(camera, nullptr);
        RwCameraDestroy(camera);
        FreeParts(frameBuffer, depth, frame);
        return nullptr;
    }
    RwTextureSetFilterMode(PinWindowTexture, rwFILTERLINEAR);
    // Published only once everything has worked, so a failed start leaves the other functions
    // idle.
    PinWindowCamera = camera;
    return camera;
}

void PinWindowUpdate()
{
    if (!PinWindowCamera)
        return;
    RwFrame* frame = RwCameraGetFrame(PinWindowCamera);
    RwRaster* frameBuffer = RwCameraGetRaster(PinWindowCamera);
    for (int pass = 0; pass < 5; pass++) {
        RwV3d x = {1, 0, 0};
        // The rotation replaces the old matrix, so each pass starts from the same pose. The
        // translation is applied after it, so the camera sits exactly at the given point; applied
        // before, the offset would be tilted by 45 degrees too.
        RwFrameRotate(frame, &x, 45.0f, rwCOMBINEREPLACE);
        RwV3d to = {0.1999f, 51.0f, GameMode == GM_GOLF ? 680.0f : 690.0f};
        RwFrameTranslate(frame, &to, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
        // Alpha 0 leaves the background transparent where nothing is drawn.
        RwRGBA clear = {0, 0, 0, 0};
        RwCameraClear(PinWindowCamera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        // A pass that cannot start is skipped, and the shown raster keeps its last picture.
        if (!RwCameraBeginUpdate(PinWindowCamera))
            continue;
        RenderScenePinCloseup(nullptr, 0);
        RwCameraEndUpdate(PinWindowCamera);
        // The console flushes the camera texture here; ours is a texture already.
        if (AlphaCombineImage && frameBuffer) {
            // Read back only after the camera update has ended, when the drawing is complete.
            RwImageSetFromRaster(AlphaCombineImage, frameBuffer);
            if (PinAlphaMask) {
                // Turns the mask picture's brightness into alpha, which the next call copies into
                // the close-up. With no mask loaded the picture keeps the alpha it was rendered
                // with.
                RwImageMakeMask(PinAlphaMask);
                RwImageApplyMask(AlphaCombineImage, PinAlphaMask);
            }
            if (rastertex)
                RwRasterSetFromImage(rastertex, AlphaCombineImage);
        }
    }
}

// A quad of four opaque white corners from (x0, y0) to (x1, y1) in normalised coordinates.
static void Quad(RwRaster* raster, float x0, float y0, float x1, float y1)
{
    float z = RwIm2DGetNearScreenZ();
    // Corners run top-left, bottom-left, top-right, bottom-right, the order a strip needs to form
    // a rectangle from two triangles.
    const float xs[4] = {Scale2DX(x0), Scale2DX(x0), Scale2DX(x1), Scale2DX(x1)};
    const float ys[4] = {Scale2DY(y0), Scale2DY(y1), Scale2DY(y0), Scale2DY(y1)};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
    RwIm2DVertex v[4];
    for (int k = 0; k < 4; k++) {
        // Clears any vertex field that the setters below do not cover.
        std::memset(&v[k], 0, sizeof v[k]);
        RwIm2DVertexSetScreenX(&v[k], xs[k]);
        RwIm2DVertexSetScreenY(&v[k], ys[k]);
        RwIm2DVertexSetScreenZ(&v[k], z);
        RwIm2DVertexSetRecipCameraZ(&v[k], 1.0f);
        RwIm2DVertexSetU(&v[k], us[k], 1.0f);
        RwIm2DVertexSetV(&v[k], vs[k], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[k], 255, 255, 255, 255);
    }
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
}

void PinWindowShow(float t)
{
    if (!PinWindowCamera)
        return;
    float from = SourcePixelToFloatX(650), to = SourcePixelToFloatX(452);
    // At t = 0 the left edge is at source pixel 650, at 0.5 it is 551 and at 1 it is 452. Nothing
    // limits t, so values outside 0 to 1 move the window past those ends.
    float left = from + t * (to - from);
    float px = SourcePixelToFloatX(1);  // one source pixel across
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDINVSRCALPHA));
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(rwFILTERLINEAR));
    // Drawn first so that it lies behind the picture, reaching 10 pixels beyond it on the left and
    // 9 on the right.
    if (PCCircle)
        Quad(RwTextureGetRaster(PCCircle), left - 10 * px, SourcePixelToFloatY(22), left + 157 * px,
             SourcePixelToFloatY(179));
    if (rastertex)
        Quad(rastertex, left, SourcePixelToFloatY(30), left + 148 * px, SourcePixelToFloatY(171));
    // Unbinds the raster so that later untextured drawing does not pick it up.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
}

void PinWindowDestroy()
{
    if (!PinWindowCamera)
        return;
    if (PinWindowTexture) {
        // Destroying a texture also destroys its raster, and this one still belongs to the camera.
        // Detaching it first keeps it from being freed twice.
        RwTextureSetRaster(PinWindowTexture, nullptr);
        RwTextureDestroy(PinWindowTexture);
        PinWindowTexture = nullptr;
    }
    if (AlphaCombineImage)
        RwImageDestroy(AlphaCombineImage);
    AlphaCombineImage = nullptr;
    if (rastertex)
        RwRasterDestroy(rastertex);
    rastertex = nullptr;
    if (WorldPointer && WorldPointer->world)
        RpWorldRemoveCamera(WorldPointer->world, PinWindowCamera);
    // The frame and both rasters are fetched before they are detached, because afterwards the
    // camera no longer knows them and they could not be freed.
    RwFrame* frame = RwCameraGetFrame(PinWindowCamera);
    RwCameraSetFrame(PinWindowCamera, nullptr);
    if (frame)
        RwFrameDestroy(frame);
    RwRaster* frameBuffer = RwCameraGetRaster(PinWindowCamera);
    RwRaster* depth = RwCameraGetZRaster(PinWindowCamera);
    RwCameraSetRaster(PinWindowCamera, nullptr);
    RwCameraSetZRaster(PinWindowCamera, nullptr);
    if (frameBuffer)
        RwRasterDestroy(frameBuffer);
    if (depth)
        RwRasterDestroy(depth);
    RwCameraDestroy(PinWindowCamera);
    // Makes a second call do nothing and stops updating and showing until the window is made
    // again.
    PinWindowCamera = nullptr;
}
