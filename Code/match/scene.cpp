// Scene loading: the current stage and the shared match assets.
#include "match/scene.h"

int CurrentLevel = 0;
_BSPWorld GeometryWorld;

RwTexture* BackgroundTile = nullptr;
RwTexture* BoxCornerTexture = nullptr;
RwTexture* BoxLineTexture = nullptr;

RwTexture* PauseCard = nullptr;
RwTexture* ScoreCard = nullptr;
RwTexture* BlankScoreCard = nullptr;
RwTexture* EnvMap2 = nullptr;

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
RwImage* PinAlphaMask = nullptr;

RpClump* PAMeter = nullptr;
RpClump* PAMeter2 = nullptr;
RpClump* SpinIcon = nullptr;
RwMatrix SpinIconMatrix;
RpClump* PracticeTorus = nullptr;
RpClump* PracticeReflectedTorus = nullptr;

RpAtomic* RealPins[NUM_REAL_PINS];
RpAtomic* ReflectedPins[NUM_REAL_PINS];

void LoadSharedSceneTextures() {}

void LoadSharedSceneGeometry() {}
