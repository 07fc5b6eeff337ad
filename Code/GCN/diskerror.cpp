// The disc-error screen: its world, the drive-status messages, the frames it draws, and the pass
// of the disc wait that shows it or runs the console's services. It calls upward from the glue
// (cameras, fonts, the modal error box, the memory card and the load screen): see GCN/gcn.h.
#include "GCN/diskerror.h"
#include "GCN/memcard.h"

#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "os/os.h"
#include "pc/pcconfig.h"
#include "shell/debug.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "text/font.h"
#include "menu/menu.h"
#include "frontend/loadscr.h"

#include <cstring>

// Counts passes of the GCNDiskErrorDisplay loop since the last reset; a pass counts even when
// there is no error world to draw.
static long sErrorFrames = 0;
static const char16_t* sLastErrorText = nullptr;
static int sErrorDisplayReady = 0;  // the error world exists

// A null answer is what sends GCNDiskWaitPass on to the console's services, so a status that gets
// a text here also holds up the memory-card service while it lasts.
const char16_t* GCNDiskErrorText(s32 driveStatus)
{
    switch (driveStatus) {
    case DVD_STATE_FATAL_ERROR:
        return u"An error has occurred.\nTurn the power off and refer to the Nintendo GameCube Instruction "
               u"Booklet for further instructions.";
    case DVD_STATE_NO_DISK:
        return u"Please insert the\nPINVALE BOWLING\nGame Disc.";
    case DVD_STATE_COVER_OPEN:
        return u"The Disc Cover is open.\nIf you want to continue the game, please close the Disc Cover.";
    case DVD_STATE_WRONG_DISK:
        return u"Incorrect disc loaded.\nPlease insert the\nPINVALE BOWLING\nGame Disc.";
    case DVD_STATE_RETRY:
        return u"The Game Disc could not be read.\nPlease read the Nintendo GameCube Instruction Booklet for more "
               u"information.";
    default:
        return nullptr;
    }
}

_BSPWorld ErrorWorld;
_BSPWorld* ErrorWorldPointer = nullptr;

void GCNDiskErrorDisplayInit()
{
    if (ErrorWorldPointer)
        return;
    RwBBox box = {{2000.0f, 2000.0f, 2000.0f}, {-2000.0f, -2000.0f, -2000.0f}};
    std::memset(&ErrorWorld, 0, sizeof(ErrorWorld));
    ErrorWorld.world = RpWorldCreate(&box);
    ErrorWorld.camera = ErrorWorld.world ? CameraCreate(RsGlobal.width, RsGlobal.height, 1) : nullptr;
    // Covers a failed world as well as a failed camera, since no camera is tried without a world.
    // ErrorWorldPointer stays null, so messages are counted but not drawn, and a later call may
    // try again.
    if (!ErrorWorld.camera) {
        DPRINTF("GCNDiskErrorDisplayInit():  cannot create the error world.\n");
        if (ErrorWorld.world)
            RpWorldDestroy(ErrorWorld.world);
        ErrorWorld.world = nullptr;
        return;
    }
    RwCameraSetFarClipPlane(ErrorWorld.camera, 10000.0f);
    RwCameraSetNearClipPlane(ErrorWorld.camera, 1.0f);
    RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
    CameraSize(ErrorWorld.camera, &rect, 0.4f, 1.3333333f);
    CameraTranslate(ErrorWorld.camera, 160.0f, 275.0f, -600.0f, rwCOMBINEREPLACE);
    CameraRotate(ErrorWorld.camera, 1.0f, 0.0f, 0.0f, 0.0f, rwCOMBINEPOSTCONCAT);
    RpWorldAddCamera(ErrorWorld.world, ErrorWorld.camera);
    ErrorWorld.ambient = CreateAmbientLight(nullptr, ErrorWorld.world);
    if (ErrorWorld.ambient)
        SetLightColor(ErrorWorld.ambient, 0.4f, 0.4f, 0.4f);
    ErrorWorld.directional = CreateDirectionalLight(nullptr, ErrorWorld.world, 1);
    ErrorWorldPointer = &ErrorWorld;
    sErrorDisplayReady = 1;
}

