// The loading screen.
#include "frontend/loadscr.h"

#include "rwcore.h"
#include "pc/pcconfig.h"
#include "vi/vi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "text/font.h"
#include "text/textstring.h"

// Draws the loading screen in a small world of its own, one frame per call of LoadScreenDisplay.
// InitializeLoadScreen sets the step target, builds the world and registers LoadScreenDisplay with
// the archive reader; after that a call made without an error box moves the bar one step.
// DestroyLoadScreen unregisters the callback before it takes the world down. The logo lives in a
// separate dictionary and outlasts the world, so LoadScreenLoadTextures need not be repeated for a
// new load.
_BSPWorld LoadWorld;
_BSPWorld* LoadWorldPointer = &LoadWorld;
int LoadScreenInitialized = 0;
int LoadDisplayUpdateTarget = 0;
int LoadDisplayUpdateCount = 0;
RwTexDictionary* pLoadTexDict = nullptr;
RwTexture* pPVLogoTex = nullptr;

static const int kLoadingText = 251;
static const float kLogoTop = 0.1f;
static const float kTextY = 0.67f;  // baseline
// Screen fractions from 0 to 1, so the bar is 0.75 of the screen wide.
static const float kBarLeft = 0.125f, kBarRight = 0.875f, kBarTop = 0.74f, kBarBottom = 0.76f;
static const int kEmptyFrames = 5;

void LoadScreenLoadTextures()
{
    if (!pLoadTexDict)
        pLoadTexDict = RwTexDictionaryCreate();
    if (!pLoadTexDict) {
        DPRINTF("LoadScreenLoadTextures():  cannot create the texture dictionary\n");
        return;
    }
    // RwTextureRead adds to the current dictionary, so the load dictionary is made current for the
    // read and the caller's is put back. Otherwise later textures would end up in the load
    // dictionary.
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    RwTexDictionarySetCurrent(pLoadTexDict);
    RwImageSetPath("ART\\COMMON\\");
    if (pPVLogoTex)
        RwTextureDestroy(pPVLogoTex);
    pPVLogoTex = RwTextureRead("LOADLOGO", nullptr);
    if (!pPVLogoTex)
        DPRINTF("LoadScreenLoadTextures():  cannot read the texture %sLOADLOGO\n", RwImageGetPath());
    RwTexDictionaryForAllTextures(pLoadTexDict, SetTextureFilterMode, nullptr);
    RwTexDictionarySetCurrent(previous);
}

void InitializeLoadScreen(int target)
{
    // Set before the world is built, because CreateLoadScreenWorld already draws frames and
    // LoadScreenDisplay reads the target to choose between the full and the blank screen.
    LoadDisplayUpdateTarget = target;
    LoadDisplayUpdateCount = 0;
    CreateLoadScreenWorld();
    FUCSetLoadDisplay(LoadScreenDisplay);
    FadeSetState(FADE_IN);
}

void DestroyLoadScreen()
{
    // The callback goes first, so that unpacking after this point no longer calls into a screen
    // whose world is gone.
    FUCSetLoadDisplay(nullptr);
    DestroyLoadScreenWorld();
    LoadScreenInitialized = 0;
}

void CreateLoadScreenWorld()
{
    DestroyLoadScreenWorld();  // a second start without a destroy makes the world afresh
    // An RwBBox names its upper corner first, then the lower one.
    RwBBox box = {{2000.0f, 2000.0f, 2000.0f}, {-2000.0f, -2000.0f, -2000.0f}};
    LoadWorld.world = RpWorldCreate(&box);
    if (LoadWorld.world)
        LoadWorld.camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
    // A camera here implies a world: DestroyLoadScreenWorld cleared the old pointer, and a new
    // camera is made only after the world was created.
    if (LoadWorld.camera) {
        RwCameraSetFarClipPlane(LoadWorld.camera, 10000.0f);
        RwCameraSetNearClipPlane(LoadWorld.camera, 1.0f);
        RpWorldAddCamera(LoadWorld.world, LoadWorld.camera);
        RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
        CameraSize(LoadWorld.camera, &rect, 0.4f, 4.0f / 3.0f);
    } else {
        DPRINTF("CreateLoadScreenWorld():  cannot create the load world\n");
    }
    if (LoadWorld.world) {
        LoadWorld.ambient = CreateAmbientLight(nullptr, LoadWorld.world);
        if (LoadWorld.ambient)
            SetLightColor(LoadWorld.ambient, 0.8f, 0.8f, 0.8f);
        LoadWorld.directional = CreateDirectionalLight(nullptr, LoadWorld.world, 1);
        if (LoadWorld.directional)
            SetLightColor(LoadWorld.directional, 1.0f, 1.0f, 1.0f);
    }
    // These frames go through the normal display path, which counts a step when no box is up.
    // Resetting the count after each one keeps the bar empty until real loading starts.
    for (int i = 0; i < kEmptyFrames; i++) {
        LoadScreenDisplay();
        LoadDisplayUpdateCount = 0;
    }
    LoadScreenInitialized = 1;
}

