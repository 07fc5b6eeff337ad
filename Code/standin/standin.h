// Declarations of neighbouring modules that are not built yet. Each block moves to the real
// module's header when that module lands (and its Code/standin/<module>.cpp is deleted).
#pragma once
#include "types.h"

struct _BSPWorld;
struct _MYBOWLER;

// --- font: landed ---------------------------------------------------------------------------
#include "shell/font.h"

// --- fade -------------------------------------------------------------------------------------
void FadeSetSpeed(int frames);
void FadeRenderFadePlane(_BSPWorld* world);

// --- menu (modal error box) -------------------------------------------------------------------
extern int GameErrorDisplay;
extern float GameErrorTimeOut;
void GameErrorMenuDraw();          // MenuDraw(&GameErrorMenu, 0)
void GameErrorMenuProcessInput();  // MenuProcess(&GameErrorMenu, 15)
void GameErrorMenuDeactivate(int);
void GameErrorMenuCreate(const char16_t* headline, const char16_t* message);
void GameErrorMenuActivate(float timeOut);
// --- pause menu -------------------------------------------------------------------------------
int PauseMenuIsPaused();
// The in-game interface fonts set at the start of every game (pause style, score fonts).
void StandinSetInGameFonts(int level);

// --- pad / input / audio: landed ------------------------------------------------------------
#include "GCN/audio.h"
#include "GCN/pad.h"
#include "shell/input.h"

// --- archives and disc ------------------------------------------------------------------------
void GCNDiskErrorDisplayInit();

// --- engine start-up --------------------------------------------------------------------------
int RsRwInitialize();
void SetAnisotropicAll(int level);
void RwTextureSetAutoMipmappingStandin(int on);
void RwEngineShutdownStandin();
extern _BSPWorld* WorldPointer;

// --- bowlers and reactions --------------------------------------------------------------------
void BowlerClearAll();
int BowlerAdd(const char16_t* name, int character, int aiType, int cardSlot, int skill);
void BowlerLoadModelFiles();
void BowlerUnloadModelFiles();
void BowlerSetModels();
void BowlerSetAllAnimationFileIDs();
void BowlerSetInUse(int slot, int inUse);
int BowlerInUse(int slot);
void BowlerSetController(int slot, int pad);
// The controller (PadID) of Bowlers[slot].
int StandinBowlerController(int slot);
_MYBOWLER* BowlerSlot(int slot);
void ReactionInitialize();
void ReactionDestroy();

// --- match presentation -----------------------------------------------------------------------
extern int CurrentLevel;
extern _BSPWorld GeometryWorldStandin;
extern unsigned char* pBigEmptyBuffer;
void FakeBowlersAllocate();
void LoadLetterFXTextures();
void LoadLetterFXGeometry();
void UnLoadLetterFXAssets();
void SceneRenderLoading(void* camera);
void* WorldCamera(_BSPWorld* world);
void LoadSceneAssets();
void UnloadSceneAssets();
void FlybyLoop(_MYBOWLER* bowler);

// --- rules and modes --------------------------------------------------------------------------
void UnlockableInit();
int UnlockableIsUnlocked(int unlockable, _MYBOWLER* bowler);
void InitializeScoreBoard();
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

// --- front end and memory card ----------------------------------------------------------------
extern _BSPWorld* IntroWorldPointer;
extern int LastMainMenuButton;
void MenuWorldInit();
void MainMenuLoadTextures();
void MainMenuLoadGeometry();
void StageSelectLoadTextures();
void StageSelectLoadGeometry();
void CharacterSelectLoadTextures();
void CharacterSelectLoadGeometry();
void NameEntryLoadTextures();
void NameEntryLoadGeometry();
void NameEntrySetupGeometry();
void TalvoInit();
int TalvoHandle();
void TalvoRender();
void TalvoDestroy();
void CompanyLogoInit();
int CompanyLogoHandle();
void CompanyLogoRender();
void CompanyLogoDestroy();
void RenderwareInit();
int RenderwareHandle();
void RenderwareRender();
void RenderwareDestroy();
void PinvaleInit();
int PinvaleHandle();
void PinvaleRender();
void PinvaleDestroy();
void MainMenuInit();
int MainMenuRender();
void MainMenuHandle();
void MainMenuDestroy();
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
int MemCardInit();
void MemCardLoadIconData();
void MemoryCardCheckInit();
int MemoryCardCheckHandle();
void MemoryCardCheckRender();
void MemoryCardCheckDestroy();
void InitializeLoadScreen(int target);
void DestroyLoadScreen();
void LoadScreenLoadTextures();

