// 3-D letter messages: words of solid letters that fly in front of the scene (an entry effect),
// hold still (a wait) and fly away (an exit effect). The credits and name-entry screens reuse the
// letter models, the tables and the letter record.
#pragma once
#include "rpworld.h"

struct _MYBOWLER;

enum { LETTERFX_MAX_CLUMPS = 80, LETTERFX_MAX_LETTERS = 24 };

// One letter. The effects use the model, the angles, the place, the offsets and the width; the
// credits screen moves its letters with the fields marked so.
struct _LETTERSTATUS {
    RpClump* model;                   // NULL: a blank without model
    float xAngle;                     // degrees about the x axis
    float yAngle;                     // degrees about the y axis
    float spin;                       // 0 here; the credits' own
    float x, y, z;                    // the letter's place within the word
    float offsetX, offsetY, offsetZ;  // the word's displacement
    float axisX, axisY, axisZ;        // the credits' own motion
    float width;                      // the letter's advance
    float angle, knocked;             // the credits' own
};

extern RpClump* LetterClumps[LETTERFX_MAX_CLUMPS];
extern int NumLetters;
// The tables in use, indexed by the low 8 bits of a character: model index or -1; width or -1.
extern const int* LetterFXASCIITranslation;
extern const int* LetterFXWidth;
extern const int (&LetterFX_EnglishASCIITranslation)[256];
extern const int (&LetterFX_EnglishWidth)[256];

extern _LETTERSTATUS Letters[LETTERFX_MAX_LETTERS];
extern int LettersUsed;
// 0 entry, 1 wait, 2 exit, 3 done.
extern int LettersStage;
extern float LetterTimer;
// The message's span, at least 250; also the depth at which the word stands.
extern float ActiveStringLength;

typedef void (*LetterFXFunction)();
extern LetterFXFunction InitializeFunctions[6];
extern LetterFXFunction EntryFunctions[6];
extern LetterFXFunction WaitFunctions[1];
extern LetterFXFunction ExitFunctions[10];
extern LetterFXFunction ActiveInitialize, ActiveEntry, ActiveWait, ActiveExit;
extern int EntryFunctionNumber, WaitFunctionNumber, ExitFunctionNumber;

// The letters' brass finish and the credits' green one.
extern RwTexture* BrassMap;
extern RwTexture* GreenMap;

void LetterFXEntryZoomRotateUpInitialize();
void LetterFXEntryZoomRotateUp();
void LetterFXEntryZoomRotateUp2Initialize();
void LetterFXEntryZoomRotateUp2();
void LetterFXEntrySlideRightCollectInitialize();
void LetterFXEntrySlideRightCollect();
void LetterFXEntrySlideLeftCollectInitialize();
void LetterFXEntrySlideLeftCollect();
void LetterFXEntrySlideDownOffsetInitialize();
void LetterFXEntrySlideDownOffset();
void LetterFXEntrySlideUpOffsetInitialize();
void LetterFXEntrySlideUpOffset();
void LetterFXStillWait();
void LetterFXExitSlideLeft();
void LetterFXExitSlideLeftCollect();
void LetterFXExitSlideRight();
void LetterFXExitSlideRightCollect();
void LetterFXExitSlideDown();
void LetterFXExitSlideDownOffset();
void LetterFXExitSlideUp();
void LetterFXExitSlideUpOffset();
void LetterFXExitZoomRotate();
void LetterFXExitZoomRotate2();

void LoadLetterFXGeometry();
void LoadLetterFXTextures();
void ResetLetterFXTextures();
void UnLoadLetterFXAssets();

// Starts a message; a text of more than 24 characters is ignored. The int is not used.
void InitializeLetterFX(const char16_t* text, int unused);
void LetterFXInitChar(_LETTERSTATUS* letter, char16_t ch);
// Advances and draws the message in front of the camera of WorldPointer's bundle.
void RenderLetterFX(_MYBOWLER* bowler);
int LetterFXDone();
void LetterFXMotion();
void SelectedRender(RpClump* clump);
