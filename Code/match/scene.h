// Scene loading: the current stage and the textures and models every stage shares.
#pragma once
#include "shell/rware.h"

struct RwTexture;
struct RwImage;
struct RpAtomic;
struct RpClump;
struct _MYBOWLER;

enum { NUM_LEVELS = 16, NUM_REAL_PINS = 14 };

enum LevelID : int {
    LEVEL_BOWLINGALLEY = 0,
    LEVEL_ALIENBOWL = 1,
    LEVEL_PIRATESHIP = 2,
    LEVEL_PIRATENIGHT = 3,
    LEVEL_TROPICAL = 4,
    LEVEL_TROPICALNIGHT = 5,
    LEVEL_EGYPT = 6,
    LEVEL_EGYPTNIGHT = 7,
    LEVEL_CASTLE = 8,
    LEVEL_CASTLENIGHT = 9,
    LEVEL_LUNAR = 10,
    LEVEL_LUNARNIGHT = 11,
    LEVEL_WESTERN = 12,
    LEVEL_WESTERNNIGHT = 13,
    LEVEL_JAPAN = 14,
    LEVEL_JAPANNIGHT = 15,
};

// The stage of the match (LevelID 0..15); -1 only loads the front end's sound bank.
extern int CurrentLevel;
extern _BSPWorld GeometryWorld;

// Per level: the stage's archive, the font loaded for it, the ball every bowler is given.
extern const char* const apSceneFUCFileNames[NUM_LEVELS];
extern const int SceneLevelFonts[NUM_LEVELS];
extern const int SceneLevelBalls[NUM_LEVELS];
// 1 when the level's number is a stage (0..15).
inline bool SceneLevelValid(int level) { return level >= 0 && level < NUM_LEVELS; }

// The stage's own textures, set by its textures loader.
extern RwTexture* PauseCard;
extern RwTexture* ScoreCard;
extern RwTexture* BlankScoreCard;
extern RwTexture* EnvMap2;

// Shared textures.
extern RwTexture* PCCircle;
extern RwTexture* DialogTexture;
extern RwTexture* PCPowerMeterCarrot;
extern RwTexture* EnvMap;
extern RwTexture* PCPowerMeter;
extern RwTexture* PCPowerMeterFill;
extern RwTexture* PCAccuracyMeter;
extern RwTexture* PCAccuracyMeterFill;
extern RwTexture* ScoreRing;
extern RwTexture* VCRCameraIcon;
extern RwTexture* VCRFilmIcon;
extern RwImage* PinAlphaMask;

// Shared models (none in a world).
extern RpClump* PAMeter;
extern RpClump* PAMeter2;
extern RpClump* SpinIcon;
extern RwMatrix SpinIconMatrix;
extern RpClump* PracticeTorus;
extern RpClump* PracticeReflectedTorus;

// The 3-D pins of each slot and their floor-mirror images (NULL on the themed stages).
extern RpAtomic* RealPins[NUM_REAL_PINS];
extern RpAtomic* ReflectedPins[NUM_REAL_PINS];

// The ball textures, font 3 at 16 and the common textures, into the current dictionary.
void LoadSharedSceneTextures();
// The ball models and the shared models.
void LoadSharedSceneGeometry();

// --- the stage interface ----------------------------------------------------------------------
// The fourteen operations every stage provides, one row per level. Each row names the stage's
// own functions; a test may put a recording row in place and restore it.
struct SceneStage {
    void (*loadTextures)();                              // stage archive open, scene dictionary current
    void (*loadGeometry)();                              // right after the textures
    void (*postLoadProcess)();                           // last step of LoadSceneAssets: shadows, light
    void (*setShadow)(_MYBOWLER* b1, _MYBOWLER* b2);     // b2 may be NULL
    void (*unload)();                                    // the stage's own assets
    void (*renderPractice)(_MYBOWLER* bowler, int pin);  // these views return with an update open
    void (*renderPinCloseup)(_MYBOWLER* bowler, int unused);
    void (*renderWorld)(_MYBOWLER* bowler, int inReplay);
    void (*renderMultiplePinViews)(_MYBOWLER* bowler, int unused);  // ends every update it uses
    void (*renderAim)(_MYBOWLER* bowler, int mask);
    int (*renderFlyby)(_MYBOWLER* bowler, int mask);  // 1 at the path's end; NULL indoors
    void (*renderEnd)();
    void (*renderBowlerApproach)(_MYBOWLER* bowler);
    void (*renderBowlerReaction)(_MYBOWLER* bowler);
};
extern SceneStage SceneStages[NUM_LEVELS];

// --- loading ------------------------------------------------------------------------------------
// Everything a match needs around the stage of CurrentLevel, and its release.
void LoadSceneAssets();
void UnloadSceneAssets();
// The bowler's ball becomes the stage ball of CurrentLevel (outside 0..15: unchanged).
void SceneSetBall(_MYBOWLER* bowler);
// Racks the pins of mask for the stage (variant 1 outdoors); a table replaces the standard rack.
void SceneSetupPins(short mask, int randomDecal, int fixedDecal, float* table);
// The stage's shadow re-creation for one bowler or two (b2 may be NULL).
void SceneSetShadow(_MYBOWLER* b1, _MYBOWLER* b2);
// Two frames of "Loading..." into the camera (shown by the caller).
void SceneRenderLoading(RwCamera* camera);

// --- views: the current stage's operation, then the steps every stage shares ------------------
void RenderSceneAim(_MYBOWLER* bowler, int mask, float t);
void RenderSceneBowlerApproach(_MYBOWLER* bowler);
void RenderSceneWorld(_MYBOWLER* bowler, int inReplay);
void RenderSceneWorldMultiplePinViews(_MYBOWLER* bowler, int unused);
void RenderSceneBowlerReaction(_MYBOWLER* bowler);
void RenderScenePractice(_MYBOWLER* bowler, int pin);
void RenderScenePinCloseup(_MYBOWLER* bowler, int unused);
// 1 when the stage's fly-by is complete (at once on the indoor alleys and outside 0..15).
int RenderSceneFlyby(_MYBOWLER* bowler, int mask);
void RenderSceneEnd();

// The alien alley's special scene (nothing starts it, so it never shows).
void SceneStartSpecial();
void SceneCancelSpecial();
void RenderSceneSpecial(_MYBOWLER* bowler);
int SceneShowingSpecial();

// --- the fly-by (flyby.cpp) ---------------------------------------------------------------------
// Position along the stages' fly-by paths, 0..1; one value shared by every stage.
extern float CameraPathProgress;
// The fly-by before a match: racks the pins, resets the bowler and aim, fades in, and on the
// outdoor stages shows the fly-by until its fade-out completes (or the program quits).
void FlybyLoop(_MYBOWLER* bowler);
