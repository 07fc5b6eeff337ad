// Console glue: the frame hub (RenderStart/RenderEnd), the platform heartbeat, the frame clock,
// time pause, the console reset (button thread and Start+X+B), and the heap behind the engine's
// memory functions.
#pragma once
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
