// Scene loading: the current stage and the textures and models every stage shares.
#pragma once
#include "shell/rware.h"

struct RwTexture;
struct RwImage;
struct RpAtomic;
struct RpClump;

enum { NUM_LEVELS = 16, NUM_REAL_PINS = 14 };

// The stage of the match (LevelID 0..15); -1 only loads the front end's sound bank.
extern int CurrentLevel;
extern _BSPWorld GeometryWorld;

// Menu-box textures for the in-match menus (read from the main-menu archive).
extern RwTexture* BackgroundTile;
extern RwTexture* BoxCornerTexture;
extern RwTexture* BoxLineTexture;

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
