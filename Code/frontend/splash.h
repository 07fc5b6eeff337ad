// What the intro splash screens share: their picture read from the image path into an image and
// a raster of its size, the logo screens' time-out and start input, and the raster drawn onto
// the front-end world's camera raster.
#pragma once

struct RwImage;
struct RwRaster;

enum { SPLASH_TIMEOUT_FRAMES = 360 };

// Reads `file` from the current image path. On failure both stay NULL and the developer log
// names the caller and the file: the screen then shows black.
void SplashReadPicture(const char* caller, const char* file, RwImage** image, RwRaster** raster);
// Destroys both (NULL-safe) and clears them.
void SplashFreePicture(RwImage** image, RwRaster** raster);
// One frame of a logo screen's Handle: counts the time-out, starts the fade-out on the start
// input of any controller (consumed) or once the count reaches 360; returns the exit flag.
int SplashHandle(float* timeOut, int exitFlag);
// Draws the raster onto the camera raster of IntroWorld, width x height pixels, centred.
void SplashDrawRaster(RwRaster* raster, float width, float height);