// Lights and camera are taken out of the world before they are destroyed, and the world goes last.
// Each pointer is cleared, so a second call, or one after a partly failed build, skips what is not
// there.
void DestroyLoadScreenWorld()
{
    if (LoadWorld.ambient) {
        if (LoadWorld.world)
            RpWorldRemoveLight(LoadWorld.world, LoadWorld.ambient);
        RpLightDestroy(LoadWorld.ambient);
        LoadWorld.ambient = nullptr;
    }
    if (LoadWorld.directional) {
        if (LoadWorld.world)
            RpWorldRemoveLight(LoadWorld.world, LoadWorld.directional);
        // Destroying a light does not destroy its frame, so the frame is fetched while still
        // attached, detached and freed separately.
        RwFrame* frame = RpLightGetFrame(LoadWorld.directional);
        RpLightSetFrame(LoadWorld.directional, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpLightDestroy(LoadWorld.directional);
        LoadWorld.directional = nullptr;
    }
    if (LoadWorld.camera) {
        if (LoadWorld.world)
            RpWorldRemoveCamera(LoadWorld.world, LoadWorld.camera);
        CameraDestroy(LoadWorld.camera);
        LoadWorld.camera = nullptr;
    }
    if (LoadWorld.world) {
        RpWorldDestroy(LoadWorld.world);
        LoadWorld.world = nullptr;
    }
}

// With depth testing off, the draw order decides what is on top. Source-alpha blending lets the
// bar's lines, with alpha 64 of 255, show at about a quarter strength.
static void Set2DRenderStates()
{
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(TRUE)));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(static_cast<intptr_t>(rwBLENDSRCALPHA)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(static_cast<intptr_t>(rwBLENDINVSRCALPHA)));
}

static void Restore3DRenderStates()
{
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(TRUE)));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(TRUE)));
}

static void DrawLogo()
{
    RwRaster* raster = pPVLogoTex ? RwTextureGetRaster(pPVLogoTex) : nullptr;
    if (!raster)
        return;
    // The logo's pixels count as 640 x 480 artwork, drawn at 1.5 times.
    const float w = SourcePixelToFloatX(static_cast<int>(static_cast<float>(RwRasterGetWidth(raster)) * 1.5f));
    const float h = SourcePixelToFloatY(static_cast<int>(static_cast<float>(RwRasterGetHeight(raster)) * 1.5f));
    // The logo is centred across the screen and hangs from a fixed top: a width of 0.6 gives left
    // 0.2 and right 0.8, and a taller picture only moves the bottom edge.
    const float left = 0.5f - w / 2.0f, right = left + w, bottom = kLogoTop + h;
    RGBAStruct white = {255, 255, 255, 255};
    RenderQuad(pPVLogoTex, left, kLogoTop, right, kLogoTop, left, bottom, right, bottom, &white, nullptr, 0);
}

static void DrawLoadingText()
{
    const char16_t* text = TextGetString(kLoadingText);
    RwCamera* camera = LoadWorld.camera;
    if (!text || !camera)
        return;
    // The text is drawn unbuffered, and the caller's buffering setting is put back afterwards.
    const int buffering = Font_GetBuffering();
    Font_SetBuffering(0);
    Font_SetSize(FONT_LOAD, static_cast<int>(static_cast<float>(FONT_LOADSIZE) * 0.75f));
    Font_SetRGBA(FONT_LOAD, 255, 255, 255, 255);
    // Measured after the size is set, since the width depends on it.
    const float x = 0.5f - Font_GetWidthFloat(text, FONT_LOAD) / 2.0f;
    Font_DrawStrFloat(text, FONT_LOAD, camera, x, kTextY);
    Font_SetBuffering(buffering);
}

