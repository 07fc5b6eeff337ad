// The indoor bowling alley (level 0): its loaders, post-load step, shadows, unloader and the
// eight views. Every view but the aim view draws the floor-mirror images first (the mirrored
// room, pins, ball and people), clears depth and draws the real scene over them; the lane and
// floor let the mirrored scene show through.
#include "stages/bwlalley.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/camera.h"
#include "match/letterfx.h"
#include "match/scene.h"
#include "match/shadow.h"
#include "menu/menu.h"
#include "physics/p_main.h"
#include "rplodatm.h"
#include "rules/scorebar.h"
#include "shell/main.h"
#include "shot/ai.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "shot/meter.h"
#include "shot/pinwindow.h"
#include "match/fakebowlers.h"
#include "match/replay.h"
#include "match/replayview.h"
#include "standin/standin.h"

#include <cstdio>

// Loads the alley's textures and models, turns a few prototypes into many placed copies and draws
// them in an order that differs from view to view. The geometry loader fills the pointers and
// arrays below, the post-load step hands out shadow slots, the views draw from the same pointers
// and the unloader releases them. Prototypes and layout models live only during loading. The draw
// helpers skip null, so a model that failed to load is simply left out. Views on the main camera
// return with their last pass still open, the pin close-up works inside an already begun camera,
// and the multi-camera view opens and closes its own.
RpClump* Floor = nullptr;
RpClump* Gutters = nullptr;
RpClump* Wood = nullptr;
RpClump* Reflected = nullptr;
RpClump* DummyBox = nullptr;
RpClump* Pin = nullptr;
RpClump* BReturns = nullptr;
RpClump* Monitors = nullptr;
RpClump* Tables = nullptr;
RpClump* BReturn = nullptr;
RpClump* Monitor = nullptr;
RpClump* ScoreTable = nullptr;
// Both pin arrays are indexed lane * 10 + pin, with lanes 0 to 6 on the positive x side and 7 to
// 12 on the negative side. Lane 7, pin 3 is therefore entry 73.
RpClump* DeadLanePins[ALLEY_SIDE_LANE_PINS];
RpClump* DeadLaneReflectedPins[ALLEY_SIDE_LANE_PINS];
RpAtomic* PinLODAtomic = nullptr;

// X distance of each side lane from the player's lane at 0. The gaps alternate between 68.5 and
// 61.5, giving 68.5, 130 and 198.5 one way and -61.5, -130 and -191.5 the other. SetupFakePins
// adds up the same steps itself instead of reading this table, so the two must change together.
const float AlleyLaneOffset[ALLEY_SIDE_LANES] = {68.5f,  130.0f,  198.5f,  260.0f,  328.5f,  390.0f, 458.5f,
                                                 -61.5f, -130.0f, -191.5f, -260.0f, -321.5f, -390.0f};

static RpClump* sGlass = nullptr;
static RpClump* sMarkers = nullptr;
// The three instance arrays are filled from slot 0 by PlaceInstance, and the counters below give
// both the next free slot and the number in use.
static RpClump* sMonitorClumps[ALLEY_MAX_INSTANCES];
static RpClump* sTableClumps[ALLEY_MAX_INSTANCES];
static RpClump* sBallReturnClumps[ALLEY_MAX_INSTANCES];
static int sNumberOfMonitorClumps = 0;
static int sNumberOfTableClumps = 0;
static int sNumberOfBallReturnClumps = 0;
// Borrowed pointers into the clumps of DeadLanePins, kept so that VisibleSideLanes can test
// bounding spheres without walking each clump every frame. They are cleared together with those
// clumps.
static RpAtomic* sDeadLanePinsAtomics[ALLEY_SIDE_LANE_PINS];
// Owns the second BSP; GeometryWorld.shadowWorld merely points at its world.
static _BSPWorld sShadowWorld;
// Owns the model that PinLODAtomic belongs to, from the end of LoadPinLOD until the player's pins
// have been cloned.
static RpClump* sLODClump = nullptr;

// The order matters: LoadBowlingAlleyTextures picks out entries 0, 12, 16 and 17 by position, so
// inserting a name earlier in the list means changing those indices as well.
static const char* const kTextures[] = {
    "ALLEYENV", "BANNERS", "BWALLA",  "CONCESS", "DIAMCARP", "DIVEND",   "DIVIDER",  "FLORTILE", "GUTTER",
    "LANEWOOD", "LEAVES",  "MONITOR", "PAUSE",   "PROPS",    "RETCOLOR", "SCORTABL", "SCRCARD",  "SCRCARD2",
    "SIDEWALL", "STARS",   "TILEA",   "TILEB",   "TREEBRK1", "WALLLINE", "WDIVEND",  "WIDEDIV",
};

// --- small helpers ----------------------------------------------------------------------------

static char* Path(const char* text) { return const_cast<char*>(text); }

// Gives null both for a null clump and for one without atomics, so callers need a single test.
static RpAtomic* FirstAtomic(RpClump* clump)
{
    RpAtomic* atomic = nullptr;
    if (clump)
        RpClumpForAllAtomics(clump, GetAtomic, &atomic);
    return atomic;
}

// The camera controller's camera wins; the current world's own camera is the fallback. The result
// can still be null, so callers check it.
static RwCamera* MainCamera()
{
    if (RwCamera* camera = CameraControlGetCamera())
        return camera;
    return WorldPointer ? WorldPointer->camera : nullptr;
}

// The colours stay in force until the next call, so each drawing step sets the levels it needs and
// must not count on a default.
static void Lights(float ambient, float directional)
{
    SetLightColor(GeometryWorld.ambient, ambient, ambient, ambient);
    SetLightColor(GeometryWorld.directional, directional, directional, directional);
}

static void Directional(float grey) { SetLightColor(GeometryWorld.directional, grey, grey, grey); }

// RenderWare takes every render state value in a pointer-sized argument; widening through intptr_t
// keeps the integer intact on the way.
static void State(RwRenderState state, RwInt64 value)
{
    RwRenderStateSet(state, reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}
static void Cull(RwCullMode mode) { State(rwRENDERSTATECULLMODE, mode); }

static void Draw(RpClump* clump)
{
    if (clump)
        RpClumpRender(clump);
}

static void DrawAtomic(RpAtomic* atomic)
{
    if (atomic)
        RpAtomicRender(atomic);
}

// Mirror pins: the slots whose pin stands and whose mirror image shows.
static void MirrorPins()
{
    for (int i = 0; i < NUM_REAL_PINS; i++)
        if (PinsToRender[i] && RefPinsToRender[i])
            DrawAtomic(ReflectedPins[i]);
}

static void StandingPins()
{
    for (int i = 0; i < NUM_REAL_PINS; i++)
        if (PinsToRender[i])
            DrawAtomic(RealPins[i]);
}

static void AllSideLanes(RpClump* const* pins)
{
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++)
        Draw(pins[i]);
}

