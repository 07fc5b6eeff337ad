// Declarations of neighbouring modules that are not built yet. Each block moves to the real
// module's header when that module lands (and its Code/standin/<module>.cpp is deleted).
#pragma once
#include "types.h"

struct _BSPWorld;
struct _MYBOWLER;

// --- font -------------------------------------------------------------------------------------
void Font_SetLanguage(int language);
void Font_Load(int font);
void Font_Init();
void Font_UnloadNonResident();
void Font_UnloadAll();
void Font_ResetBuffer();
void Font_RenderBuffer(int clear);

// --- fade -------------------------------------------------------------------------------------
void FadeSetSpeed(int frames);
void FadeRenderFadePlane(_BSPWorld* world);

// --- menu (modal error box) -------------------------------------------------------------------
extern int GameErrorDisplay;
extern float GameErrorTimeOut;
void GameErrorMenuDraw();          // MenuDraw(&GameErrorMenu, 0)
void GameErrorMenuProcessInput();  // MenuProcess(&GameErrorMenu, 15)
void GameErrorMenuDeactivate(int);
// The in-game interface fonts set at the start of every game (pause style, score fonts).
void StandinSetInGameFonts(int level);

// --- pad / input ------------------------------------------------------------------------------
void PadInit();
void PadCycle();
// Current value of button cell `button` (PadButtonID) on controller 0..3.
int PadHeld(int controller, int button);
extern int InputBlocked;
void InputConsumeAll();  // InputCheck(15, IM_ANYINPUT, 1)

// --- audio ------------------------------------------------------------------------------------
extern int AudioInitialized;
void AudioInit();
void AudioLoadSFX(int level);
void AudioLoadStream(int level, int music);
void CleanupSound();
void AudioHeartBeat();
void AXQuit();

// --- archives and disc ------------------------------------------------------------------------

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
extern int GCMemCardInitialized;
void MemCardUpdate();
void LoadScreenDisplay();
void MemCardLoadIconData();
void MemoryCardCheckInit();
int MemoryCardCheckHandle();
void MemoryCardCheckRender();
void MemoryCardCheckDestroy();
void InitializeLoadScreen(int target);
void DestroyLoadScreen();
void LoadScreenLoadTextures();

// Tests: hold a button cell of a controller in the stand-in controller module.
void StandinPadSetHeld(int controller, int button, int value);
