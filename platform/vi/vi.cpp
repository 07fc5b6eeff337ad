// Video interface: the window (SDL2 + OpenGL 3.3 core) or the headless EGL context, the 60 Hz
// pacer, the presented-frame counter, screenshots and the --frames limit.
#include "vi/vi.h"

#include "pc/pcconfig.h"
#include "pc/pcevents.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include <X11/Xlib.h>  // last: its macros (Status, Bool, None) must not reach the headers above

// The headless display is initialised once and never terminated: terminating unloads Mesa's
// driver, whose process-lifetime allocations then show as leaks of an unknown module. The
// driver's one-time set-up allocations are left out of leak detection as well.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VI_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VI_LSAN 1
#endif
#ifdef VI_LSAN
#include <sanitizer/lsan_interface.h>
struct LeakCheckOff {
    LeakCheckOff() { __lsan_disable(); }
    ~LeakCheckOff() { __lsan_enable(); }
};
#else
struct LeakCheckOff {
    LeakCheckOff() {}
};
#endif

static u32 sRetraces = 0;
static u32 sPresents = 0;
static bool sReady = false;
static bool sFailed = false;
static std::string sError;
static bool sBlack = false;

static SDL_Window* sWindow = nullptr;
static SDL_GLContext sGL = nullptr;
static EGLDisplay sEglDisplay = EGL_NO_DISPLAY;
static EGLContext sEglContext = EGL_NO_CONTEXT;
static Uint64 sNextFrame = 0;

static void Fail(const std::string& why)
{
    sFailed = true;
    sError = why;
}