// The ball models take on EnvMap2, wrapped.
static void BallPreparation()
{
    if (EnvMap2)
        RwTextureSetAddressing(EnvMap2, rwTEXTUREADDRESSWRAP);
    State(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
}

// Unbinds the last texture and turns fog off, so whatever is drawn after the view does not inherit
// them.
static void FinishStates()
{
    State(rwRENDERSTATEFOGENABLE, FALSE);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
}

// Ends the pass without showing, clears depth and opens the next pass on the same camera.
static void DepthClearBetweenPasses()
{
    RenderEnd(WorldPointer, 0);
    // Only depth is cleared. The mirror images stay in the colour buffer, and the real scene can
    // be drawn over them however near they were.
    if (RwCamera* camera = MainCamera())
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARZ);
    RenderStart(WorldPointer, 0);
}

// Leaves both lights black. Callers must set their own levels before drawing lit models, as
// RenderBowlingAlleyWorld does straight afterwards.
static void WorldPass()
{
    Lights(0.0f, 0.0f);
    RenderWorld(GeometryWorld.world);
}

// The directional light shines along the view while the background bowlers are drawn.
static void LightSwapFakeBowlers()
{
    RpLight* light = GeometryWorld.directional;
    RwFrame* frame = light ? RpLightGetFrame(light) : nullptr;
    RwCamera* camera = MainCamera();
    RwFrame* cameraFrame = camera ? RwCameraGetFrame(camera) : nullptr;
    // Without both frames there is no direction to borrow, so the people are drawn under the light
    // as it stands.
    if (!frame || !cameraFrame) {
        RenderFakeBowlers();
        return;
    }
    RwMatrix saved;
    RwMatrixCopy(&saved, RwFrameGetMatrix(frame));
    // A directional light shines along its frame's at axis, so giving it the camera's matrix
    // points it where the camera looks. The saved matrix goes back afterwards, otherwise the rest
    // of the scene would be lit from the viewer.
    RwMatrixCopy(RwFrameGetMatrix(frame), RwFrameGetMatrix(cameraFrame));
    RwFrameUpdateObjects(frame);
    RenderFakeBowlers();
    RwMatrixCopy(RwFrameGetMatrix(frame), &saved);
    RwFrameUpdateObjects(frame);
}

// Must be paired with LightsIntoWorld: while the lights are out, RenderWorld and the models drawn
// get nothing from them, and setting their colours has no visible effect.
static void LightsOutOfWorld()
{
    if (!GeometryWorld.world)
        return;
    if (GeometryWorld.ambient)
        RpWorldRemoveLight(GeometryWorld.world, GeometryWorld.ambient);
    if (GeometryWorld.directional)
        RpWorldRemoveLight(GeometryWorld.world, GeometryWorld.directional);
}

static void LightsIntoWorld()
{
    if (!GeometryWorld.world)
        return;
    if (GeometryWorld.ambient)
        RpWorldAddLight(GeometryWorld.world, GeometryWorld.ambient);
    if (GeometryWorld.directional)
        RpWorldAddLight(GeometryWorld.world, GeometryWorld.directional);
}

// --- textures and geometry ----------------------------------------------------------------------

void LoadBowlingAlleyTextures()
{
    RwImageSetPath("ART\\BWLALLEY\\");
    for (const char* name : kTextures) {
        RwTexture* texture = RwTextureRead(name, nullptr);
        // The loop variable is a copy of the table's pointer, so this compares addresses, not
        // text. Textures without a branch here are read for their side effect alone, and their
        // pointers are not kept.
        if (name == kTextures[0])
            EnvMap2 = texture;
        else if (name == kTextures[12])
            PauseCard = texture;
        else if (name == kTextures[16])
            ScoreCard = texture;
        else if (name == kTextures[17])
            BlankScoreCard = texture;
    }
}

static RpClump* Model(const char* file, int addToWorld)
{
    return CreateClump(Path("ART\\"), Path(file), &GeometryWorld, addToWorld);
}

// Replaces the whole pose with a plain translation. The calls to ClumpTranslate with
// rwCOMBINEPOSTCONCAT instead shift the pose that the model file came with.
static void FrameAt(RpClump* clump, float x, float y, float z) { ClumpTranslate(clump, x, y, z, rwCOMBINEREPLACE); }

