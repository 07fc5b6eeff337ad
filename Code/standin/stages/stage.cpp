// Stand-in stage for every level not built yet: a lane world and its shadow world, fourteen pins
// cloned from one pin model, the shared models, the pin window, shadows registered as every stage
// registers them, each level's physics values, shadow strength, light turn and scene lights, and
// each view at its simplest with the camera update its callers expect. The outdoor levels fly
// along a fixed path.
#include "standin/stages/stage.h"

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "match/camera.h"
#include "match/letterfx.h"
#include "match/replay.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "match/shadow.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "physics/p_main.h"
#include "rules/scorebar.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "shot/pinwindow.h"
#include "shot/meter.h"
#include "standin/standin.h"

namespace {

// Loads, draws and unloads a level from one table row: shared functions take the level number, and
// the macros at the end generate each level's named entry points. Post-load processing must follow
// geometry loading, because shadow slots need the models created there. The views share the world
// bundles, the pin models and the flags for which pins to draw. Most full-screen views return with
// the main camera update still open, so the caller can draw on top and then end it.
struct StandinLevel {
    const char* artFolder;
    float physics[4];  // channel width, centring speed, gutter depth, back wall
    float shadowStrength;
    int turns;  // light turns: 0 none, 1, or 2 (the second lights the scene without moving the shadows)
    float turn[2][2];
    float ambient, directional;  // scene lights
    bool darkNight;              // practice and close-up lights 0.2 / 0.4
};

// Indexed by level number, so the row order must follow the level constants. Unused turn pairs are
// zero and are not read, because the turn count guards them.
const StandinLevel kLevels[NUM_LEVELS] = {
    {"ART\\BWLALLEY\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.25f, 1, {{85.0f, -15.0f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\ALIENBWL\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.25f, 1, {{85.0f, -15.0f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\PIRASHIP\\", {72.0f, 0.0f, 3.5f, 30.0f}, 0.75f, 0, {{0, 0}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\PIRANITE\\", {72.0f, 0.0f, 3.5f, 30.0f}, 0.75f, 0, {{0, 0}, {0, 0}}, 0.2f, 0.4f, true},
    {"ART\\TROPICAL\\", {200.0f, 0.0f, 60.0f, 200.0f}, 0.5f, 0, {{0, 0}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\TROPNITE\\", {200.0f, 0.0f, 60.0f, 200.0f}, 0.5f, 1, {{65.0f, -185.0f}, {0, 0}}, 0.2f, 0.4f, true},
    {"ART\\EGYPT\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.75f, 1, {{35.0f, -315.0f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\EGYPNITE\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.75f, 1, {{65.0f, -5.0f}, {0, 0}}, 0.2f, 0.4f, true},
    {"ART\\CASTLE\\", {9.25f, 0.0f, 2.5f, 30.0f}, 0.75f, 1, {{35.0f, -7.5f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\CASTNITE\\", {9.25f, 0.0f, 2.5f, 30.0f}, 0.25f, 2, {{35.0f, -210.0f}, {35.0f, -45.0f}}, 0.2f, 0.4f, true},
    {"ART\\LUNAR\\", {9.25f, 1.0f, 3.5f, 25.0f}, 0.5f, 2, {{60.0f, -4.0f}, {35.0f, -45.0f}}, 0.3f, 0.95f, false},
    {"ART\\LUNANITE\\", {9.25f, 1.0f, 3.5f, 25.0f}, 0.5f, 2, {{60.0f, -4.0f}, {35.0f, -45.0f}}, 0.3f, 0.95f, false},
    {"ART\\WESTERN\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.75f, 1, {{75.0f, -320.0f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\WESTNITE\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.75f, 1, {{75.0f, -7.5f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\JAPAN\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.75f, 1, {{75.0f, -7.5f}, {0, 0}}, 0.3f, 0.95f, false},
    {"ART\\JAPAN\\", {9.25f, 1.0f, 3.5f, 30.0f}, 0.75f, 1, {{75.0f, -7.5f}, {0, 0}}, 0.3f, 0.95f, false},
};

// A bundle of its own with lights and camera; GeometryWorld merely borrows its world pointer and
// must drop it when this bundle is destroyed.
_BSPWorld sShadowWorld;
RpClump* sPinShadowObject = nullptr;

// An invalid level falls back to row 0, so callers can use the result without a range check.
const StandinLevel& Level(int level) { return kLevels[SceneLevelValid(level) ? level : 0]; }

// Sets both lights to greys that stay in force for whatever is drawn next, until another call
// changes them.
void Lights(float ambient, float directional)
{
    SetLightColor(GeometryWorld.ambient, ambient, ambient, ambient);
    SetLightColor(GeometryWorld.directional, directional, directional, directional);
}
void SceneLit(int level) { Lights(Level(level).ambient, Level(level).directional); }

// Null for a null or empty clump, so callers test the result. Which atomic a clump with several
// yields is up to the GetAtomic callback.
RpAtomic* FirstAtomic(RpClump* clump)
{
    RpAtomic* atomic = nullptr;
    if (clump)
        RpClumpForAllAtomics(clump, GetAtomic, &atomic);
    return atomic;
}

RwCamera* MainCamera() { return WorldPointer ? WorldPointer->camera : nullptr; }

void RenderPresentPins()
{
    for (int i = 0; i < NUM_REAL_PINS; i++)
        if (PinsToRender[i] && RealPins[i])
            RpAtomicRender(RealPins[i]);
}

// The world, drawn with both lights black (its colours are prelit).
void RenderWorldBlack(int level)
{
    // Render states persist between draws, so the ones this pass relies on are set here and not
    // assumed.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(TRUE));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(TRUE));
    Lights(0.0f, 0.0f);
    RenderWorld(GeometryWorld.world);
    // Puts back the level's own lights, not the ones in force before the call. A view that uses
    // other lights must set them again afterwards, as the practice view does.
    SceneLit(level);
}

// The pin shadow model on pin i.
void PosePinShadow(int i)
{
    // One shadow model serves all the pins, so it has to be posed just before each shadow texture
    // update or shadow draw.
    RwFrame* shadow = sPinShadowObject ? RpClumpGetFrame(sPinShadowObject) : nullptr;
    RwFrame* pin = RealPins[i] ? RpAtomicGetFrame(RealPins[i]) : nullptr;
    if (!shadow || !pin)
        return;
    RwMatrixCopy(RwFrameGetMatrix(shadow), RwFrameGetMatrix(pin));
    RwFrameUpdateObjects(shadow);
}

void PoseBallShadow()
{
    RwFrame* ball = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    RwFrame* shadow = BowlingBallShadow ? RpClumpGetFrame(BowlingBallShadow) : nullptr;
    if (!ball || !shadow || BowlingBallShadowIndex < 0)
        return;
    RwMatrixCopy(RwFrameGetMatrix(shadow), RwFrameGetMatrix(ball));
    RwFrameUpdateObjects(shadow);
    // Makes the slot cast from the shadow model, which has just taken over the visible ball's
    // pose.
    if (RpAtomic* caster = FirstAtomic(BowlingBallShadow))
        ShadowObjects[BowlingBallShadowIndex].caster = caster;
}

// Opens and closes a camera update of its own, so call it only when none is open.
void DrawShadow(int index)
{
    RenderStart(WorldPointer, 0);
    RenderShadow(index);
    RenderEnd(WorldPointer, 0);
}

// A pin without a model or frame reports 0, which counts as above the -15 limit used for shadows.
float PinHeight(int i)
{
    RwFrame* frame = RealPins[i] ? RpAtomicGetFrame(RealPins[i]) : nullptr;
    return frame ? RwFrameGetMatrix(frame)->pos.y : 0.0f;
}

// Shadow textures of the present pins and the ball, then (after the pass) their shadows.
void PinAndBallShadowTextures(int level)
{
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        if (!PinsToRender[i])
            continue;
        // The caster's texture is made with both lights black, and the level's lights return after
        // each pin. Pin number i doubles as the shadow slot number here.
        Lights(0.0f, 0.0f);
        PosePinShadow(i);
        UpdateShadow(i);
        SceneLit(level);
    }
    Lights(0.0f, 0.0f);
    if (BowlingBallShadowIndex != -1)
        UpdateShadow(BowlingBallShadowIndex);
    SceneLit(level);
}

void PinAndBallShadows(bool heightTest)
{
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        // With the height test on, a pin at y = -20 gets no shadow and one at -14 does. Without
        // it, height is ignored.
        if (!PinsToRender[i] || (heightTest && PinHeight(i) <= -15.0f))
            continue;
        PosePinShadow(i);
        DrawShadow(i);
    }
    if (BowlingBallShadowIndex != -1) {
        RwFrame* ball = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
        if (!heightTest || (ball && RwFrameGetMatrix(ball)->pos.y > -15.0f)) {
            PoseBallShadow();
            DrawShadow(BowlingBallShadowIndex);
        }
    }
}

// The bowler's model takes the caster's geometry while its shadow is drawn.
void BowlerShadow(_MYBOWLER* bowler, int level)
{
    // The index is checked against both ends because it is used directly on ShadowObjects below;
    // -1 means the bowler has no slot.
    if (!bowler || bowler->shadowIndex < 0 || bowler->shadowIndex >= SHADOW_MAX_OBJECTS)
        return;
    RpAtomic* model = FirstAtomic(bowler->clump);
    if (!model)
        return;
    if (RpAtomic* caster = FirstAtomic(bowler->shadowClump))
        RpAtomicSetGeometry(model, RpAtomicGetGeometry(caster), 0);
    ShadowObjects[bowler->shadowIndex].caster = model;
    Lights(0.0f, 0.0f);
    SceneLit(level);
    DrawShadow(bowler->shadowIndex);
    // The visible geometry comes back from the clone clump and not from a saved pointer, so that
    // clump must hold the geometry the model normally shows.
    if (RpAtomic* clone = FirstAtomic(bowler->cloneClump))
        RpAtomicSetGeometry(model, RpAtomicGetGeometry(clone), 0);
}

void BowlerShadowTexture(_MYBOWLER* bowler)
{
    if (bowler && bowler->shadowIndex != -1)
        UpdateShadow(bowler->shadowIndex);
}

void TurnLight(const float turn[2])
{
    RpLight* light = WorldPointer ? WorldPointer->directional : nullptr;
    RwFrame* frame = light ? RpLightGetFrame(light) : nullptr;
    if (!frame)
        return;
    const RwV3d x = {1.0f, 0.0f, 0.0f}, y = {0.0f, 1.0f, 0.0f};
    // The first rotation replaces the old direction and the second is applied after it, so
    // repeated calls give the same result instead of turning further.
    RwFrameRotate(frame, &x, turn[0], rwCOMBINEREPLACE);
    RwFrameRotate(frame, &y, turn[1], rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
}

void LightTurn(int level)
{
    const StandinLevel& l = Level(level);
    if (l.turns < 1)
        return;
    TurnLight(l.turn[0]);
    // Must run between the two turns, so that shadows take the first direction while the scene
    // keeps the second. At castle night the shadows use (35, -210) and the scene is lit from (35,
    // -45).
    ShadowLightUpdate();
    if (l.turns > 1)
        TurnLight(l.turn[1]);
}

void BowlerShadowSlot(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    // Reset first, so a bowler without a model ends with no slot and not with a stale one.
    bowler->shadowIndex = -1;
    if (RpAtomic* atomic = FirstAtomic(bowler->clump))
        bowler->shadowIndex = ActivateShadowObject(atomic, 8, 3.0f);
}

// Registers one slot for each pin, all with the same caster. It must run first after
// InitializeShadows: the returned indices are ignored, and later code takes slot i to be pin i.
void PinShadowSlots()
{
    RpAtomic* caster = FirstAtomic(sPinShadowObject);
    for (int i = 0; i < NUM_REAL_PINS; i++)
        ActivateShadowObject(caster, 7, 1.5f);
}

// Comes after the pin and bowler slots. The light is turned last, which also updates the shadow
// light for the levels that have a turn.
void BallShadowSlotStrengthAndLight(int level)
{
    if (RpAtomic* atomic = FirstAtomic(BowlingBallShadow))
        BowlingBallShadowIndex = ActivateShadowObject(atomic, 7, 1.5f);
    ShadowSetStrength(Level(level).shadowStrength);
    LightTurn(level);
}

// Detaches the lights and the camera from the world before destroying them, and destroys the world
// last. Each pointer is nulled, so a second call or a partly filled bundle does no harm.
void DestroyBundle(_BSPWorld* bundle)
{
    RpWorld* world = bundle->world;
    if (bundle->ambient) {
        if (world)
            RpWorldRemoveLight(world, bundle->ambient);
        RpLightDestroy(bundle->ambient);
        bundle->ambient = nullptr;
    }
    if (bundle->directional) {
        // The directional light has a frame of its own; it is detached and destroyed here before
        // the light goes.
        if (RwFrame* frame = RpLightGetFrame(bundle->directional)) {
            RpLightSetFrame(bundle->directional, nullptr);
            RwFrameDestroy(frame);
        }
        if (world)
            RpWorldRemoveLight(world, bundle->directional);
        RpLightDestroy(bundle->directional);
        bundle->directional = nullptr;
    }
    if (bundle->camera) {
        if (world)
            RpWorldRemoveCamera(world, bundle->camera);
        CameraDestroy(bundle->camera);
        bundle->camera = nullptr;
    }
    if (world) {
        RpWorldDestroy(world);
        bundle->world = nullptr;
    }
}

// The fly-by path: from high behind the bowler, round the lane's left and down to the pins.
void FlybyPoint(float p, RwV3d* eye, RwV3d* target)
{
    const float q = 1.0f - p;
    // A quadratic curve through three eye points; the target runs down the lane.
    const RwV3d e0 = {-140.0f, 190.0f, -520.0f}, e1 = {160.0f, 110.0f, 260.0f}, e2 = {30.0f, 45.0f, 560.0f};
    // The weights q², 2qp and p² add up to 1. The path starts at e0 and ends at e2 but is only
    // pulled towards e1: at p = 0.5 the eye is at (52.5, 113.75, 140).
    eye->x = q * q * e0.x + 2.0f * q * p * e1.x + p * p * e2.x;
    eye->y = q * q * e0.y + 2.0f * q * p * e1.y + p * p * e2.y;
    eye->z = q * q * e0.z + 2.0f * q * p * e1.z + p * p * e2.z;
    *target = {0.0f, 8.0f + 4.0f * p, 300.0f + 420.0f * p};
}

}  // namespace

// --- the operations, shared by every level ------------------------------------------------------

static void StandinLoadTextures(int level)
{
    // The path must be set before the reads below, which look for their images there.
    RwImageSetPath(Level(level).artFolder);
    PauseCard = RwTextureRead("PAUSE", nullptr);
    ScoreCard = RwTextureRead("SCRCARD", nullptr);
    BlankScoreCard = RwTextureRead("SCRCARD2", nullptr);
    EnvMap2 = RwTextureRead("STANDENV", nullptr);
}

static void StandinLoadGeometry(int level)
{
    const StandinLevel& l = Level(level);
    // Rewinds the fly-by, whose progress is a global that would otherwise carry over from the last
    // level.
    CameraPathProgress = 0.0f;
    SetAlleyPhysicsParameters(l.physics[0], l.physics[1], l.physics[2], l.physics[3]);

    WorldPointer = &GeometryWorld;
    CreateBSP(const_cast<char*>("ART\\STANDIN\\"), const_cast<char*>("ART\\STANDIN\\LANE.BSP"), &GeometryWorld, 0);
    if (!GeometryWorld.world) {
        // No world on the disc: an empty one, so the views still have a camera and lights.
        RwBBox box = {{2000.0f, 2000.0f, 2000.0f}, {-2000.0f, -2000.0f, -2000.0f}};
        // RwBBox takes the upper corner first, then the lower one.
        GeometryWorld.world = RpWorldCreate(&box);
        if (GeometryWorld.world)
            InitializeWorld(&GeometryWorld);
    }
    // WorldPointer follows the world being loaded and must be back on GeometryWorld before the pin
    // window and the models are set up, since they use it.
    WorldPointer = &sShadowWorld;
    CreateBSP(const_cast<char*>("ART\\"), const_cast<char*>("ART\\STANDIN\\LANESHAD.BSP"), &sShadowWorld, 0);
    GeometryWorld.shadowWorld = sShadowWorld.world;
    WorldPointer = &GeometryWorld;

    PinWindowInitialize();

    // Just a template: the pins are cloned from it below, and it is destroyed once they exist.
    RpClump* highPin =
        CreateClump(const_cast<char*>("ART\\STANDIN\\"), const_cast<char*>("ART\\STANDIN\\PIN.DFF"), WorldPointer, 0);
    sPinShadowObject =
        CreateClump(const_cast<char*>("ART\\"), const_cast<char*>("ART\\STANDIN\\PINSHAD.DFF"), WorldPointer, 0);

    LoadSharedSceneGeometry();

    RpAtomic* pin = FirstAtomic(highPin);
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        RealPins[i] = AtomicClone(pin, GeometryWorld.world);
        // The pins are kept out of the world because the views draw them one at a time, choosing
        // which to show and how to light them.
        if (RealPins[i] && GeometryWorld.world && RpAtomicGetWorld(RealPins[i]))
            RpWorldRemoveAtomic(GeometryWorld.world, RealPins[i]);
        ReflectedPins[i] = nullptr;
    }
    DestroyClump(highPin);
}

static void StandinPostLoadProcess(int level)
{
    // The order fixes the slot numbers: pins first, then bowlers, then the ball. In demo mode no
    // bowler gets a slot here.
    InitializeShadows();
    PinShadowSlots();
    for (_MYBOWLER& bowler : Bowlers)
        bowler.shadowIndex = -1;
    if (GameMode != GM_DEMO)
        for (_MYBOWLER& bowler : Bowlers)
            if (bowler.inUse)
                BowlerShadowSlot(&bowler);
    BallShadowSlotStrengthAndLight(level);
}

static void StandinSetShadow(int level, _MYBOWLER* b1, _MYBOWLER* b2)
{
    // Builds the shadow table again from nothing for just these two bowlers, either of which may
    // be null. Every bowler's index is cleared first, because an old index could now name another
    // object's slot.
    RemoveAllShadows();
    InitializeShadows();
    PinShadowSlots();
    for (_MYBOWLER& bowler : Bowlers)
        bowler.shadowIndex = -1;
    BowlerShadowSlot(b1);
    BowlerShadowSlot(b2);
    BallShadowSlotStrengthAndLight(level);
}

static void StandinUnload(int)
{
    PinWindowDestroy();
    DestroyClump(sPinShadowObject);
    sPinShadowObject = nullptr;
    DestroyBundle(&sShadowWorld);
    // The world behind this borrowed pointer has just been destroyed.
    GeometryWorld.shadowWorld = nullptr;
}

static void StandinPractice(int level, _MYBOWLER*, int pin)
{
    const float ambient = Level(level).darkNight ? 0.2f : 0.4f, directional = Level(level).darkNight ? 0.4f : 0.75f;
    Lights(ambient, directional);
    RenderStart(WorldPointer, 1);
    PracticeCamera(RealPins[0]);
    RenderEnd(WorldPointer, 0);
    // The first update only surrounds the camera move. Depth is then cleared and a second update
    // begins, so that drawing starts from the new pose with an empty depth buffer.
    if (RwCamera* camera = MainCamera())
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARZ);
    RenderStart(WorldPointer, 0);
    RenderWorldBlack(level);
    Lights(ambient, directional);
    for (int i = 0; i < 10; i++) {
        if (!RealPins[i])
            continue;
        // A pin that is not set stays visible but is drawn with black lights, so the player can
        // still see its place on the deck.
        if (PinsToRender[i])
            Lights(ambient, directional);
        else
            Lights(0.0f, 0.0f);
        RpAtomicRender(RealPins[i]);
    }
    // The last pin may have left the lights black, which would darken the ring.
    Lights(ambient, directional);
    PracticeRenderSelectionTorus(pin);
}

// Neither starts nor ends a camera update, so the caller must have one open.
static void StandinPinCloseup(int level, _MYBOWLER*, int)
{
    if (Level(level).darkNight)
        Lights(0.2f, 0.4f);
    else
        Lights(0.4f, 0.75f);
    RenderPresentPins();
    Lights(0.0f, 0.0f);
    RenderWorld(GeometryWorld.world);
    Lights(0.4f, 0.75f);
}

static void StandinWorld(int level, _MYBOWLER* bowler, int inReplay)
{
    RwCamera* camera = MainCamera();
    if (camera) {
        // The camera moves first, so everything after it sees this frame's view. The shadow
        // textures are then made before the main update opens.
        CameraUpdateBallRollCamera(camera, inReplay);
        RwFrameUpdateObjects(RwCameraGetFrame(camera));
    }
    PinAndBallShadowTextures(level);
    RenderStart(WorldPointer, 1);
    RenderWorldBlack(level);
    RenderPresentPins();
    // The update is closed because each shadow draw opens its own. It is opened again for the ball
    // and the overlays, and stays open on return.
    RenderEnd(WorldPointer, 0);
    PinAndBallShadows(true);
    RenderStart(WorldPointer, 0);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    if (BowlingBall)
        RpClumpRender(BowlingBall);
    if (RenderCallback)
        RenderCallback(bowler);
    RenderMetricInformation();
}

static void StandinMultiplePinViews(int level, _MYBOWLER*, int)
{
    // A local copy, because RwCameraClear takes a pointer to a colour that is not const.
    RwRGBA background = *GCNBackgroundColor();
    if (GeometryWorld.splitCamera)
        RwCameraClear(GeometryWorld.splitCamera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    void (*place[3])(RwCamera*) = {ReplayMultiCamOne, ReplayMultiCamTwo, ReplayMultiCamThree};
    for (int k = 0; k < 3; k++) {
        RwCamera* camera = GeometryWorld.subCamera[k];
        if (!camera)
            continue;
        // Placing must come before the update begins, since that is when the camera takes its view
        // from the frame. A camera that is missing or cannot begin is skipped without stopping the
        // others.
        place[k](camera);
        RwCameraClear(camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (!RwCameraBeginUpdate(camera))
            continue;
        RenderWorldBlack(level);
        RenderPresentPins();
        if (BowlingBall)
            RpClumpRender(BowlingBall);
        RwCameraEndUpdate(camera);
    }
}

static void StandinAim(int level, _MYBOWLER*, int mask)
{
    RwCamera* camera = MainCamera();
    // While the letter effect or the bowler close-up is running, the camera keeps the pose it
    // already has.
    if (camera && LetterFXDone() && BowlerCloseupDone()) {
        RwFrame* frame = RwCameraGetFrame(camera);
        const RwV3d x = {1.0f, 0.0f, 0.0f};
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameRotate(frame, &x, CameraDeltaAngle, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &CameraDeltaVector, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
    }
    RenderStart(WorldPointer, 1);
    Lights(0.3f, 0.95f);
    // Moves the pin models to the rack but does not draw them; the update stays open, so the
    // caller can.
    ShowNewPhysicsPinSetup(mask);
    RenderWorldBlack(level);
}

static int StandinFlyby(int level, _MYBOWLER*, int mask)
{
    if (RwCamera* camera = MainCamera()) {
        RwV3d eye, target;
        FlybyPoint(CameraPathProgress, &eye, &target);
        CameraLookAt(camera, &eye, &target);
        RwFrame* frame = RwCameraGetFrame(camera);
        // Writes the eye position once more after the look-at, so the frame stands exactly on the
        // path.
        RwFrameGetMatrix(frame)->pos = eye;
        RwFrameUpdateObjects(frame);
    }
    // Progress stops while an error is displayed, though the view is still drawn. A deltaTime of
    // 20 adds 0.02, so the whole flight takes 1000 units of deltaTime.
    if (!GameErrorDisplay)
        CameraPathProgress += deltaTime * 0.001f;
    RenderStart(WorldPointer, 1);
    Lights(0.3f, 0.95f);
    ShowNewPhysicsPinSetup(mask);
    RenderWorldBlack(level);
    MenuDrawScreenPrompt();
    RenderMetricInformation();
    // The fade starts over the last tenth of the path and is requested again on each call until
    // the end.
    if (CameraPathProgress >= 0.9f)
        FadeSetState(FADE_OUT);
    if (CameraPathProgress >= 1.0f) {
        // Clamped so that further calls stay on the end point and keep returning 1.
        CameraPathProgress = 1.0f;
        return 1;
    }
    return 0;
}

static void StandinEnd(int level)
{
    if (RwCamera* camera = MainCamera()) {
        RwFrame* frame = RwCameraGetFrame(camera);
        const RwV3d x = {1.0f, 0.0f, 0.0f}, at = {0.0f, 30.0f, -110.0f};
        RwFrameRotate(frame, &x, 1.0f, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
    }
    RenderStart(WorldPointer, 1);
    RenderWorldBlack(level);
    // The pins are drawn with black lights here, unlike in the world view.
    Lights(0.0f, 0.0f);
    RenderPresentPins();
    RenderMetricInformation();
}

// The overlay pass of the approach and reaction views: the update begun with an identity view.
static void OverlayUpdate()
{
    RwCamera* camera = MainCamera();
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    RwMatrix saved;
    if (frame) {
        // The view is taken when the update begins, so the frame needs to be identity only across
        // RenderStart. Restoring it right afterwards keeps the scene camera's pose for later code,
        // while this pass still draws with the identity view.
        RwMatrixCopy(&saved, RwFrameGetMatrix(frame));
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameUpdateObjects(frame);
    }
    RenderStart(WorldPointer, 0);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    if (frame) {
        RwMatrixCopy(RwFrameGetMatrix(frame), &saved);
        RwFrameUpdateObjects(frame);
    }
}

static void StandinBowlerApproach(int level, _MYBOWLER* bowler)
{
    if (RwCamera* camera = MainCamera())
        CameraUpdateApproachCamera(camera);
    // Shadow textures come before the main update, with the lights black while they are made.
    Lights(0.0f, 0.0f);
    BowlerShadowTexture(bowler);
    if (BowlingBallShadowIndex != -1)
        UpdateShadow(BowlingBallShadowIndex);
    Lights(0.3f, 0.95f);
    RenderStart(WorldPointer, 1);
    RenderWorldBlack(level);
    if (bowler)
        BowlerDraw(bowler, 1);
    // The bowler must be drawn before this point, because the shadow pass swaps the geometry of
    // the bowler's model for a time.
    RenderEnd(WorldPointer, 0);
    BowlerShadow(bowler, level);
    if (BowlingBallShadowIndex != -1) {
        PoseBallShadow();
        DrawShadow(BowlingBallShadowIndex);
    }
    OverlayUpdate();
    // A human bowler gets the shot meter and any other bowler gets the score bar; without a bowler
    // neither is drawn.
    if (bowler && bowler->aiType == AI_HUMAN)
        RenderMeter();
    else if (bowler)
        ScoreDrawBar(bowler, 1.0f);
    RenderMetricInformation();
}

static void StandinBowlerReaction(int level, _MYBOWLER* bowler)
{
    if (RwCamera* camera = MainCamera())
        CameraUpdateReactionCamera(camera);
    Lights(0.0f, 0.0f);
    // Just the bowler's shadow is handled in this view; the ball's is neither refreshed nor drawn.
    BowlerShadowTexture(bowler);
    Lights(0.3f, 0.95f);
    RenderStart(WorldPointer, 1);
    RenderWorldBlack(level);
    if (bowler)
        BowlerDraw(bowler, 0);
    RenderEnd(WorldPointer, 0);
    BowlerShadow(bowler, level);
    RenderStart(WorldPointer, 0);
    MenuDrawScreenPrompt();
    RenderMetricInformation();
}

// --- each level's named operations ---------------------------------------------------------------

#define STANDIN_STAGE_COMMON(L, V, N)                                                                                  \
    void Load##L##Textures() { StandinLoadTextures(N); }                                                               \
    void Load##L##Geometry() { StandinLoadGeometry(N); }                                                               \
    void L##PostLoadProcess() { StandinPostLoadProcess(N); }                                                           \
    void L##SetShadow(_MYBOWLER* b1, _MYBOWLER* b2) { StandinSetShadow(N, b1, b2); }                                   \
    void UnLoad##V##Assets() { StandinUnload(N); }                                                                     \
    void Render##V##Practice(_MYBOWLER* b, int pin) { StandinPractice(N, b, pin); }                                    \
    void Render##V##PinCloseup(_MYBOWLER* b, int i) { StandinPinCloseup(N, b, i); }                                    \
    void Render##V##World(_MYBOWLER* b, int inReplay) { StandinWorld(N, b, inReplay); }                                \
    void Render##V##Aim(_MYBOWLER* b, int mask) { StandinAim(N, b, mask); }                                            \
    void Render##V##End() { StandinEnd(N); }                                                                           \
    void Render##V##BowlerApproach(_MYBOWLER* b) { StandinBowlerApproach(N, b); }                                      \
    void Render##V##BowlerReaction(_MYBOWLER* b) { StandinBowlerReaction(N, b); }
// Indoor levels use one name throughout and get no fly-by.
#define STANDIN_INDOOR(V, N)                                                                                           \
    STANDIN_STAGE_COMMON(V, V, N)                                                                                      \
    void Render##V##MultiplePinViews(_MYBOWLER* b, int i) { StandinMultiplePinViews(N, b, i); }
// L names the loading and shadow functions and V the views: the pirate ship has
// LoadPirateShipTextures but RenderPirateWorld. The multiple-pin view also has World in its name
// here.
#define STANDIN_OUTDOOR(L, V, N)                                                                                       \
    STANDIN_STAGE_COMMON(L, V, N)                                                                                      \
    void Render##V##WorldMultiplePinViews(_MYBOWLER* b, int i) { StandinMultiplePinViews(N, b, i); }                   \
    int Render##V##Flyby(_MYBOWLER* b, int mask) { return StandinFlyby(N, b, mask); }

// Each line defines one level's full set of functions, so a name used twice would fail to compile.
STANDIN_INDOOR(AlienBowl, LEVEL_ALIENBOWL)
STANDIN_OUTDOOR(PirateShip, Pirate, LEVEL_PIRATESHIP)
STANDIN_OUTDOOR(PirateNight, PirateNight, LEVEL_PIRATENIGHT)
STANDIN_OUTDOOR(Tropical, Tropical, LEVEL_TROPICAL)
STANDIN_OUTDOOR(TropicalNight, TropicalNight, LEVEL_TROPICALNIGHT)
STANDIN_OUTDOOR(Egypt, Egypt, LEVEL_EGYPT)
STANDIN_OUTDOOR(EgyptNight, EgyptNight, LEVEL_EGYPTNIGHT)
STANDIN_OUTDOOR(Castle, Castle, LEVEL_CASTLE)
STANDIN_OUTDOOR(CastleNight, CastleNight, LEVEL_CASTLENIGHT)
STANDIN_OUTDOOR(Lunar, Lunar, LEVEL_LUNAR)
STANDIN_OUTDOOR(LunarNight, LunarNight, LEVEL_LUNARNIGHT)
STANDIN_OUTDOOR(Western, Western, LEVEL_WESTERN)
STANDIN_OUTDOOR(WesternNight, WesternNight, LEVEL_WESTERNNIGHT)
STANDIN_OUTDOOR(Japan, Japan, LEVEL_JAPAN)
STANDIN_OUTDOOR(JapanNight, JapanNight, LEVEL_JAPANNIGHT)
