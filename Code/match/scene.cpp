// Scene loading: the current stage and the shared match assets.
#include "match/scene.h"

#include "frontend/mainmenu.h"  // the menu-box textures, read again for the in-match menus

#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "bowler/bowler.h"
#include "bowler/hanim.h"
#include "match/letterfx.h"
#include "match/shadow.h"
#include "menu/pausemenu.h"
#include "physics/p_main.h"
#include "rules/scorebar.h"
#include "shell/debug.h"
#include "shot/ai.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/pinwindow.h"
#include "shot/meter.h"
#include "stages/bwlalley.h"
#include "standin/stages/stage.h"
#include "standin/standin.h"
#include "text/font.h"
#include "text/textstring.h"

#include "rpworld.h"
#include "rwcore.h"

// Index into the level tables below, 0 to 15. It must keep its value from LoadSceneAssets to
// UnloadSceneAssets, because unloading looks up the stage's own unload function with it.
int CurrentLevel = 0;
_BSPWorld GeometryWorld;

// This table and the two after it are indexed by level and have to stay in the order of
// SceneStages. From level 2 on, each day stage is followed by its night version.
const char* const apSceneFUCFileNames[NUM_LEVELS] = {
    "GCNFUCS/BWLALLEY.FUC", "GCNFUCS/ALIENBWL.FUC", "GCNFUCS/PIRASHIP.FUC", "GCNFUCS/PIRANITE.FUC",
    "GCNFUCS/TROPICAL.FUC", "GCNFUCS/TROPNITE.FUC", "GCNFUCS/EGYPT.FUC",    "GCNFUCS/EGYPNITE.FUC",
    "GCNFUCS/CASTLE.FUC",   "GCNFUCS/CASTNITE.FUC", "GCNFUCS/LUNAR.FUC",    "GCNFUCS/LUNANITE.FUC",
    "GCNFUCS/WESTERN.FUC",  "GCNFUCS/WESTNITE.FUC", "GCNFUCS/JAPAN.FUC",    "GCNFUCS/JAPANITE.FUC",
};
const int SceneLevelFonts[NUM_LEVELS] = {
    FONT_FRESCPT, FONT_FRESCPT, FONT_LUCIDA,  FONT_LUCIDA,  FONT_SIGGY,   FONT_SIGGY,   FONT_PAPYRUS,  FONT_PAPYRUS,
    FONT_CLOI,    FONT_CLOI,    FONT_DIGITAL, FONT_DIGITAL, FONT_WESTFNT, FONT_WESTFNT, FONT_JAPANFNT, FONT_JAPANFNT,
};
// From level 2 on, a day stage and its night version share one ball; levels 0 and 1 have one each.
const int SceneLevelBalls[NUM_LEVELS] = {5, 6, 7, 7, 8, 8, 11, 11, 9, 9, 10, 10, 13, 13, 12, 12};

// LoadSharedSceneTextures does not set these four, but UnloadSceneAssets clears them with the
// others.
RwTexture* PauseCard = nullptr;
RwTexture* ScoreCard = nullptr;
RwTexture* BlankScoreCard = nullptr;
RwTexture* EnvMap2 = nullptr;

// Plain pointers to textures owned by the scene's dictionary. They are valid between loading and
// unloading, and null for a texture that could not be read.
RwTexture* PCCircle = nullptr;
RwTexture* DialogTexture = nullptr;
RwTexture* PCPowerMeterCarrot = nullptr;
RwTexture* EnvMap = nullptr;
RwTexture* PCPowerMeter = nullptr;
RwTexture* PCPowerMeterFill = nullptr;
RwTexture* PCAccuracyMeter = nullptr;
RwTexture* PCAccuracyMeterFill = nullptr;
RwTexture* ScoreRing = nullptr;
RwTexture* VCRCameraIcon = nullptr;
RwTexture* VCRFilmIcon = nullptr;
// An image, not a texture, so no dictionary owns it and unloading has to destroy it by itself.
RwImage* PinAlphaMask = nullptr;