// The next instance slot of a layout walk: the clone of the model at the placeholder's world
// transform. Walks stop at the arrays' size.
static void PlaceInstance(RpAtomic* placeholder, RpClump* model, RpClump** slots, int* count)
{
    if (!placeholder || !model || *count >= ALLEY_MAX_INSTANCES)
        return;
    RpClump* clone = ClumpClone(model);
    RwFrame* frame = clone ? RpClumpGetFrame(clone) : nullptr;
    RwFrame* placed = RpAtomicGetFrame(placeholder);
    if (!clone)
        return;
    // The slot is taken before the frames are checked, so a clone that cannot be positioned is
    // still owned by the array and gets destroyed on unload.
    slots[(*count)++] = clone;
    if (!frame || !placed)
        return;
    // The LTM includes the layout's own frame, so any shift given to the layout model before the
    // walk reaches every copy.
    const RwMatrix* target = RwFrameGetLTM(placed);
    RwMatrix* m = RwFrameGetMatrix(frame);
    // The difference makes the translation land exactly on the target: a clone at x = 5 with a
    // target at x = 299 moves by 294.
    const RwV3d move = {target->pos.x - m->pos.x, target->pos.y - m->pos.y, target->pos.z - m->pos.z};
    RwFrameTranslate(frame, &move, rwCOMBINEPOSTCONCAT);
    m->right = target->right;
    m->up = target->up;
    m->at = target->at;
    // The axes were written directly, so the matrix flags have to be refreshed; a matrix still
    // flagged as identity could be skipped in later calculations.
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

// Reads the prototype from the global Monitor, which Instances must have set before the walk
// starts. Returning the atomic keeps RpClumpForAllAtomics going, even when all slots are full;
// MakeTables and MakeBallReturns work the same way.
RpAtomic* MakeMonitors(RpAtomic* atomic, void*)
{
    PlaceInstance(atomic, Monitor, sMonitorClumps, &sNumberOfMonitorClumps);
    return atomic;
}

RpAtomic* MakeTables(RpAtomic* atomic, void*)
{
    PlaceInstance(atomic, ScoreTable, sTableClumps, &sNumberOfTableClumps);
    return atomic;
}

RpAtomic* MakeBallReturns(RpAtomic* atomic, void*)
{
    PlaceInstance(atomic, BReturn, sBallReturnClumps, &sNumberOfBallReturnClumps);
    return atomic;
}

static RpAtomic* SetEnvMapLast(RpAtomic* atomic, void*) { return AtomicSetEnvMapLastMaterial(atomic, EnvMap); }

// Builds one pin atomic that carries three levels of detail. It is all or nothing: on success
// PinLODAtomic and sLODClump are set, on failure PinLODAtomic stays null and the loader makes no
// player pins.
void LoadPinLOD(const char* folder)
{
    PinLODAtomic = nullptr;
    RpClump* models[3] = {nullptr, nullptr, nullptr};
    for (int n = 0; n < 3; n++) {
        char file[64];
        // For "BWLALLEY" and n = 0 this gives ART\BWLALLEY\PINLOD1.DFF. A null folder counts as
        // empty, and an overlong name is cut to fit the buffer.
        std::snprintf(file, sizeof file, "ART\\%s\\PINLOD%d.DFF", folder ? folder : "", n + 1);
        models[n] = Model(file, 0);
        // A clump without an atomic counts as a failure too, since its geometry is needed below.
        // The levels already loaded are destroyed before leaving.
        if (!models[n] || !FirstAtomic(models[n])) {
            for (RpClump*& model : models) {
                DestroyClump(model);
                model = nullptr;
            }
            return;
        }
        RpClumpForAllAtomics(models[n], SetEnvMapLast, nullptr);
    }
    RpAtomic* prototype = FirstAtomic(models[0]);
    // The first model supplies the atomic and the geometry of level 0, the other two supply levels
    // 1 and 2, and any further levels are explicitly emptied.
    for (int level = 0; level < RPLODATOMICMAXLOD; level++)
        RpLODAtomicSetGeometry(prototype, level, level < 3 ? RpAtomicGetGeometry(FirstAtomic(models[level])) : nullptr);
    RpLODAtomicSetLODCallBack(prototype, PinLODAtomicCallback);
    RpLODAtomicHookRender(prototype);
    DestroyClump(models[1]);
    DestroyClump(models[2]);
    // With no flags the atomic is skipped by clump and world rendering. DrawAtomic calls its
    // render callback directly and so still draws it.
    RpAtomicSetFlags(prototype, 0);
    PinLODAtomic = prototype;
    // The first model must outlive this function because the prototype is part of it; the geometry
    // loader destroys it after cloning.
    sLODClump = models[0];
}

// The instanced model loaded into the world, its layout walked, then both destroyed.
static void Instances(const char* model, RpClump** instanced, RpClump** layout, RpAtomic* (*walk)(RpAtomic*, void*))
{
    *instanced = Model(model, 1);
    // The walk callback finds the prototype through the global that instanced points to, which is
    // why the model is stored there first. If either model is missing no copies are made, but both
    // are still released.
    if (*layout && *instanced)
        RpClumpForAllAtomics(*layout, walk, nullptr);
    // A clump has to leave its world before it is destroyed, or the world would keep links to
    // freed memory.
    if (*instanced && GeometryWorld.world && RpClumpGetWorld(*instanced))
        RpWorldRemoveClump(GeometryWorld.world, *instanced);
    DestroyClump(*instanced);
    *instanced = nullptr;
    DestroyClump(*layout);
    *layout = nullptr;
}

// The 14 pins of a kind cloned from the prototype, each taken out of the world again.
static void ClonePins(RpAtomic** pins)
{
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        // Needs a valid PinLODAtomic, which the caller checks. Out of the world, the pins appear
        // only where a view draws them, so a view can leave out a fallen pin.
        pins[i] = AtomicClone(PinLODAtomic, GeometryWorld.world);
        if (pins[i] && GeometryWorld.world && RpAtomicGetWorld(pins[i]))
            RpWorldRemoveAtomic(GeometryWorld.world, pins[i]);
    }
}

