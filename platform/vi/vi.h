// Stand-in for the console video interface: the window (or the headless offscreen surface),
// the 60 Hz retrace pacer, and the presented-frame counter that scripted input, screenshots
// and --frames are indexed by.
#pragma once
#include "types.h"

void VIInit();
void VIConfigure(const void* renderMode);
void VIFlush();
void VISetBlack(BOOL black);
// Paces to 60 Hz in a window; returns at once headless. Pumps host events.
void VIWaitForRetrace();
u32 VIGetRetraceCount();

#define VI_NTSC 0
#define VI_PAL 1
#define VI_MPAL 2
#define VI_EURGB60 5
u32 VIGetTvFormat();
u32 VIGetDTVStatus();

// Host extensions.
// Number of frames presented so far (1 after the first present).
u32 VIGetPresentCount();
// Called by the render backend after each shown frame: counts it, writes the screenshots that
// fall on it (through the pixel reader), pumps events, paces, and requests the quit after the
// --frames limit.
typedef bool (*VIReadPixelsFunc)(u8* rgba640x480);  // top-down rows, 4 bytes a pixel
void VIFramePresented(VIReadPixelsFunc readPixels);
// At the end of a run: names each screenshot that could not be written or whose frame was never
// presented, and returns how many there were.
int VIScreenshotProblems();

// Host video (window or headless GL). VIInit starts it: a window through SDL2 with an OpenGL
// 3.3 core context, or headless (PCGetConfig().headless) an EGL surfaceless context on Mesa.
// Either way the context is current on the calling thread afterwards.
bool VIHostVideoReady();   // a GL context is current
bool VIHostVideoFailed();  // VIInit tried and failed (VIHostVideoError says why)
const char* VIHostVideoError();
// Where a srcW x srcH picture goes in the window (aspect kept, centred, GL window coordinates
// with the origin bottom-left); false when there is no window (headless).
bool VIHostGetPresentRect(int srcW, int srcH, int* x, int* y, int* w, int* h);
// Shows the window's back buffer (no-op headless).
void VIHostSwap();
// Destroys the context and the window.
void VIHostShutdown();
// Writes rgba (top-down rows, 4 bytes a pixel) as a PNG file.
bool VIWritePNG(const char* path, const u8* rgba, int width, int height);