RpClump* PAMeter = nullptr;
RpClump* PAMeter2 = nullptr;
RpClump* SpinIcon = nullptr;
// The spin icon's resting placement, saved at loading. It is identity if the model is missing.
RwMatrix SpinIconMatrix;
RpClump* PracticeTorus = nullptr;
RpClump* PracticeReflectedTorus = nullptr;

// Both arrays own their atomics and the atomics' frames; UnloadSceneAssets destroys them and
// clears the entries.
RpAtomic* RealPins[NUM_REAL_PINS];
RpAtomic* ReflectedPins[NUM_REAL_PINS];

// The ball models' textures, found by name by their materials.
static const char* const kBallTextures[] = {
    "BLUBALL", "BLUHOLE", "CANNBALL", "CYNBALL", "CYNHOLE", "DRAGON",  "EARTHBAL", "EARTHBAL",
    "EGYPTBL", "GRNHOLE", "GRNBALL",  "LGREEN",  "LGREENH", "PNKBALL", "PNKHOLE",  "REDBALL",
    "REDHOLE", "YLWBALL", "YLWHOLE",  "WBWOOD",  "WBHOLE",  "BRAND",   "COCONUT",
};
// COCOSKIN needs a mask name, so it is read by itself between the two lists of plain names.
static const char* const kBallTexturesAfterSkin[] = {"DISPLACE", "PUMPIN", "PUMPKIN", "STEM",
                                                     "GFBALL",   "GFISHF", "GFISHB"};

// Callers may ignore the result: the texture joins the current dictionary, where materials find it
// by name.
static RwTexture* Read(const char* name, const char* mask = nullptr) { return RwTextureRead(name, mask); }

void LoadSharedSceneTextures()
{
    // Relies on the scene's dictionary being current and on the stage's archive having been
    // opened. The image path applies to all reads that follow, so it must be set before each
    // group.
    RwImageSetPath("ART\\BALLS\\");
    RwTexture* previous = nullptr;
    for (const char* name : kBallTextures) {
        // A name read again (EARTHBAL) only raises the count of the texture already read: the
        // dictionary keeps one reference, so give the extra one back.
        RwTexture* texture = Read(name);
        // Compares with the texture just before, so a repeated name has to stand directly after
        // its first entry in the list. A repeat further apart would keep its extra reference.
        if (texture && texture == previous)
            RwTextureDestroy(texture);
        previous = texture;
    }
    Read("COCOSKIN", "COCONUTA");
    for (const char* name : kBallTexturesAfterSkin)
        Read(name);

    Font_SetSize(FONT_AMGRAF, 16);

    RwImageSetPath("ART\\COMMON\\");
    PCCircle = Read("PCCIRCLE");
    PinAlphaMask = RwImageRead("ALPHA2.BMP");
    DialogTexture = Read("BOX");
    PCPowerMeterCarrot = Read("CARROT");
    EnvMap = Read("GLOSS");
    Read("PBAR");
    // Every interface language shows the English meter bars.
    PCPowerMeter = Read("PWRBAR");
    PCPowerMeterFill = Read("PWRBARFL");
    PCAccuracyMeter = Read("ACCBAR");
    PCAccuracyMeterFill = Read("ACCBARFL");
    Read("REDPIN");
    Read("SPINMTR");
    ScoreRing = Read("THERING");
    VCRCameraIcon = Read("VCRCam");
    VCRFilmIcon = Read("VCRFilm");
}

static RpClump* SharedModel(const char* file)
{
    return CreateClump(const_cast<char*>("ART\\"), const_cast<char*>(file), WorldPointer, 0);
}