static bool StartHeadless()
{
    LeakCheckOff off;
    if (sEglDisplay == EGL_NO_DISPLAY)
        sEglDisplay = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (sEglDisplay == EGL_NO_DISPLAY || !eglInitialize(sEglDisplay, &major, &minor)) {
        Fail("cannot open the headless EGL display");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("EGL has no desktop OpenGL");
        return false;
    }
    const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    eglChooseConfig(sEglDisplay, cfgAttr, &cfg, 1, &n);
    const EGLint ctxAttr[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    sEglContext = eglCreateContext(sEglDisplay, n ? cfg : nullptr, EGL_NO_CONTEXT, ctxAttr);
    if (sEglContext == EGL_NO_CONTEXT || !eglMakeCurrent(sEglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, sEglContext)) {
        Fail("cannot create a headless OpenGL 3.3 core context");
        return false;
    }
    return true;
}

// X errors (the window destroyed from outside, the display gone) request the quit, so the
// shutdown runs in order instead of ending in Xlib's default handlers.
static int OnXError(Display*, XErrorEvent* event)
{
    static bool sSaid = false;
    if (!sSaid) {
        sSaid = true;
        std::fprintf(stderr, "pinvale: X error %d (request %d); quitting\n", event ? event->error_code : 0,
                     event ? event->request_code : 0);
    }
    PCRequestQuit(1);
    return 0;
}

static int OnXIOError(Display*)
{
    std::fprintf(stderr, "pinvale: the display connection was lost; quitting\n");
    PCRequestQuit(1);
    PCBeginShutdown();
    std::fflush(nullptr);
    std::_Exit(1);  // Xlib does not allow this handler to return
}

static void InstallXHandlers(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
}

static bool StartWindow()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(std::string("cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sWindow = SDL_CreateWindow("Pinvale Bowling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sWindow) {
        Fail(std::string("cannot open the window: ") + SDL_GetError());
        return false;
    }
    InstallXHandlers(sWindow);
    sGL = SDL_GL_CreateContext(sWindow);
    if (!sGL) {
        Fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
        SDL_DestroyWindow(sWindow);
        sWindow = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(sWindow, sGL);
    SDL_GL_SetSwapInterval(0);  // the pacer below keeps 60 Hz
    return true;
}

void VIInit()
{
    if (sReady)
        return;
    sFailed = false;
    bool ok = PCGetConfig().headless ? StartHeadless() : StartWindow();
    if (ok && epoxy_gl_version() < 33) {
        Fail("OpenGL 3.3 is not available");
        VIHostShutdown();
        sFailed = true;
        ok = false;
    }
    sReady = ok;
    sNextFrame = 0;
}

void VIHostShutdown()
{
    LeakCheckOff off;
    if (sGL) {
        SDL_GL_DeleteContext(sGL);
        sGL = nullptr;
    }
    if (sWindow) {
        SDL_DestroyWindow(sWindow);
        sWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (sEglDisplay != EGL_NO_DISPLAY && sEglContext != EGL_NO_CONTEXT) {
        eglMakeCurrent(sEglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (sEglContext != EGL_NO_CONTEXT)
            eglDestroyContext(sEglDisplay, sEglContext);
        // The display stays initialised (eglTerminate unloads the driver, whose leftovers
        // then show as leaks of an unknown module); a later VIInit reuses it.
        sEglContext = EGL_NO_CONTEXT;
    }
    sReady = false;
}

bool VIHostVideoReady() { return sReady; }
bool VIHostVideoFailed() { return sFailed; }
const char* VIHostVideoError() { return sError.c_str(); }

bool VIHostGetPresentRect(int srcW, int srcH, int* x, int* y, int* w, int* h)
{
    if (!sWindow || srcW <= 0 || srcH <= 0)
        return false;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sWindow, &dw, &dh);
    if (dw <= 0 || dh <= 0)
        return false;
    // Largest size with the picture's aspect that fits; bars on the other axis.
    long fitW = static_cast<long>(dh) * srcW / srcH;
    if (fitW <= dw) {
        *w = static_cast<int>(fitW);
        *h = dh;
    } else {
        *w = dw;
        *h = static_cast<int>(static_cast<long>(dw) * srcH / srcW);
    }
    *x = (dw - *w) / 2;
    *y = (dh - *h) / 2;
    if (sBlack)
        *w = *h = 0;
    return true;
}

void VIHostSwap()
{
    if (sWindow)
        SDL_GL_SwapWindow(sWindow);
}

void VIConfigure(const void*) {}
void VIFlush() {}
void VISetBlack(BOOL black) { sBlack = black != 0; }

// Fixed 60 Hz in a window; unpaced headless.
static void Pace()
{
    if (PCGetConfig().headless || !sWindow)
        return;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 period = freq / 60;
    Uint64 now = SDL_GetPerformanceCounter();
    if (sNextFrame == 0 || now > sNextFrame + period * 4)
        sNextFrame = now;  // first frame, or fell far behind: start again
    sNextFrame += period;
    while ((now = SDL_GetPerformanceCounter()) < sNextFrame) {
        Uint64 left = (sNextFrame - now) * 1000 / freq;
        if (left > 1)
            SDL_Delay(static_cast<Uint32>(left - 1));
    }
}

void VIWaitForRetrace()
{
    sRetraces++;
    PCPumpEvents();
    Pace();
}
u32 VIGetRetraceCount() { return sRetraces; }
u32 VIGetTvFormat() { return VI_NTSC; }
u32 VIGetDTVStatus() { return 0; }
u32 VIGetPresentCount() { return sPresents; }

bool VIWritePNG(const char* path, const u8* rgba, int width, int height)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

static int sScreenshotFailures = 0;

int VIScreenshotProblems()
{
    int problems = sScreenshotFailures;
    // Frames shown after the --frames limit (while the program winds down) are not the run's.
    const long limit = PCGetConfig().frames;
    long end = static_cast<long>(sPresents);
    if (limit > 0 && end > limit)
        end = limit;
    for (const PCScreenshot& shot : PCGetConfig().screenshots)
        if (shot.frame > end) {
            std::fprintf(stderr, "pinvale: screenshot %s: frame %ld never reached (the run ended at frame %ld)\n",
                         shot.path.c_str(), shot.frame, end);
            problems++;
        }
    return problems;
}

void VIFramePresented(VIReadPixelsFunc readPixels)
{
    sPresents++;
    const PCConfig& cfg = PCGetConfig();
    std::vector<u8> pixels;
    int haveFrame = 0;  // 0 not read yet, 1 read, -1 no picture
    for (const PCScreenshot& shot : cfg.screenshots) {
        if (shot.frame != static_cast<long>(sPresents) || (cfg.frames > 0 && shot.frame > cfg.frames))
            continue;
        if (haveFrame == 0) {
            pixels.assign(640u * 480u * 4u, 0);
            haveFrame = readPixels && readPixels(pixels.data()) ? 1 : -1;
            // The screen shows no alpha: a screenshot is opaque.
            for (size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = 255;
        }
        if (haveFrame < 0) {
            std::fprintf(stderr, "pinvale: screenshot %s: no picture to read\n", shot.path.c_str());
            sScreenshotFailures++;
        } else if (!VIWritePNG(shot.path.c_str(), pixels.data(), 640, 480)) {
            std::fprintf(stderr, "pinvale: screenshot %s: cannot write\n", shot.path.c_str());
            sScreenshotFailures++;
        }
    }
    PCPumpEvents();
    Pace();
    long limit = cfg.frames;
    if (limit > 0 && static_cast<long>(sPresents) >= limit)
        PCRequestQuit(0);
}