// The colour has two uses: with a text it colours the letters, without one it fills the blank
// screen. With frames at zero or less nothing is drawn and the last text stays as it was.
void GCNDiskErrorDisplay(const char16_t* text, RwRGBA* colour, int frames)
{
    RwCamera* camera = ErrorWorldPointer ? ErrorWorldPointer->camera : nullptr;
    // Buffered text waits for Font_RenderBuffer, which this loop does not call, so the text is
    // drawn at once inside the camera update. The caller's setting is put back at the end.
    int buffering = Font_GetBuffering();
    Font_SetBuffering(0);  // immediate drawing
    RwRGBA clear = *GCNBackgroundColor();
    float height = 0.0f;
    if (text) {
        RwRGBA c = colour ? *colour : RwRGBA{192, 192, 64, 255};
        Font_SetRGBA(1, c.red, c.green, c.blue, c.alpha);
        Font_SetSize(1, 24);
        // This call, without a camera, is there for the height of the wrapped text. The draw below
        // starts at half the space left over: a height of 0.2 puts the top at (1 - 0.2) x 0.5 =
        // 0.4.
        height = Font_WrapStrFloat(text, 1, 1, nullptr, 0.15f, 0.85f, 0.0f);
    } else if (colour) {
        clear = *colour;
    }
    for (int i = 0; i < frames; i++) {
        sErrorFrames++;
        sLastErrorText = text;
        if (camera) {
            RwCameraClear(camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
            if (RwCameraBeginUpdate(camera)) {
                if (text)
                    Font_WrapStrFloat(text, 1, 1, camera, 0.15f, 0.85f, (1.0f - height) * 0.5f);
                RwCameraEndUpdate(camera);
            }
            RwCameraShowRaster(camera, nullptr, 0);
        }
        // Runs even when nothing could be drawn, so quit and reset requests are still handled
        // while a message is up.
        PlatformHeartBeat();
    }
    Font_SetBuffering(buffering);
}

void GCNDiskErrorDisplayTerm()
{
    if (!ErrorWorldPointer)
        return;
    if (ErrorWorld.ambient) {
        RpWorldRemoveLight(ErrorWorld.world, ErrorWorld.ambient);
        RpLightDestroy(ErrorWorld.ambient);
    }
    if (ErrorWorld.directional) {
        RpWorldRemoveLight(ErrorWorld.world, ErrorWorld.directional);
        // RpLightDestroy does not free the light's frame, so it is fetched and detached first;
        // otherwise it would leak, or the light would point to a destroyed frame.
        RwFrame* frame = RpLightGetFrame(ErrorWorld.directional);
        RpLightSetFrame(ErrorWorld.directional, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpLightDestroy(ErrorWorld.directional);
    }
    RpWorldRemoveCamera(ErrorWorld.world, ErrorWorld.camera);
    CameraDestroy(ErrorWorld.camera);
    RpWorldDestroy(ErrorWorld.world);
    std::memset(&ErrorWorld, 0, sizeof(ErrorWorld));
    ErrorWorldPointer = nullptr;
    sErrorDisplayReady = 0;
}

long GCNDiskErrorFramesShown() { return sErrorFrames; }
const char16_t* GCNDiskErrorLastText() { return sLastErrorText; }
void GCNDiskErrorResetCounters()
{
    sErrorFrames = 0;
    sLastErrorText = nullptr;
}

void GCNDiskWaitPass(s32 status)
{
    if (const char16_t* text = GCNDiskErrorText(status)) {
        // One frame at a time lets the wait look at the drive again. GCNDiskErrorDisplay runs the
        // heartbeat itself, which is why this branch can return before the one below.
        GCNDiskErrorDisplay(text, nullptr, 1);
        return;
    }
    PlatformHeartBeat();
    if (GCMemCardInitialized == 1)
        MemCardUpdate();
    if (DVDReadInProgress)
        OSSleepMilliseconds(1);  // the transfer runs on the disc worker: don't spin a core
    // Holds the disc wait here while the box is up; a read that ends meanwhile is noticed
    // afterwards. Both quit signs are tested because a host request becomes ApplicationQuitting in
    // PlatformHeartBeat.
    while (GameErrorDisplay && !ApplicationQuitting && !PCQuitRequested()) {
        LoadScreenDisplay();
        MemCardUpdate();
    }
}