void LoadSharedSceneGeometry()
{
    LoadBallGeometry();

    AimArrow = SharedModel("ART\\COMMON\\ARROW.RWS");
    // A clone saves reading the file again and can be placed independently of the first arrow.
    ReflectedAimArrow = ClumpClone(AimArrow);

    PAMeter = SharedModel("ART\\COMMON\\PAMETER.RWS");
    PAMeter2 = ClumpClone(PAMeter);
    // The second meter is the first turned half around z. The rotation replaces the old matrix, so
    // the move has to come after it. It ends up at y -13, two units below the first.
    ClumpRotate(PAMeter2, 0.0f, 0.0f, 1.0f, 180.0f, rwCOMBINEREPLACE);
    ClumpTranslate(PAMeter2, 0.0f, -13.0f, 55.0f, rwCOMBINEPOSTCONCAT);
    if (RwFrame* frame = PAMeter ? RpClumpGetFrame(PAMeter) : nullptr) {
        // Writes the position alone and keeps the model's rotation. A direct write to the matrix
        // does not tell the frame, hence the update call.
        RwFrameGetMatrix(frame)->pos = RwV3d{0.0f, -11.0f, 55.0f};
        RwFrameUpdateObjects(frame);
    }

    SpinIcon = SharedModel("ART\\COMMON\\SPINICON.RWS");
    RwMatrixSetIdentity(&SpinIconMatrix);
    if (RwFrame* frame = SpinIcon ? RpClumpGetFrame(SpinIcon) : nullptr) {
        // Replacing also discards any rotation the model came with, so the matrix saved next is a
        // pure move to (-17.5, -10.625, 65).
        ClumpTranslate(SpinIcon, -17.5f, -10.625f, 65.0f, rwCOMBINEREPLACE);
        RwMatrixCopy(&SpinIconMatrix, RwFrameGetMatrix(frame));
    }

    PracticeTorus = SharedModel("ART\\COMMON\\TORUS.RWS");
    PracticeReflectedTorus = ClumpClone(PracticeTorus);
}

// --- the stage interface ----------------------------------------------------------------------

#define SCENE_STAGE_ROW(L, V, SPLIT, FLYBY)                                                                            \
    {                                                                                                                  \
        Load##L##Textures, Load##L##Geometry, L##PostLoadProcess, L##SetShadow, UnLoad##V##Assets,                     \
            Render##V##Practice, Render##V##PinCloseup, Render##V##World, SPLIT, Render##V##Aim, FLYBY,                \
            Render##V##End, Render##V##BowlerApproach, Render##V##BowlerReaction                                       \
    }
// Indoor stages use one name for loading and drawing and have no flyby, so that entry is null and
// RenderSceneFlyby reports the flyby as done.
#define SCENE_INDOOR_STAGE(V) SCENE_STAGE_ROW(V, V, Render##V##MultiplePinViews, nullptr)
// Two names, because a stage's loading and drawing functions can differ: PirateShip loads, but
// Pirate draws. The split view's function also has World in its name here.
#define SCENE_OUTDOOR_STAGE(L, V) SCENE_STAGE_ROW(L, V, Render##V##WorldMultiplePinViews, Render##V##Flyby)

// The position in the table is the level number. The macro fills the entries by position, so its
// order must match the fields of SceneStage.
SceneStage SceneStages[NUM_LEVELS] = {
    SCENE_INDOOR_STAGE(BowlingAlley),        SCENE_INDOOR_STAGE(AlienBowl),
    SCENE_OUTDOOR_STAGE(PirateShip, Pirate), SCENE_OUTDOOR_STAGE(PirateNight, PirateNight),
    SCENE_OUTDOOR_STAGE(Tropical, Tropical), SCENE_OUTDOOR_STAGE(TropicalNight, TropicalNight),
    SCENE_OUTDOOR_STAGE(Egypt, Egypt),       SCENE_OUTDOOR_STAGE(EgyptNight, EgyptNight),
    SCENE_OUTDOOR_STAGE(Castle, Castle),     SCENE_OUTDOOR_STAGE(CastleNight, CastleNight),
    SCENE_OUTDOOR_STAGE(Lunar, Lunar),       SCENE_OUTDOOR_STAGE(LunarNight, LunarNight),
    SCENE_OUTDOOR_STAGE(Western, Western),   SCENE_OUTDOOR_STAGE(WesternNight, WesternNight),
    SCENE_OUTDOOR_STAGE(Japan, Japan),       SCENE_OUTDOOR_STAGE(JapanNight, JapanNight),
};