// The right end of the filled part for this count and target.
static float BarFillRight(int count, int target)
{
    // For example, 30 of 120 steps gives part 0.25 and a right end of 0.125 + 0.75 x 0.25 =
    // 0.3125. A count past the target stays at 0.875. The target must not be 0; LoadScreenDisplay
    // skips the bar in that case.
    float part = static_cast<float>(std::min(count, target)) / static_cast<float>(target);
    part = std::clamp(part, 0.0f, 1.0f);
    return kBarLeft + (kBarRight - kBarLeft) * part;
}

static void DrawBar()
{
    RGBAStruct backTop = {16, 16, 16, 255}, backBottom = {48, 48, 48, 255};
    RenderQuad(nullptr, kBarLeft, kBarTop, kBarRight, kBarTop, kBarLeft, kBarBottom, kBarRight, kBarBottom, &backTop,
               &backBottom, 0);
    const float fill = BarFillRight(LoadDisplayUpdateCount, LoadDisplayUpdateTarget);
    RGBAStruct fillTop = {96, 128, 192, 255}, fillBottom = {16, 32, 64, 255};
    RenderQuad(nullptr, kBarLeft, kBarTop, fill, kBarTop, kBarLeft, kBarBottom, fill, kBarBottom, &fillTop, &fillBottom,
               0);
    RGBAStruct line = {255, 255, 255, 64};
    // The first line marks the moving edge of the fill, the other four frame the whole bar. They
    // come after both quads, so they lie on top.
    RenderLine(fill, kBarTop, fill, kBarBottom, &line);
    RenderLine(kBarLeft, kBarTop, kBarRight, kBarTop, &line);
    RenderLine(kBarLeft, kBarBottom, kBarRight, kBarBottom, &line);
    RenderLine(kBarLeft, kBarTop, kBarLeft, kBarBottom, &line);
    RenderLine(kBarRight, kBarTop, kBarRight, kBarBottom, &line);
}

void LoadScreenDisplay()
{
    // While the program winds down the loads that remain show nothing.
    if (ApplicationQuitting || PCQuitRequested())
        return;
    RwCamera* camera = LoadWorld.camera;
    bool updating = false;
    if (camera) {
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        updating = RwCameraBeginUpdate(camera) != nullptr;
    }
    if (updating && LoadDisplayUpdateTarget != 0) {
        Set2DRenderStates();
        DrawLogo();
        DrawLoadingText();
        DrawBar();
        Restore3DRenderStates();
    }
    // While the box is up the step count stands still. A positive time-out is run down by
    // deltaTime and closes the box at 0; a time-out that starts at 0 leaves the box up until
    // something else closes it.
    if (GameErrorDisplay) {
        if (updating) {
            MenuDraw(&GameErrorMenu, 0);
            Font_RenderBuffer(1);
        }
        if (GameErrorTimeOut > 0.0f) {
            GameErrorTimeOut -= deltaTime;
            if (GameErrorTimeOut <= 0.0f) {
                GameErrorTimeOut = 0.0f;
                GameErrorDisplay = 0;
            }
        }
    } else {
        LoadDisplayUpdateCount++;
    }
    if (updating) {
        Font_RenderBuffer(1);
        RwCameraEndUpdate(camera);
        // The flip waits for vertical sync, so steps cannot be shown faster than the display
        // refreshes.
        RwCameraShowRaster(camera, nullptr, rwRASTERFLIPWAITVSYNC);
    } else {
        VIFramePresented(nullptr);  // nothing to show: the frame still counts
    }
    PlatformHeartBeat();
    if (InputBlocked > 0)
        InputBlocked--;
    // Tested again because the time-out above may just have closed the box. Input is handled here
    // since the load holds up the normal frame loop.
    if (GameErrorDisplay) {
        MenuProcess(&GameErrorMenu, 15);
        InputCheck(15, IM_ANYINPUT, 1);
    }
}