void LoadBowlingAlleyGeometry()
{
    // PlaceInstance appends at the counters, and DestroyInstances tests every slot, so both the
    // slots and the counts must start empty on each load.
    for (int i = 0; i < ALLEY_MAX_INSTANCES; i++)
        sMonitorClumps[i] = sTableClumps[i] = sBallReturnClumps[i] = nullptr;
    sNumberOfMonitorClumps = sNumberOfTableClumps = sNumberOfBallReturnClumps = 0;
    SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);

    WorldPointer = &GeometryWorld;
    CreateBSP(Path("ART\\"), Path("ART\\BWLALLEY\\LANE8.BSP"), &GeometryWorld, 0);
    // WorldPointer names the world being loaded and is put back on GeometryWorld afterwards, since
    // the views open their passes on it and MainCamera falls back on its camera.
    WorldPointer = &sShadowWorld;
    CreateBSP(Path("ART\\"), Path("ART\\ALIENBWL\\LANE7PRJ.BSP"), &sShadowWorld, 0);
    GeometryWorld.shadowWorld = sShadowWorld.world;
    WorldPointer = &GeometryWorld;

    PinWindowInitialize();

    BReturns = Model("ART\\BWLALLEY\\BRETURNS.DFF", 0);
    // The layouts are shifted here, ahead of the Instances calls below, because those read the
    // placeholders' world transforms and then destroy the layouts.
    FrameAt(BReturns, 299.0f, 0.0f, -152.0f);
    // Floor joins the world and has no Draw call of its own in the views, so the unloader must
    // take it out of the world first.
    Floor = Model("ART\\BWLALLEY\\FLOOR.DFF", 1);
    Gutters = Model("ART\\BWLALLEY\\GUTTERS2.DFF", 0);
    FrameAt(Gutters, 0.0f, 0.0f, -193.0f);
    Pin = Model("ART\\BWLALLEY\\LOWPIN.DFF", 0);
    // Clears any offset from the model file, so the low-detail pin starts at the origin before it
    // is cloned for the side lanes.
    if (RwFrame* frame = Pin ? RpClumpGetFrame(Pin) : nullptr) {
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameUpdateObjects(frame);
    }
    Monitors = Model("ART\\BWLALLEY\\MONITORS.DFF", 0);
    ClumpTranslate(Monitors, 0.0f, 20.0f, 0.0f, rwCOMBINEPOSTCONCAT);

    LoadPinLOD("BWLALLEY");

    DummyBox = Model("ART\\BWLALLEY\\PINSORT.DFF", 0);
    sGlass = Model("ART\\BWLALLEY\\GLASS.DFF", 0);
    sMarkers = Model("ART\\BWLALLEY\\MARKERS.DFF", 0);
    Reflected = Model("ART\\BWLALLEY\\REFLECTED2.DFF", 0);
    ClumpTranslate(Reflected, 0.0f, 0.0f, -2.0f, rwCOMBINEPOSTCONCAT);
    Tables = Model("ART\\BWLALLEY\\TABLES.DFF", 0);
    Wood = Model("ART\\BWLALLEY\\WOOD3.DFF", 0);
    FrameAt(Wood, 0.0f, 0.0f, -193.0f);

    Instances("ART\\BWLALLEY\\BRETURN.RWS", &BReturn, &BReturns, MakeBallReturns);
    Instances("ART\\BWLALLEY\\MONITOR.RWS", &Monitor, &Monitors, MakeMonitors);
    Instances("ART\\BWLALLEY\\SCORTABL.RWS", &ScoreTable, &Tables, MakeTables);

    LoadSharedSceneGeometry();

    // Without a prototype there are no player pins (the slots stay NULL).
    for (int i = 0; i < NUM_REAL_PINS; i++)
        RealPins[i] = ReflectedPins[i] = nullptr;
    // The real pins and their mirror images are separate clones of the same prototype, since each
    // needs its own frame.
    if (PinLODAtomic) {
        ClonePins(RealPins);
        ClonePins(ReflectedPins);
    }
    // The prototype is needed only for the cloning above. Destroying its model frees the atomic
    // too, so both pointers are cleared together.
    DestroyClump(sLODClump);
    sLODClump = nullptr;
    PinLODAtomic = nullptr;  // it belonged to the destroyed model

    // Each side-lane pin is a whole clump of the low-detail model. The mirror images below get no
    // cached atomic because visibility is judged by the real pin alone.
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++) {
        DeadLanePins[i] = ClumpClone(Pin);
        sDeadLanePinsAtomics[i] = FirstAtomic(DeadLanePins[i]);
    }
    for (RpClump*& pin : DeadLaneReflectedPins)
        pin = ClumpClone(Pin);
    DestroyClump(Pin);
    Pin = nullptr;

    // Needs the player's pins and both side-lane arrays in place, because it copies poses from the
    // former to the latter.
    SetupFakePins();
    SetAnisotropicAll(4);

    // Registers the frame of every side-lane pin by lane and position. A pin that could not be
    // cloned is registered with a null frame.
    for (int lane = 0; lane < ALLEY_SIDE_LANES; lane++)
        for (int j = 0; j < 10; j++) {
            RpClump* pin = DeadLanePins[lane * 10 + j];
            SetLanePinFrame(lane, j, pin ? RpClumpGetFrame(pin) : nullptr);
        }
    for (int lane = 0; lane < ALLEY_SIDE_LANES; lane++)
        for (int j = 0; j < 10; j++) {
            RpClump* pin = DeadLaneReflectedPins[lane * 10 + j];
            SetReflectedLanePinFrame(lane, j, pin ? RpClumpGetFrame(pin) : nullptr);
        }
}

// The 3-D pins' poses copied onto one side lane's pins and mirror images, moved by x.
static void CopyRackToLane(int lane, float x)
{
    const RwV3d move = {x, 0.0f, 0.0f};
    for (int j = 0; j < 10; j++) {
        // Lane 2, pin 4 uses entry 24. Only the first ten of the player's pins are copied, one
        // rack per lane.
        const int k = lane * 10 + j;
        RpAtomic* const sources[2] = {RealPins[j], ReflectedPins[j]};
        RpClump* const targets[2] = {DeadLanePins[k], DeadLaneReflectedPins[k]};
        // Pass 0 handles the real pin, pass 1 its mirror image. If either side is missing, that
        // target keeps the pose it had.
        for (int m = 0; m < 2; m++) {
            RwFrame* from = sources[m] ? RpAtomicGetFrame(sources[m]) : nullptr;
            RwFrame* to = targets[m] ? RpClumpGetFrame(targets[m]) : nullptr;
            if (!from || !to)
                continue;
            // The copy overwrites the old pose before the shift is applied, so repeated calls do
            // not add up.
            RwMatrixCopy(RwFrameGetMatrix(to), RwFrameGetMatrix(from));
            RwFrameUpdateObjects(to);
            RwFrameTranslate(to, &move, rwCOMBINEPOSTCONCAT);
        }
    }
}

static void RackAndPose(int fixedDecal)
{
    SetupPins(static_cast<short>(FULL_RACK), 1, fixedDecal, 0);
    ShowNewPhysicsPinSetup(FULL_RACK);
}

// Uses the player's own pins as a template: they are racked, copied to a side lane and racked
// again for the next one. When it returns, the player's pins stand as a full rack, last set up
// with fixedDecal at 1.
void SetupFakePins()
{
    float x = 0.0f;
    RackAndPose(0);
    for (int lane = 0; lane <= 6; lane++) {
        // Even lanes lie 68.5 beyond the previous one and odd lanes 61.5, so lanes 0, 1 and 2 land
        // at 68.5, 130 and 198.5.
        x += (lane % 2 == 0) ? 68.5f : 61.5f;
        RackAndPose(0);
        CopyRackToLane(lane, x);
        RackAndPose(1);
    }
    x = 0.0f;
    for (int lane = 7; lane <= 12; lane++) {
        // On this side the short step comes first: lane 7 is at -61.5, lane 8 at -130 and lane 9
        // at -191.5.
        x -= ((lane - 7) % 2 == 0) ? 61.5f : 68.5f;
        RackAndPose(0);
        CopyRackToLane(lane, x);
        RackAndPose(1);
    }
}

// --- shadows ------------------------------------------------------------------------------------