// The row of the current level, NULL outside 0..15.
static SceneStage* CurrentStage() { return SceneLevelValid(CurrentLevel) ? &SceneStages[CurrentLevel] : nullptr; }

// Decides the pin variant, the shadow passes of the aim view and whether a flyby is drawn.
static bool OutdoorLevel(int level) { return level >= LEVEL_PIRATESHIP && level < NUM_LEVELS; }

// --- loading ------------------------------------------------------------------------------------

static void UnhandledLoad() { DPRINTF("EEEEK!  UNHANDLED LANE %d PASSED TO LoadSceneAssets()", CurrentLevel); }

void SceneSetBall(_MYBOWLER* bowler)
{
    // With no bowler or an invalid level the ball stays as it was; otherwise the bowler's earlier
    // choice is overwritten by the stage's ball.
    if (bowler && SceneLevelValid(CurrentLevel))
        bowler->ball = SceneLevelBalls[CurrentLevel];
}

void LoadSceneAssets()
{
    // Must come first: textures go into the current dictionary, and unloading gets rid of them by
    // destroying the dictionaries.
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());

    // The archives are opened one after another, each closed before the next is opened. If this
    // one does not open, the menu boxes simply get no new textures.
    if (FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0)) {
        RwImageSetPath("ART\\INTRO\\");
        BackgroundTile = RwTextureRead("BGTILE", nullptr);
        BoxCornerTexture = RwTextureRead("BCORNER", nullptr);
        BoxLineTexture = RwTextureRead("BLINE", nullptr);
        FUCClose();
    }

    SceneStage* stage = CurrentStage();
    // The result is kept because the archive stays open across several steps and may be closed
    // only if it was opened. For an invalid level the file table is not touched.
    const bool stageOpen = stage && FUCOpen(const_cast<char*>(apSceneFUCFileNames[CurrentLevel]), 0, 0);
    if (stage)
        LoadSharedSceneTextures();
    for (_MYBOWLER& bowler : Bowlers)
        SceneSetBall(&bowler);

    if (stage) {
        Font_Load(SceneLevelFonts[CurrentLevel]);
        if (stage->loadTextures)
            stage->loadTextures();
        if (stage->loadGeometry)
            stage->loadGeometry();
    } else {
        UnhandledLoad();
    }

    // Read before the stage's archive is closed, and also when there is no valid stage.
    LoadLetterFXTextures();
    LoadLetterFXGeometry();
    if (stageOpen)
        FUCClose();

    if (FUCOpen(const_cast<char*>("GCNFUCS/AI.FUC"), 0, 0)) {
        LoadAIFiles();
        FUCClose();
    }

    // Comes after the texture reads above so that it reaches all of them; a texture read later
    // would keep its own filter mode.
    if (RwTexDictionary* dict = RwTexDictionaryGetCurrent())
        RwTexDictionaryForAllTextures(dict, SetTextureFilterMode, nullptr);

    CreateAimSpline();

    // The stage's last step runs when models, textures, AI data and the aim spline are in place,
    // so it may use them.
    if (stage) {
        if (stage->postLoadProcess)
            stage->postLoadProcess();
    } else {
        UnhandledLoad();
    }
}

// Each atomic's frame, then the atomic.
static void DestroyPinAtomic(RpAtomic*& atomic)
{
    if (!atomic)
        return;
    // Destroying an atomic leaves its frame behind, so the frame is destroyed here. It is detached
    // first, so the atomic does not point to a freed frame.
    if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
        RpAtomicSetFrame(atomic, nullptr);
        RwFrameDestroy(frame);
    }
    RpAtomicDestroy(atomic);
    // The parameter is a reference to the array entry, so the entry itself is cleared and a second
    // unload passes over it.
    atomic = nullptr;
}

static void DestroySharedClump(RpClump*& clump)
{
    DestroyClump(clump);
    // Clears the global behind the reference, so later null tests work.
    clump = nullptr;
}

