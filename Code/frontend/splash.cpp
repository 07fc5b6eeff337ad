// Intro splash screens: pictures, time-out and raster drawing.
#include "frontend/splash.h"

#include "rwcore.h"

#include <cmath>

#include "GCN/gcn.h"
#include "menu/fade.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "frontend/mainmenu.h"  // IntroWorldPointer

// Loads, times, draws and frees the picture of a splash screen. The caller owns the image and
// raster pointers and keeps them between calls. SplashReadPicture overwrites both without freeing,
// so SplashFreePicture has to run first when they may hold a picture. A failed read leaves both
// null, which the free and the draw accept.
void SplashReadPicture(const char* caller, const char* file, RwImage** image, RwRaster** raster)
{
    *image = RwImageRead(file);
    *raster = nullptr;
    if (*image) {
        *raster = RwRasterCreate(RwImageGetWidth(*image), RwImageGetHeight(*image), 0, rwRASTERTYPENORMAL);
        // A raster that did not receive the pixels is dropped, so a non-null raster holds the
        // picture.
        if (*raster && !RwRasterSetFromImage(*raster, *image)) {
            RwRasterDestroy(*raster);
            *raster = nullptr;
        }
    }
    if (!*raster) {
        DPRINTF("%s():  cannot read the picture %s%s\n", caller, RwImageGetPath(), file);
        if (*image)
            RwImageDestroy(*image);
        *image = nullptr;
    }
}

void SplashFreePicture(RwImage** image, RwRaster** raster)
{
    if (*raster)
        RwRasterDestroy(*raster);
    if (*image)
        RwImageDestroy(*image);
    *raster = nullptr;
    *image = nullptr;
}

int SplashHandle(float* timeOut, int exitFlag)
{
    *timeOut += deltaTime;
    if (InputCheck(PADID_ALL, IM_STARTGAME, 1) || *timeOut >= static_cast<float>(SPLASH_TIMEOUT_FRAMES))
        FadeSetState(FADE_OUT);
    return exitFlag;
}

void SplashDrawRaster(RwRaster* raster, float width, float height)
{
    RwCamera* camera = IntroWorldPointer ? IntroWorldPointer->camera : nullptr;
    RwRaster* target = camera ? RwCameraGetRaster(camera) : nullptr;
    if (!raster || !target)
        return;
    const float screenW = Scale2DX(1.0f), screenH = Scale2DY(1.0f);
    RwRect rect;
    // The spare space is split evenly: a 600 pixel picture on a 640 pixel screen starts at x = 20.
    rect.x = static_cast<RwInt32>(std::lround((screenW - width) / 2.0f));
    rect.y = static_cast<RwInt32>(std::lround((screenH - height) / 2.0f));
    rect.w = static_cast<RwInt32>(std::lround(width));
    rect.h = static_cast<RwInt32>(std::lround(height));
    // RwRasterRenderScaled draws into the current raster, so the target is pushed first and popped
    // afterwards to restore the previous one.
    RwRasterPushContext(target);
    RwRasterRenderScaled(raster, &rect);
    RwRasterPopContext();
}