static void BowlerShadowSlot(_MYBOWLER* bowler)
{
    // A bowler without a model keeps -1, which the refresh and shadow passes read as having no
    // slot.
    bowler->shadowIndex = -1;
    if (RpAtomic* atomic = FirstAtomic(bowler->clump))
        bowler->shadowIndex = ActivateShadowObject(atomic, 8, 3.0f);
}

// The ball's shadow, the light direction for every slot in use and the strength.
static void BallShadowLightAndStrength()
{
    BowlingBallShadowIndex = -1;
    if (RpAtomic* atomic = FirstAtomic(BowlingBallShadow))
        BowlingBallShadowIndex = ActivateShadowObject(atomic, 7, 1.5f);

    // A temporary light that exists only to lend its direction to the shadow cameras; it never
    // joins a world and is destroyed below.
    RpLight* light = CreateDirectionalLight(nullptr, nullptr, 0);
    RwFrame* frame = light ? RpLightGetFrame(light) : nullptr;
    if (frame) {
        const RwV3d x = {1.0f, 0.0f, 0.0f}, y = {0.0f, 1.0f, 0.0f};
        // The first rotation replaces the pose and tips the light 85 degrees about x, five short
        // of a right angle. The second then turns the tipped direction by -15 degrees about y;
        // swapping them would give another direction.
        RwFrameRotate(frame, &x, 85.0f, rwCOMBINEREPLACE);
        RwFrameRotate(frame, &y, -15.0f, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
        // Only slots already in use get the direction, so the bowlers' slots must be activated
        // before this function runs.
        for (ShadowObject& slot : ShadowObjects)
            if (slot.inUse && slot.camera)
                ShadowCameraSetLight(slot.camera, light);
    }
    if (light) {
        // The frame is detached before it is destroyed, so the light does not hold a dead frame
        // while it is being destroyed itself.
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(frame);
        RpLightDestroy(light);
    }
    ShadowSetStrength(0.25f);
}

// Must run after the geometry and bowler models are loaded, because shadow slots are claimed for
// the atomics that exist at this moment.
void BowlingAlleyPostLoadProcess()
{
    InitializeShadows();
    for (_MYBOWLER& bowler : Bowlers)
        bowler.shadowIndex = -1;
    // In demo mode no bowler gets a slot, but the ball's shadow is still set up.
    if (GameMode != GM_DEMO)
        for (_MYBOWLER& bowler : Bowlers)
            if (bowler.inUse == 1)
                BowlerShadowSlot(&bowler);
    BallShadowLightAndStrength();
    InitializeFakeBowlers();
}

// Rebuilds the shadows for at most two chosen bowlers, either of which may be null. All slots are
// dropped first, so every bowler's stored index is void and goes back to -1 before new ones are
// handed out.
void BowlingAlleySetShadow(_MYBOWLER* b1, _MYBOWLER* b2)
{
    RemoveAllShadows();
    InitializeShadows();
    for (_MYBOWLER& bowler : Bowlers)
        bowler.shadowIndex = -1;
    if (b1)
        BowlerShadowSlot(b1);
    if (b2)
        BowlerShadowSlot(b2);
    BallShadowLightAndStrength();
}

// --- unloading ------------------------------------------------------------------------------------

static void DestroyAndClear(RpClump** clump)
{
    DestroyClump(*clump);
    *clump = nullptr;
}

static void DestroyInstances(RpClump** slots, int* count)
{
    // Scans the whole array, not just the counted part, and clears each slot, so a second call
    // finds nothing to free.
    for (int i = 0; i < ALLEY_MAX_INSTANCES; i++) {
        if (!slots[i])
            continue;
        if (RpWorld* world = RpClumpGetWorld(slots[i]))
            RpWorldRemoveClump(world, slots[i]);
        DestroyAndClear(&slots[i]);
    }
    *count = 0;
}

// Empties the world before destroying it: lights and camera are taken out and freed first, the
// world last. Each pointer is cleared, so calling this again does nothing.
static void DestroyShadowWorld()
{
    RpWorld* world = sShadowWorld.world;
    if (sShadowWorld.ambient) {
        if (world)
            RpWorldRemoveLight(world, sShadowWorld.ambient);
        RpLightDestroy(sShadowWorld.ambient);
        sShadowWorld.ambient = nullptr;
    }
    if (sShadowWorld.directional) {
        if (world)
            RpWorldRemoveLight(world, sShadowWorld.directional);
        // The directional light's frame is not freed with the light, so it is detached and
        // destroyed separately.
        if (RwFrame* frame = RpLightGetFrame(sShadowWorld.directional)) {
            RpLightSetFrame(sShadowWorld.directional, nullptr);
            RwFrameDestroy(frame);
        }
        RpLightDestroy(sShadowWorld.directional);
        sShadowWorld.directional = nullptr;
    }
    if (sShadowWorld.camera) {
        if (world)
            RpWorldRemoveCamera(world, sShadowWorld.camera);
        CameraDestroy(sShadowWorld.camera);
        sShadowWorld.camera = nullptr;
    }
    if (world) {
        // The main world's borrowed pointer is dropped only if it still refers to this world; one
        // set to another world is left alone.
        if (GeometryWorld.shadowWorld == world)
            GeometryWorld.shadowWorld = nullptr;
        RpWorldDestroy(world);
        sShadowWorld.world = nullptr;
    }
}

// Monitor, BReturn, ScoreTable and their layouts do not appear here because Instances already
// destroyed them while loading; only their copies remain to be freed.
void UnLoadBowlingAlleyAssets()
{
    DestroyFakeBowlers();
    PinWindowDestroy();
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++) {
        DestroyAndClear(&DeadLanePins[i]);
        sDeadLanePinsAtomics[i] = nullptr;
    }
    for (RpClump*& pin : DeadLaneReflectedPins)
        DestroyAndClear(&pin);
    DestroyAndClear(&sGlass);
    DestroyAndClear(&sMarkers);
    DestroyAndClear(&Gutters);
    DestroyAndClear(&Wood);
    DestroyAndClear(&Reflected);
    if (Floor && RpClumpGetWorld(Floor))
        RpWorldRemoveClump(RpClumpGetWorld(Floor), Floor);
    DestroyAndClear(&Floor);
    DestroyAndClear(&DummyBox);
    DestroyInstances(sMonitorClumps, &sNumberOfMonitorClumps);
    DestroyInstances(sTableClumps, &sNumberOfTableClumps);
    DestroyInstances(sBallReturnClumps, &sNumberOfBallReturnClumps);
    DestroyShadowWorld();
}