void UnloadSceneAssets()
{
    // Shadows go first because they point to the atomics of models destroyed below.
    RemoveAllShadows();

    for (RpAtomic*& pin : RealPins)
        DestroyPinAtomic(pin);
    for (RpAtomic*& pin : ReflectedPins)
        DestroyPinAtomic(pin);

    UnloadBallGeometry();
    for (RpClump** clump :
         {&SpinIcon, &PAMeter, &PAMeter2, &AimArrow, &ReflectedAimArrow, &PracticeTorus, &PracticeReflectedTorus})
        DestroySharedClump(*clump);

    UnLoadLetterFXAssets();
    DestroyAimSpline();

    // Depends on CurrentLevel still being the level that was loaded; another value would run the
    // wrong stage's unload.
    if (SceneStage* stage = CurrentStage()) {
        if (stage->unload)
            stage->unload();
    } else {
        DPRINTF("UNHANDLED LEVEL %d in UnloadSceneAssets().\n", CurrentLevel);
    }

    if (PinAlphaMask) {
        RwImageDestroy(PinAlphaMask);
        PinAlphaMask = nullptr;
    }

    // Lights and camera are taken out of the world before they are destroyed, and the world goes
    // last. Otherwise it would still list objects that are gone.
    if (_BSPWorld* bundle = WorldPointer) {
        RpWorld* world = bundle->world;
        if (bundle->ambient) {
            if (world)
                RpWorldRemoveLight(world, bundle->ambient);
            RpLightDestroy(bundle->ambient);
            bundle->ambient = nullptr;
        }
        if (bundle->directional) {
            // The directional light has a frame for its direction, which is not destroyed with the
            // light. It is detached and destroyed first.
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
        // Only the pointer is cleared; no world is destroyed through it here.
        bundle->shadowWorld = nullptr;
    }

    // Comes after the models, whose materials refer to these textures. It destroys all
    // dictionaries, not just the current one, so every global below would be left pointing to
    // freed memory if it were not cleared.
    RwTexDictionaryForAllTexDictionaries(TexDictDestroyCB, nullptr);
    // The scene's textures went with their dictionary.
    for (RwTexture** texture :
         {&BackgroundTile, &BoxCornerTexture, &BoxLineTexture, &PauseCard, &ScoreCard, &BlankScoreCard, &EnvMap2,
          &PCCircle, &DialogTexture, &PCPowerMeterCarrot, &EnvMap, &PCPowerMeter, &PCPowerMeterFill, &PCAccuracyMeter,
          &PCAccuracyMeterFill, &ScoreRing, &VCRCameraIcon, &VCRFilmIcon})
        *texture = nullptr;
}

void SceneSetupPins(short mask, int randomDecal, int fixedDecal, float* table)
{
    const int variant = OutdoorLevel(CurrentLevel) ? 1 : 0;
    // A table of positions takes precedence over the standard rack, and fixedDecal has no effect
    // then.
    if (table)
        SetupPinsFromTable(mask, randomDecal, variant, table);
    else
        SetupPins(mask, randomDecal, fixedDecal, variant);
}

void SceneSetShadow(_MYBOWLER* b1, _MYBOWLER* b2)
{
    // Does nothing for an invalid level or a stage without the function; the plain forwarding
    // functions further down behave the same way.
    if (SceneStage* stage = CurrentStage())
        if (stage->setShadow)
            stage->setShadow(b1, b2);
}

void SceneRenderLoading(RwCamera* camera)
{
    if (!camera)
        return;
    // The caller's buffering setting is saved, switched off for the text drawn here and put back
    // at the end.
    const int buffering = Font_GetBuffering();
    Font_SetBuffering(0);
    const char16_t* text = TextGetString(251);
    // Draws the same picture twice. A pass whose update cannot begin is skipped with continue, not
    // return, so the buffering setting is still restored.
    for (int pass = 0; pass < 2; pass++) {
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (!RwCameraBeginUpdate(camera))
            continue;
        if (text) {
            Font_SetSize(FONT_LOAD, FONT_LOADSIZE);
            Font_SetRGBA(FONT_LOAD, 255, 255, 255, 255);
            // Centres the text from its measured size: a width of 0.3 gives x = 0.5 - 0.15 = 0.35.
            // The font's size has to be set before measuring.
            const float x = 0.5f - Font_GetWidthFloat(text, FONT_LOAD) / 2.0f;
            const float y = 0.5f - Font_GetHeightFloat(FONT_LOAD) / 2.0f + Font_GetOffsetFloat(FONT_LOAD);
            Font_DrawStrFloat(text, FONT_LOAD, camera, x, y);
        }
        RwCameraEndUpdate(camera);
    }
    Font_SetBuffering(buffering);
}

// --- views ----------------------------------------------------------------------------------------

static void SceneLights(float ambient, float directional)
{
    // Equal red, green and blue, so the level changes the brightness but not the tint.
    SetLightColor(GeometryWorld.ambient, ambient, ambient, ambient);
    SetLightColor(GeometryWorld.directional, directional, directional, directional);
}

// The bowler's and the ball's shadow textures, rendered with both lights black.
static void RefreshBowlerShadowTextures(_MYBOWLER* bowler)
{
    // Black light leaves only the outline of the models in the textures. An index of -1 means no
    // shadow. The lights end at 0.3 and 0.95, whatever they were before, so this must run before a
    // view sets its own.
    SceneLights(0.0f, 0.0f);
    if (bowler && bowler->shadowIndex != -1)
        UpdateShadow(bowler->shadowIndex);
    if (BowlingBallShadowIndex != -1)
        UpdateShadow(BowlingBallShadowIndex);
    SceneLights(0.3f, 0.95f);
}

// The pins PinsToRender marks (not while the ball page shows, never on the alien alley, whose
// stage draws its own); the tropical night raises the pins' ambient around them.
static void RenderScenePins()
{
    if (CurrentLevel == LEVEL_TROPICALNIGHT)
        TropicalNightSetPinAmbient();
    if (!IsBallSelectShowing() && CurrentLevel != LEVEL_ALIENBOWL)
        for (int i = 0; i < NUM_REAL_PINS; i++)
            if (PinsToRender[i] && RealPins[i])
                RpAtomicRender(RealPins[i]);
    if (CurrentLevel == LEVEL_TROPICALNIGHT)
        TropicalNightResetPinAmbient();
}

static RpAtomic* FirstAtomic(RpClump* clump)
{
    // Stays null for a missing clump or one without atomics; callers test for that.
    RpAtomic* atomic = nullptr;
    if (clump)
        RpClumpForAllAtomics(clump, GetAtomic, &atomic);
    return atomic;
}

static void RenderShadowPass(int index)
{
    // Has its own start and end, so it must not be called while another update is open. The lights
    // are set again because the views leave the ambient at 0.4.
    SceneLights(0.3f, 0.95f);
    RenderStart(WorldPointer, 0);
    RenderShadow(index);
    RenderEnd(WorldPointer, 0);
}

// The bowler's model takes the caster's geometry while its shadow is projected.
static void BowlerShadowPass(_MYBOWLER* bowler)
{
    // The index is used on ShadowObjects, so the whole range is tested and not just -1.
    if (!bowler || bowler->shadowIndex < 0 || bowler->shadowIndex >= SHADOW_MAX_OBJECTS)
        return;
    RpAtomic* model = FirstAtomic(bowler->clump);
    RpAtomic* caster = FirstAtomic(bowler->shadowClump);
    RpAtomic* clone = FirstAtomic(bowler->cloneClump);
    if (!model)
        return;
    if (caster)
        RpAtomicSetGeometry(model, RpAtomicGetGeometry(caster), 0);
    // The model itself is the caster, so the shadow follows the bowler's current pose while using
    // the simpler pass's geometry.
    ShadowObjects[bowler->shadowIndex].caster = model;
    RenderShadowPass(bowler->shadowIndex);
    // Puts the clone's geometry on the model again; otherwise the next normal draw would show the
    // caster's shape.
    if (clone)
        RpAtomicSetGeometry(model, RpAtomicGetGeometry(clone), 0);
}

static void BallShadowPass()
{
    if (BowlingBallShadowIndex < 0 || BowlingBallShadowIndex >= SHADOW_MAX_OBJECTS)
        return;
    RwFrame* ball = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    RwFrame* shadow = BowlingBallShadow ? RpClumpGetFrame(BowlingBallShadow) : nullptr;
    if (ball && shadow) {
        // Copies the whole matrix, rotation included, so the shadow's ball has the same place and
        // turn as the visible one.
        RwMatrixCopy(RwFrameGetMatrix(shadow), RwFrameGetMatrix(ball));
        RwFrameUpdateObjects(shadow);
    }
    // Without an atomic the caster set earlier stays in use and the pass still runs.
    if (RpAtomic* caster = FirstAtomic(BowlingBallShadow))
        ShadowObjects[BowlingBallShadowIndex].caster = caster;
    RenderShadowPass(BowlingBallShadowIndex);
}

void RenderSceneAim(_MYBOWLER* bowler, int mask, float t)
{
    SceneStage* stage = CurrentStage();
    if (!stage || !bowler)
        return;
    const bool outdoor = OutdoorLevel(CurrentLevel);
    // Rendering into the shadow textures has to happen before the stage opens its update for the
    // main view.
    if (outdoor)
        RefreshBowlerShadowTextures(bowler);

    if (!PauseMenuIsPaused())
        UpdateBowlerAnimation(bowler, BowlerAimAnimationSpeed * deltaTime);
    else
        HandleAnimatedBall(bowler, GetHAnimProgress(bowler->clump));

    // The stage's function has to leave its update open: the pins, bowler and bars below are drawn
    // into it, and RenderEnd closes it further down.
    if (stage->renderAim)
        stage->renderAim(bowler, mask);

    RenderScenePins();

    // The bowler is drawn with back faces culled; the aim line, arrow and bars after it need
    // culling off again.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLBACK));
    BowlerDraw(bowler, 1);
    SetLightColor(GeometryWorld.ambient, 0.4f, 0.4f, 0.4f);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));

    const bool human = bowler->aiType == AI_HUMAN;
    // The alien alley's special scene hides the aiming aids and the score bar, but not the pin
    // window. The line and the arrow are for human players.
    if (!SceneShowingSpecial()) {
        if (human) {
            DrawBallAimLine(bowler);
            if (AimArrow)
                RpClumpRender(AimArrow);
        }
        AimCheckPickedClumps(bowler);
        ScoreDrawBar(bowler, t);
    }
    PinWindowShow(t);

    // The shadow passes open updates of their own, so the main one has to be closed first.
    RenderEnd(WorldPointer, 0);
    if (outdoor) {
        BowlerShadowPass(bowler);
        BallShadowPass();
    }
    RenderLetterFX(bowler);

    // The spin meter over everything, slid in from the right with t.
    RwCamera* camera = WorldPointer ? WorldPointer->camera : nullptr;
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    RwMatrix saved;
    // A t of 0 gives a shift of 35, 0.25 gives 26.25 and 1 gives 0.
    const float slide = 35.0f * (1.0f - t);
    if (frame) {
        // The meter is drawn near the origin, so the camera is moved there for it. The matrix is
        // saved only if there is a frame, and the same test guards the restore.
        RwMatrixCopy(&saved, RwFrameGetMatrix(frame));
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        const RwV3d offset = {slide, -6.0f, 0.0f};
        RwFrameTranslate(frame, &offset, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(frame);
    }
    // Clears depth but not the picture, so the meter is drawn over the scene and cannot be hidden
    // by it.
    if (camera)
        RwCameraClear(camera, const_cast<RwRGBA*>(GCNBackgroundColor()), rwCAMERACLEARZ);
    RenderStart(WorldPointer, 0);
    if (human && !SceneShowingSpecial())
        RenderSpinMeter(bowler, slide);
    if (frame) {
        // Puts the camera back, or later views would start from the meter's position. The update
        // opened above stays open for the caller to end.
        RwMatrixCopy(RwFrameGetMatrix(frame), &saved);
        RwFrameUpdateObjects(frame);
    }
}

