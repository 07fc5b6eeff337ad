// Console glue: the frame hub (RenderStart/RenderEnd), the platform heartbeat, the frame clock,
// time pause, the console reset (button thread and Start+X+B), and the heap behind the engine's
// memory functions.
#pragma once

// --- called from the frame hub --------------------------------------------------------------
// The console glue sits below the shell's input and engine utilities, the text, the menus and the
// game, but the console's frame and the services it runs must reach some of them. These are all
// of its upward calls (docs/architecture.md, "Include rules"); a new one is listed here and its
// file named in the rules' table.
//   RenderStart (gcn.cpp)     CameraControlGetCamera: the camera-control override (match/camera.h)
//   RenderEnd (gcn.cpp)       Font_RenderBuffer: the deferred text; FadeRenderFadePlane: the fade;
//                             MenuDraw, MenuProcess of GameErrorMenu, GameErrorDisplay and
//                             GameErrorTimeOut: the modal error box; InputBlocked and InputCheck:
//                             the input-block countdown and the box's input
//   the disc-error screen     CameraCreate, CameraSize, CameraTranslate, CameraRotate,
//   (diskerror.cpp)           CameraDestroy, CreateAmbientLight, CreateDirectionalLight,
//                             SetLightColor: its world; Font_GetBuffering, Font_SetBuffering,
//                             Font_SetRGBA, Font_SetSize, Font_WrapStrFloat: its text; the wait's
//                             pass: GameErrorDisplay, LoadScreenDisplay, MemCardUpdate,
//                             GCMemCardInitialized
//   the controller-removed    GameErrorMenuCreate, GameErrorMenuActivate, GameErrorMenuDeactivate:
//   box (pad.cpp)             the box; TextGetString: its texts; PauseMenuIsPaused: whether to
//                             pause the audio; Bowlers: the removed controller's bowlers
//   audio.cpp                 PauseMenuIsPaused: music switched on during a pause waits for the
//                             resume; TextGetString: the music schemes' names
#include <cstddef>

struct _BSPWorld;
struct RpWorld;
struct RwMemoryFunctions;
struct RwRGBA;

extern float deltaTime;
extern float totalTime;
extern int RandomSeed;
extern int GCNResetNeeded;
extern int PadResetCycles[4];

void RenderStart(_BSPWorld* world, int clear);
void RenderWorld(RpWorld* world);
void RenderEnd(_BSPWorld* world, int show);

void PlatformHeartBeat();
void PlatformPauseTime();
void PlatformResumeTime();
void PlatformResetDeltaTime();
void PlatformRenderEnd();
void RenderMetricInformation();
void MainMemoryReport();

void GCNResetButtonThreadBegin();
// Stops and joins the reset-button thread (host shutdown).
void GCNResetButtonThreadEnd();

// Builds the heap over the arena (once; later calls reuse it) and fills the engine's table.
// Returns 1, or 0 when the heap cannot be made.
int DolphinInitMemorySystem(RwMemoryFunctions* functions);
int DolphinTermMemorySystem();
int DolphinReportFreeMemory();
void* _rwDolphinHeapAlloc(size_t size);
void _rwDolphinHeapFree(void* p);
void* _rwDolphinHeapRealloc(void* p, size_t size);
void* _rwDolphinHeapCalloc(size_t count, size_t size);

RwMemoryFunctions* GetMemoryFunctions();
void ForceFree();
void StoreMallocAddress(void* p, int size);
void ClearMallocAddress(void* p, int size);

// The background colour cameras are cleared to: (0, 0, 0, 0).
const RwRGBA* GCNBackgroundColor();