int SaveWorld() { return 0; }

// --- views ----------------------------------------------------------------------------------------

void RenderBowlingAlleyPractice(_MYBOWLER*, int pin)
{
    Lights(0.4f, 0.75f);
    // The camera is placed before the pass opens, because RenderWare takes the view from the
    // camera's frame when the update begins.
    PracticeCamera(RealPins[0]);
    RenderStart(WorldPointer, 1);

    Cull(rwCULLMODECULLBACK);
    State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    MirrorPins();
    PracticeRenderReflectedSelectionTorus(pin);
    State(rwRENDERSTATEZTESTENABLE, TRUE);

    DepthClearBetweenPasses();

    Lights(0.4f, 0.75f);
    Draw(Wood);
    Draw(Gutters);
    // The ten pins of the rack; those not in the set-up are drawn black.
    for (int i = 0; i < 10; i++) {
        if (PinsToRender[i])
            Lights(0.4f, 0.75f);
        else
            Lights(0.0f, 0.0f);
        DrawAtomic(RealPins[i]);
    }
    Lights(0.4f, 0.75f);
    PracticeRenderSelectionTorus(pin);
    FinishStates();
}

void RenderBowlingAlleyPinCloseup(_MYBOWLER*, int)
{
    // There is no RenderStart here: the code relies on PinWindowCamera already being in its
    // update. Unlike in the world view, mirror pins, standing pins and lane share one depth
    // buffer.
    Lights(0.4f, 0.75f);
    Cull(rwCULLMODECULLBACK);
    State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    MirrorPins();
    StandingPins();
    Draw(Wood);
    Draw(Gutters);
    State(rwRENDERSTATEZTESTENABLE, TRUE);

    // Depth is cleared after the whole scene, so anything drawn next into this window lies on top
    // of it. The camera is begun again and returned in the state in which it was received.
    if (RwCamera* camera = PinWindowCamera) {
        RwCameraEndUpdate(camera);
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
    }
    Lights(0.4f, 0.75f);
    FinishStates();
}

void RenderBowlingAlleyWorld(_MYBOWLER* bowler, int inReplay)
{
    if (RwCamera* camera = MainCamera())
        CameraUpdateBallRollCamera(camera, inReplay);
    Lights(0.4f, 0.75f);
    RenderStart(WorldPointer, 1);

    Cull(rwCULLMODECULLNONE);
    State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    RenderFakeBowlersReflected();
    Draw(Reflected);
    MirrorPins();
    AllSideLanes(DeadLaneReflectedPins);
    BallPreparation();
    Draw(ReflectedBowlingBall);
    // Depth testing is switched on here and stays on for the real scene that follows.
    State(rwRENDERSTATEZTESTENABLE, TRUE);

    DepthClearBetweenPasses();

    WorldPass();
    // WorldPass left the lights black, so the lane needs its own levels.
    Lights(0.3f, 0.95f);
    Draw(Wood);
    Draw(Gutters);
    Draw(sMarkers);
    RenderFakeBowlers();
    HandleFakeBowlers();

    // The box is tested against depth but writes none, so the pins drawn after it are not hidden
    // behind it.
    State(rwRENDERSTATEZWRITEENABLE, FALSE);
    Draw(DummyBox);
    State(rwRENDERSTATEZWRITEENABLE, TRUE);

    Lights(0.4f, 0.75f);
    StandingPins();
    AllSideLanes(DeadLanePins);

    BallPreparation();
    // Back faces are culled for the ball alone; the callback and anything drawn later get culling
    // switched off again.
    Cull(rwCULLMODECULLBACK);
    Draw(BowlingBall);
    Cull(rwCULLMODECULLNONE);

    // An optional hook that draws on top of the finished scene, inside the still open pass.
    if (RenderCallback)
        RenderCallback(bowler);
    RenderMetricInformation();
    FinishStates();
}

// The player's lane and its two neighbouring side lanes (0 and 7).
static void NearSideLanes(RpClump* const* pins)
{
    // Draws ten pins from each of the two lanes and none of the player's own, which the caller
    // draws separately. Entries 0 to 9 are the lane at x = 68.5 and 70 to 79 the one at -61.5.
    for (int j = 0; j < 10; j++) {
        Draw(pins[j]);
        Draw(pins[70 + j]);
    }
}

void RenderBowlingAlleyMultiplePinViews(_MYBOWLER*, int)
{
    // The shared split camera is cleared once, before the three sub-cameras draw.
    if (GeometryWorld.splitCamera)
        RwCameraClear(GeometryWorld.splitCamera, const_cast<RwRGBA*>(GCNBackgroundColor()),
                      rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // Placement functions and sub-cameras are matched by index. A missing sub-camera is skipped
    // without affecting the other two.
    void (*const place[3])(RwCamera*) = {ReplayMultiCamOne, ReplayMultiCamTwo, ReplayMultiCamThree};
    for (int k = 0; k < 3; k++) {
        RwCamera* camera = GeometryWorld.subCamera[k];
        if (!camera)
            continue;
        place[k](camera);
        Lights(0.4f, 0.75f);
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        Cull(rwCULLMODECULLNONE);
        State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);

        Draw(Reflected);
        MirrorPins();
        NearSideLanes(DeadLaneReflectedPins);
        BallPreparation();
        Draw(ReflectedBowlingBall);
        State(rwRENDERSTATEZTESTENABLE, TRUE);

        // The same depth clear as DepthClearBetweenPasses, written out because that helper works
        // on the main camera and not on this one.
        RwCameraEndUpdate(camera);
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        WorldPass();
        Lights(0.3f, 0.95f);
        Draw(Wood);
        Draw(Gutters);
        State(rwRENDERSTATEZWRITEENABLE, FALSE);
        Draw(DummyBox);
        State(rwRENDERSTATEZWRITEENABLE, TRUE);

        Lights(0.4f, 0.75f);
        StandingPins();
        NearSideLanes(DeadLanePins);
        BallPreparation();
        Cull(rwCULLMODECULLBACK);
        Draw(BowlingBall);
        Cull(rwCULLMODECULLNONE);

        RenderMetricInformation();
        FinishStates();
        // The camera must be closed before the next one begins, as RenderWare updates one camera
        // at a time.
        RwCameraEndUpdate(camera);
    }
}