// Ends the update without showing, draws the letter message and opens the update again.
static void LettersOverView(_MYBOWLER* bowler)
{
    // Expects an open update and leaves one open, so callers can go on drawing and have to end it
    // themselves.
    RenderEnd(WorldPointer, 0);
    RenderLetterFX(bowler);
    RenderStart(WorldPointer, 0);
}

void RenderSceneBowlerApproach(_MYBOWLER* bowler)
{
    SceneStage* stage = CurrentStage();
    if (!stage || !stage->renderBowlerApproach)
        return;
    // The stage leaves its update open here too; LettersOverView closes it and opens a new one.
    stage->renderBowlerApproach(bowler);
    LettersOverView(bowler);
}

void RenderSceneWorld(_MYBOWLER* bowler, int inReplay)
{
    SceneStage* stage = CurrentStage();
    if (!stage || !stage->renderWorld)
        return;
    stage->renderWorld(bowler, inReplay);
    LettersOverView(bowler);
}

void RenderSceneWorldMultiplePinViews(_MYBOWLER* bowler, int unused)
{
    // Unlike the world view, the split view draws no letter message here.
    if (SceneStage* stage = CurrentStage())
        if (stage->renderMultiplePinViews)
            stage->renderMultiplePinViews(bowler, unused);
}

