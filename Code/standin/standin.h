// Declarations of neighbouring modules that are not built yet. Each block moves to the real
// module's header when that module lands (and its Code/standin/<module>.cpp is deleted).
#pragma once
#include "types.h"

#include <vector>

struct _BSPWorld;
struct _MYBOWLER;
struct RwTexture;

#include "shell/rware.h"  // _BSPWorld, RwCamera

// --- reaction choosers of the modes not built yet (no reaction: -1) ----------------------------
int SkinsReactionDetermine(_MYBOWLER* bowler);
int ChallengeReactionDetermine(_MYBOWLER* bowler);
int GolfModeReactionDetermine(_MYBOWLER* bowler);

// --- match presentation -----------------------------------------------------------------------

// A stand-in world bundle with a main camera (created on first use).
void StandinMakeWorld(_BSPWorld* bundle);
void StandinFreeWorld(_BSPWorld* bundle);

// --- rules and modes --------------------------------------------------------------------------
_MYBOWLER* OpenPlayInit();
_MYBOWLER* SkinsInit();
_MYBOWLER* TourneyInit();
_MYBOWLER* ChallengeInit();
_MYBOWLER* GolfModeInit();
_MYBOWLER* PracticeInit();
_MYBOWLER* DemoInit();
void OpenPlayLoop();
void SkinsLoop();
void TourneyLoop();
void ChallengeLoop();
void GolfModeLoop();
void PracticeLoop();
void DemoLoop();
void DemoInitializeShadows();
// Ends the attract demo (the skip input).
void DemoEnd();
// Nonzero once DemoEnd has been called in this demo (DemoInit clears it).
int DemoIsShuttingDown();
// Practice: the camera over a pin, the selection ring at a pin and its mirror image.
void PracticeCamera(RpAtomic* pin);
void PracticeRenderSelectionTorus(int pin);
void PracticeRenderReflectedSelectionTorus(int pin);

// --- front end and memory card ----------------------------------------------------------------
// The bowler roster of the main menu: its states 2, 3 and 5-13 (one frame of the state) and the
// actions of its menus.
void MainMenuRosterState(int mode);
void MainMenuAddBowler(int item);
void MainMenuSetLoadMenu(int item);
void MainMenuSetEditMode(int item);
void MainMenuSetDeleteMode(int item);
void MainMenuDeleteBowler(int item);
void MainMenuSetAddBowler(int item);
void MainMenuSetSelectSaveSlot(int card);
void MainMenuSetCharacterSelect(int item);
void MainMenuSetNameChange(int item);
void MainMenuSetEditSave(int item);
// The end of the profile dialogs' format step (the format result).
enum DEVICERESULT : int;
void MainMenuFormatCallback(DEVICERESULT result);
void StageSelectLoadTextures();
void StageSelectLoadGeometry();
void CharacterSelectLoadTextures();
void CharacterSelectLoadGeometry();
void NameEntryLoadTextures();
void NameEntryLoadGeometry();
void NameEntrySetupGeometry();
void StageSelectInit();
int StageSelectRender();
void StageSelectHandle();
void StageSelectDestroy();
void CharacterSelectInit();
int CharacterSelectRender();
void CharacterSelectHandle();
void CharacterSelectDestroy();
void NameEntryInit();
int NameEntryRender();
void NameEntryHandle();
void NameEntryDestroy();
void CreditsInit();
int CreditsRender();
void CreditsHandle();

// --- scene render dispatch and the tropical stages --------------------------------------------
// Fill 50 slots of the stage's splash-particle pool from slot; return slot + 50.
int ParticleSmokeGenerateTropical(int slot, RwV3d* point);
int ParticleSmokeGenerateTropicalNight(int slot, RwV3d* point);
// Tests: the splash-particle calls so far (slot and point), then forgotten.
struct StandinSplash {
    int slot;
    RwV3d point;
    int night;
};
std::vector<StandinSplash>& StandinSplashes();