// Side-lane pins (or their mirror images) whose real pin meets the camera's view.
static void VisibleSideLanes(RwCamera* camera, RpClump* const* pins)
{
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++) {
        // The real pin decides for its mirror image too, so a reflection is left out when the pin
        // itself is off screen. Without a camera nothing is drawn.
        RpAtomic* real = sDeadLanePinsAtomics[i];
        if (!pins[i] || !real || !camera)
            continue;
        const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(real);
        // A sphere that merely touches the edge of the view still counts as visible, so pins do
        // not vanish while partly on screen.
        if (sphere && RwCameraFrustumTestSphere(camera, sphere) != rwSPHEREOUTSIDE)
            Draw(pins[i]);
    }
}

void RenderBowlingAlleyAim(_MYBOWLER* bowler, int)
{
    RwCamera* camera = MainCamera();
    // Until the lettering and the bowler close-up have finished, the camera keeps the pose it
    // already has. After that its pose is rebuilt every frame from the angle and the vector, so
    // nothing accumulates.
    if (LetterFXDone() && BowlerCloseupDone() && camera) {
        RwFrame* frame = RwCameraGetFrame(camera);
        const RwV3d x = {1.0f, 0.0f, 0.0f};
        // Rotation first, translation second: the camera turns about the origin and then moves, so
        // its position is exactly CameraDeltaVector.
        RwFrameRotate(frame, &x, CameraDeltaAngle, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &CameraDeltaVector, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
    }
    RenderStart(WorldPointer, 1);
    Cull(rwCULLMODECULLNONE);

    if (bowler && bowler->aiType == AI_HUMAN)
        Draw(ReflectedAimArrow);
    Draw(Reflected);
    RenderFakeBowlersReflected();

    // The lights are removed as well as blackened for the world, then put back before the lit
    // models are drawn.
    LightsOutOfWorld();
    Lights(0.0f, 0.0f);
    RenderWorld(GeometryWorld.world);
    Cull(rwCULLMODECULLBACK);
    LightsIntoWorld();
    Lights(0.3f, 0.95f);

    // The player's mirror pins are left out while the ball selection is showing.
    if (!IsBallSelectShowing())
        MirrorPins();
    VisibleSideLanes(camera, DeadLaneReflectedPins);

    State(rwRENDERSTATEZWRITEENABLE, FALSE);
    Draw(DummyBox);
    State(rwRENDERSTATEZWRITEENABLE, TRUE);
    Cull(rwCULLMODECULLNONE);
    State(rwRENDERSTATEZTESTENABLE, TRUE);

    // Only the directional light is lowered for the lane wood; ambient stays at 0.3 from the call
    // above.
    Directional(0.55f);
    Draw(Wood);
    Directional(0.95f);

    LightSwapFakeBowlers();
    HandleFakeBowlers();

    Cull(rwCULLMODECULLBACK);
    VisibleSideLanes(camera, DeadLanePins);
    Cull(rwCULLMODECULLNONE);

    // Gutters, markers and glass are drawn without either light.
    LightsOutOfWorld();
    Draw(Gutters);
    Draw(sMarkers);
    Draw(sGlass);
    // The lights return between two passes, so the pass left open for the caller has them in the
    // world.
    RenderEnd(WorldPointer, 0);
    LightsIntoWorld();
    RenderStart(WorldPointer, 0);
}

void RenderBowlingAlleyEnd()
{
    // A fixed camera: one degree of tilt about x, then the move, which puts it exactly at (0, 30,
    // -110). This view sets no light levels and uses those left by earlier drawing.
    if (RwCamera* camera = MainCamera()) {
        RwFrame* frame = RwCameraGetFrame(camera);
        const RwV3d x = {1.0f, 0.0f, 0.0f}, at = {0.0f, 30.0f, -110.0f};
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameRotate(frame, &x, 1.0f, rwCOMBINEPOSTCONCAT);
        RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
    }
    RenderStart(WorldPointer, 1);
    Cull(rwCULLMODECULLNONE);
    State(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);
    RenderEnd(WorldPointer, 0);
    RenderStart(WorldPointer, 0);
    State(rwRENDERSTATEZTESTENABLE, TRUE);
    State(rwRENDERSTATEZWRITEENABLE, TRUE);

    Draw(Gutters);
    RenderWorld(GeometryWorld.world);
    MirrorPins();
    AllSideLanes(DeadLaneReflectedPins);
    StandingPins();
    AllSideLanes(DeadLanePins);
    // The lane wood comes after both sets of pins, so it blends over the mirror images already in
    // the picture.
    Draw(Wood);
    Draw(sMarkers);
    RenderMetricInformation();
}

// The bowler's model drawn into its shadow slot with the shadow model's geometry.
static void BowlerShadowPass(_MYBOWLER* bowler)
{
    // The range test also rejects -1, the mark for a bowler without a slot. No pass may be open
    // here, as the function opens and closes its own.
    if (!bowler || bowler->shadowIndex < 0 || bowler->shadowIndex >= SHADOW_MAX_OBJECTS)
        return;
    RpAtomic* model = FirstAtomic(bowler->clump);
    RpAtomic* shadow = FirstAtomic(bowler->shadowClump);
    RpAtomic* clone = FirstAtomic(bowler->cloneClump);
    if (!model)
        return;
    // The model keeps its frame and pose and only borrows the shadow geometry for this pass. It
    // must therefore run after the bowler has been drawn in the scene; the geometry of cloneClump
    // goes back on at the end.
    if (shadow)
        RpAtomicSetGeometry(model, RpAtomicGetGeometry(shadow), 0);
    // The caster is set again every frame, so the slot follows the bowler's current model.
    ShadowObjects[bowler->shadowIndex].caster = model;
    Lights(0.4f, 0.75f);
    RenderStart(WorldPointer, 0);
    RenderShadow(bowler->shadowIndex);
    RenderEnd(WorldPointer, 0);
    if (clone)
        RpAtomicSetGeometry(model, RpAtomicGetGeometry(clone), 0);
}

static void BallShadowPass()
{
    if (BowlingBallShadowIndex < 0 || BowlingBallShadowIndex >= SHADOW_MAX_OBJECTS)
        return;
    RwFrame* ball = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    RwFrame* shadow = BowlingBallShadow ? RpClumpGetFrame(BowlingBallShadow) : nullptr;
    // The shadow model takes over the ball's pose first, so the shadow falls where the ball is in
    // this frame.
    if (ball && shadow) {
        RwMatrixCopy(RwFrameGetMatrix(shadow), RwFrameGetMatrix(ball));
        RwFrameUpdateObjects(shadow);
    }
    if (RpAtomic* caster = FirstAtomic(BowlingBallShadow))
        ShadowObjects[BowlingBallShadowIndex].caster = caster;
    Lights(0.4f, 0.75f);
    RenderStart(WorldPointer, 0);
    RenderShadow(BowlingBallShadowIndex);
    RenderEnd(WorldPointer, 0);
}

static void RefreshBowlerShadow(_MYBOWLER* bowler)
{
    if (bowler && bowler->shadowIndex != -1)
        UpdateShadow(bowler->shadowIndex);
}

// Room, lane and people of the approach and reaction views.
static void LaneAndPeople()
{
    // Draws no people itself; both callers draw the background bowlers right after it. It changes
    // only the directional light and leaves it at 0.75, so ambient is whatever the caller set.
    Draw(Reflected);
    Directional(0.55f);
    Draw(Wood);
    Directional(0.75f);
    Draw(Gutters);
    Draw(sMarkers);
}

void RenderBowlingAlleyBowlerApproach(_MYBOWLER* bowler)
{
    RwCamera* camera = MainCamera();
    if (camera) {
        CameraUpdateApproachCamera(camera);
        RwFrame* frame = RwCameraGetFrame(camera);
        RwMatrix* m = RwFrameGetMatrix(frame);
        // Makes the camera's axes perpendicular and of unit length again, so the view is not
        // skewed or scaled. RwMatrixOptimize then refreshes the matrix flags to match.
        RwMatrixOrthoNormalize(m, m);
        RwMatrixOptimize(m, nullptr);
        RwFrameUpdateObjects(frame);
    }
    // The shadow slots are refreshed before the main pass opens and with both lights black; the
    // scene's levels are set afterwards.
    Lights(0.0f, 0.0f);
    RefreshBowlerShadow(bowler);
    if (BowlingBallShadowIndex != -1)
        UpdateShadow(BowlingBallShadowIndex);

    Lights(0.3f, 0.95f);
    RenderStart(WorldPointer, 1);
    Lights(0.4f, 0.75f);
    Cull(rwCULLMODECULLNONE);
    State(rwRENDERSTATEZTESTENABLE, TRUE);
    State(rwRENDERSTATEZWRITEENABLE, TRUE);

    LaneAndPeople();
    HandleFakeBowlers();
    LightSwapFakeBowlers();

    Cull(rwCULLMODECULLBACK);
    if (bowler)
        BowlerDraw(bowler, 1);
    Lights(0.0f, 0.0f);
    Cull(rwCULLMODECULLNONE);
    RenderWorld(GeometryWorld.world);
    Draw(sGlass);
    Cull(rwCULLMODECULLBACK);
    // The scene's pass has to end here because both shadow passes open their own.
    RenderEnd(WorldPointer, 0);

    BowlerShadowPass(bowler);
    BallShadowPass();

    // The overlay pass is begun with the camera at the identity; the saved pose is back for the
    // next frame's update.
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    RwMatrix saved;
    if (frame) {
        RwMatrixCopy(&saved, RwFrameGetMatrix(frame));
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameUpdateObjects(frame);
    }
    RenderStart(WorldPointer, 0);
    State(rwRENDERSTATEZTESTENABLE, TRUE);
    State(rwRENDERSTATEZWRITEENABLE, TRUE);
    // The pass has already taken its view from the identity pose, so restoring the frame now does
    // not disturb the overlay.
    if (frame) {
        RwMatrixCopy(RwFrameGetMatrix(frame), &saved);
        RwFrameUpdateObjects(frame);
    }
    // A human player sees the meter and any other bowler gets the score bar; with no bowler,
    // neither is drawn.
    if (bowler && bowler->aiType == AI_HUMAN)
        RenderMeter();
    else if (bowler)
        ScoreDrawBar(bowler, 1.0f);
    RenderMetricInformation();
}

void RenderBowlingAlleyBowlerReaction(_MYBOWLER* bowler)
{
    // Differs from the approach view in having no ball shadow, in drawing the bowler after the
    // room and glass, and in opening its overlay with the camera where it stands.
    if (RwCamera* camera = MainCamera())
        CameraUpdateReactionCamera(camera);
    Lights(0.0f, 0.0f);
    RefreshBowlerShadow(bowler);

    Lights(0.3f, 0.95f);
    RenderStart(WorldPointer, 1);
    Lights(0.4f, 0.75f);
    Cull(rwCULLMODECULLNONE);
    State(rwRENDERSTATEZTESTENABLE, TRUE);
    State(rwRENDERSTATEZWRITEENABLE, TRUE);

    LaneAndPeople();
    HandleFakeBowlers();
    LightSwapFakeBowlers();

    WorldPass();
    Draw(sGlass);

    // WorldPass left the lights black, so they are raised again or the bowler would be drawn
    // unlit.
    Lights(0.4f, 0.75f);
    Cull(rwCULLMODECULLBACK);
    if (bowler)
        BowlerDraw(bowler, 0);
    RenderEnd(WorldPointer, 0);

    BowlerShadowPass(bowler);

    RenderStart(WorldPointer, 0);
    MenuDrawScreenPrompt();
    RenderMetricInformation();
}

// --- tests ----------------------------------------------------------------------------------------

int BowlingAlleyInstances(int kind, RpClump* const** clumps)
{
    // Kind 0 is monitors, 1 tables and 2 ball returns. The caller gets a view of the arrays, not
    // ownership, and it holds only until the alley is unloaded.
    RpClump* const* const arrays[3] = {sMonitorClumps, sTableClumps, sBallReturnClumps};
    const int counts[3] = {sNumberOfMonitorClumps, sNumberOfTableClumps, sNumberOfBallReturnClumps};
    // An unknown kind returns 0 and leaves the caller's pointer untouched. A null clumps asks for
    // the count alone.
    if (kind < 0 || kind > 2)
        return 0;
    if (clumps)
        *clumps = arrays[kind];
    return counts[kind];
}

// The pointer itself stays valid for the whole run, but the world inside is null after unloading.
_BSPWorld* BowlingAlleyShadowWorld() { return &sShadowWorld; }