void RenderSceneBowlerReaction(_MYBOWLER* bowler)
{
    if (SceneStage* stage = CurrentStage())
        if (stage->renderBowlerReaction)
            stage->renderBowlerReaction(bowler);
}

void RenderScenePractice(_MYBOWLER* bowler, int pin)
{
    if (SceneStage* stage = CurrentStage())
        if (stage->renderPractice)
            stage->renderPractice(bowler, pin);
}

void RenderScenePinCloseup(_MYBOWLER* bowler, int unused)
{
    if (SceneStage* stage = CurrentStage())
        if (stage->renderPinCloseup)
            stage->renderPinCloseup(bowler, unused);
}

int RenderSceneFlyby(_MYBOWLER* bowler, int mask)
{
    SceneStage* stage = CurrentStage();
    // Returning 1 means the flyby is over, so a caller waiting for it is not held up by an invalid
    // level or an indoor stage.
    if (!stage)
        return 1;
    RefreshBowlerShadowTextures(bowler);
    // A slow step of 0.025 per unit of deltaTime, in place of the aim view's own speed, and none
    // while paused.
    if (bowler && !PauseMenuIsPaused())
        UpdateBowlerAnimation(bowler, 0.025f * deltaTime);
    if (!OutdoorLevel(CurrentLevel) || !stage->renderFlyby)
        return 1;
    // The result is held back until the pins, bowler, ball and shadows are drawn, so the last
    // flyby frame is complete.
    const int done = stage->renderFlyby(bowler, mask);

    RenderScenePins();
    SetLightColor(GeometryWorld.ambient, 0.4f, 0.4f, 0.4f);
    if (bowler && bowler->clump)
        RpClumpRender(bowler->clump);
    if (BowlingBall)
        RpClumpRender(BowlingBall);
    // The main update is closed for the shadow passes and a new one opened after them, which the
    // caller has to end.
    RenderEnd(WorldPointer, 0);

    BowlerShadowPass(bowler);
    BallShadowPass();
    RenderStart(WorldPointer, 0);
    return done;
}

void RenderSceneEnd()
{
    if (SceneStage* stage = CurrentStage())
        if (stage->renderEnd)
            stage->renderEnd();
}

// --- the alien alley's special scene ----------------------------------------------------------

void SceneStartSpecial() {}

void SceneCancelSpecial()
{
    // The special scene belongs to the alien alley, so other levels ignore the call.
    if (CurrentLevel == LEVEL_ALIENBOWL)
        AlienCancelSpecial();
}

void RenderSceneSpecial(_MYBOWLER* bowler)
{
    if (CurrentLevel == LEVEL_ALIENBOWL)
        RenderAlienBowlSpecial(bowler);
}

// Other levels give 0, so RenderSceneAim draws its aiming aids there as usual.
int SceneShowingSpecial() { return CurrentLevel == LEVEL_ALIENBOWL ? AlienShowingSpecial() : 0; }
