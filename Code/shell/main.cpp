/*
 * Runs the whole program as a state machine over GameMode. Start-up leaves it at the publisher
 * logo; each pass then runs the front end for modes up to GM_QUIT, and a game if the front end
 * ended on a game mode. Screens and games hand over control by changing GameMode, RepeatGame or
 * ApplicationQuitting, which the loops here test. Front-end assets are released before a game
 * loads its own, and the game's are released before the next front-end pass.
 */
#include "shell/main.h"

#include "os/os.h"
#include "vi/vi.h"

#include <cstdio>

#include "GCN/diskerror.h"
#include "GCN/gcn.h"
#include "GCN/cardutil.h"
#include "GCN/memcard.h"
#include "bowler/bowler.h"
#include "frontend/companylogo.h"
#include "frontend/mainmenu.h"
#include "frontend/pinvale.h"
#include "frontend/renderware.h"
#include "frontend/talvo.h"
#include "rules/score.h"
#include "rules/unlockables.h"
#include "shell/debug.h"
#include "archive/fucerr.h"
#include "menu/pausemenu.h"
#include "shell/random.h"
#include "shot/reaction.h"
#include "match/scene.h"
#include "match/fakebowlers.h"
#include "match/letterfx.h"
#include "standin/standin.h"
#include "frontend/loadscr.h"
#include "frontend/memcardcheck.h"
#include "menu/menu.h"
#include "text/font.h"
#include "menu/fade.h"
#include "GCN/audio.h"

int GameMode = 0;
int ApplicationQuitting = 0;
int RepeatGame = 0;

// Load-screen step targets by level, one entry for each LevelID 0 to 15; level 4, for example,
// uses 192.
int SceneLevelUpdateTargets[16] = {157, 166, 164, 165, 192, 215, 163, 204, 158, 200, 144, 148, 209, 218, 175, 201};

static const int kBigBufferSize = 3648760;

void ClearMallocAddresses() {}
void ApplicationExit() {}

void RenderWareShutdown()
{
    // The engine goes down in the strict order stop, close, terminate, the reverse of how
    // RenderWare is brought up; the video host goes last.
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    VIHostShutdown();
}

// --- start-up -----------------------------------------------------------------------------

int MainStartUp()
{
    Font_SetLanguage(0);
    // A constant seed, so each start begins with the same random sequence until something seeds it
    // again.
    InitRandom(0x12345678);
    DPRINTF("PhysPinsMask size = %dBytes\n", 4800);
    DPRINTF("PhysDataIndex size = %dBytes\n", 4800);
    DPRINTF("PhysOrientFrame size = %dBytes\n", 172800);
    // On failure nothing below has run, and GameMain returns 1 without calling MainShutDown.
    if (!RsRwInitialize()) {
        const char* why = VIHostVideoFailed() ? VIHostVideoError() : "the engine did not start";
        std::fprintf(stderr, "pinvale: cannot start: %s\n", why && *why ? why : "unknown reason");
        return 0;
    }
    GCNDiskErrorDisplayInit();
    // This font comes from data linked into the program, not from a named archive, hence the cast
    // and the different last argument.
    FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
    Font_Load(1);
    FUCClose();
    GCNResetButtonThreadBegin();
    FakeBowlersAllocate();
    RwTextureSetAutoMipmapping(FALSE);
    FadeSetSpeed(30);
    PadInit();
    MemCardInit();
    UnlockableInit();
    // The error callback and the read buffer are set before the archives below are opened by name.
    FUCSetErrorCallback(FUCErrorCallback);
    FUCSetFileBuffer(pBigEmptyBuffer, kBigBufferSize);
    MemCardLoadIconData();

    FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
    Font_Init();
    LoadScreenLoadTextures();
    FUCClose();

    InitializeLoadScreen(LOADSTEPS_BOOTCHECK);
    MemoryCardCheckInit();
    PlatformResetDeltaTime();
    int done;
    do {
        // One round always runs, even if quitting was already requested. The check reports a
        // non-zero value when it is finished.
        done = MemoryCardCheckHandle();
        MemoryCardCheckRender();
    } while (done == 0 && ApplicationQuitting == 0);
    DestroyLoadScreen();
    WorldPointer = &GeometryWorld;
    MemoryCardCheckDestroy();
    GameErrorMenuDeactivate(0);

    InitializeLoadScreen(LOADSTEPS_FRONTEND_FIRST);
    ReactionInitialize();
    BowlerClearAll();
    AudioInit();
    GameMode = GM_PUBLISHERLOGO;
    InitializeScoreBoard();
    BowlerLoadModelFiles();
    // Clearing inUse leaves slot 0 free, which is what later makes PlayGame add a default bowler
    // if the menus did not fill it.
    for (_MYBOWLER& b : Bowlers)
        b.inUse = 0;
    return 1;
}

// --- the front end ------------------------------------------------------------------------

static void LoadFrontEndArchive(const char* name, void (*const* steps)(), int count)
{
    FUCOpen(const_cast<char*>(name), 0, 0);
    // The steps run in array order while the archive is open, so they may read from it. The count
    // is passed by hand and must match the array.
    for (int i = 0; i < count; i++)
        steps[i]();
    FUCClose();
}

// Font_Load takes an argument and the step tables hold functions without any, so it needs this
// wrapper.
static void FontLoadNarrow() { Font_Load(2); }

typedef void (*ScreenFn)();
typedef int (*HandleFn)();

static void RunIntroScreen(ScreenFn init, HandleFn handle, ScreenFn render, ScreenFn destroy, bool destroyLoadScreen)
{
    FadeSetSpeed(30);
    if (destroyLoadScreen)
        DestroyLoadScreen();
    init();
    PlatformResetDeltaTime();
    int done = 0;
    do {
        // While the error menu is up the screen is still drawn but its handler rests; done stays
        // 0, so the screen cannot end behind the box.
        if (!GameErrorDisplay)
            done = handle();
        render();
    } while (done == 0 && ApplicationQuitting == 0);
    destroy();
}

static void RunIntroChain()
{
    FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
    // The mode numbers are not in playing order: the chain goes 1, 0, 3, 2 and leaves with 4, or
    // with 16 when the title asks for the demo. Both lie above GM_ENGINELOGO and end the loop.
    while (ApplicationQuitting == 0 && GameMode <= GM_ENGINELOGO) {
        switch (GameMode) {
        case GM_PUBLISHERLOGO:
            RunIntroScreen(TalvoInit, TalvoHandle, TalvoRender, TalvoDestroy, true);
            GameMode = GM_COMPANYLOGO;
            break;
        case GM_COMPANYLOGO:
            RunIntroScreen(CompanyLogoInit, CompanyLogoHandle, CompanyLogoRender, CompanyLogoDestroy, true);
            GameMode = GM_ENGINELOGO;
            break;
        case GM_ENGINELOGO:
            RunIntroScreen(RenderwareInit, RenderwareHandle, RenderwareRender, RenderwareDestroy, false);
            if (!ApplicationQuitting)
                GameMode = GM_TITLE;
            break;
        case GM_TITLE:
            RunIntroScreen(PinvaleInit, PinvaleHandle, PinvaleRender, PinvaleDestroy, true);
            // GM_DEMO is the one choice of the title screen that survives; anything else becomes
            // the main menu.
            if (GameMode != GM_DEMO)
                GameMode = GM_MAINMENU;
            break;
        default:
            DPRINTF("Bad intro mode case reached!\n");
            GameMode = GM_MAINMENU;
            break;
        }
    }
    FUCClose();
}

static void RunMenuScreen(HandleFn render, ScreenFn handle, bool handleDuringError)
{
    PlatformResetDeltaTime();
    while (ApplicationQuitting == 0) {
        // Unlike the intro screens, here the render function reports the end, and the handler is
        // not called again after that.
        if (render())
            break;
        if (handleDuringError || !GameErrorDisplay)
            handle();
    }
}

static void RunMenuScreens()
{
    // Each screen picks its successor by changing GameMode. A demo chosen at the title is 16,
    // above GM_QUIT, so the menus are skipped entirely.
    while (ApplicationQuitting == 0 && GameMode >= GM_MAINMENU && GameMode <= GM_QUIT) {
        FadeSetSpeed(8);
        switch (GameMode) {
        case GM_MAINMENU:
            DestroyLoadScreen();
            MainMenuInit();
            RunMenuScreen(MainMenuRender, MainMenuHandle, true);
            break;
        case GM_STAGESELECT:
            StageSelectInit();
            RunMenuScreen(StageSelectRender, StageSelectHandle, false);
            break;
        case GM_CHARACTERSELECT:
            CharacterSelectInit();
            RunMenuScreen(CharacterSelectRender, CharacterSelectHandle, false);
            break;
        case GM_NAMEENTRY:
            NameEntryInit();
            RunMenuScreen(NameEntryRender, NameEntryHandle, false);
            break;
        case GM_CREDITS:
            CreditsInit();
            RunMenuScreen(CreditsRender, CreditsHandle, false);
            break;
        case GM_QUIT:
            ApplicationQuitting = 1;
            break;
        default:
            DPRINTF("Bad menu mode case reached!\n");
            GameMode = GM_MAINMENU;
            break;
        }
    }
}

static void RunFrontEnd()
{
    MenuWorldInit();
    static void (*const mainMenuSteps[])() = {FontLoadNarrow, MainMenuLoadTextures, MainMenuLoadGeometry,
                                              LoadLetterFXTextures, LoadLetterFXGeometry};
    static void (*const stageSelectSteps[])() = {StageSelectLoadTextures, StageSelectLoadGeometry};
    static void (*const characterSelectSteps[])() = {CharacterSelectLoadTextures, CharacterSelectLoadGeometry};
    static void (*const nameEntrySteps[])() = {NameEntryLoadTextures, NameEntryLoadGeometry, NameEntrySetupGeometry};
    LoadFrontEndArchive("GCNFUCS/MAINMENU.FUC", mainMenuSteps, 5);
    LoadFrontEndArchive("GCNFUCS/STAGESEL.FUC", stageSelectSteps, 2);
    LoadFrontEndArchive("GCNFUCS/CHARSEL.FUC", characterSelectSteps, 2);
    LoadFrontEndArchive("GCNFUCS/NAMENTR.FUC", nameEntrySteps, 3);
    SetAnisotropicAll(4);
    AudioLoadSFX(-1);
    AudioLoadStream(-1, 0);

    // False when a game has just returned to the main menu, so the logos and the title are not
    // shown again.
    if (GameMode <= GM_ENGINELOGO)
        RunIntroChain();
    RunMenuScreens();

    CleanupSound();
    SceneRenderLoading(IntroWorldPointer ? IntroWorldPointer->camera : nullptr);
    // Released in the reverse of the loading order: name entry first, main menu last.
    NameEntryDestroy();
    CharacterSelectDestroy();
    StageSelectDestroy();
    UnLoadLetterFXAssets();
    MainMenuDestroy();
    Font_UnloadNonResident();
    ClearMallocAddresses();
}

// --- one game -----------------------------------------------------------------------------

static bool CharacterAvailable(int character)
{
    // Characters 2, 6 and 7 need their flag. The null bowler makes the lookup read the shared
    // table.
    switch (character) {
    case 2:
        return UnlockableIsUnlocked(UNLOCK_BONES, nullptr) != 0;
    case 6:
        return UnlockableIsUnlocked(UNLOCK_NEWTON, nullptr) != 0;
    case 7:
        return UnlockableIsUnlocked(UNLOCK_SEVEN_TEN, nullptr) != 0;
    default:
        return true;
    }
}

// Bounded redraw: after this many draws the first always-available character is taken.
static const int kCharacterDrawLimit = 100;

static _MYBOWLER* AddDefaultBowler()
{
    int character = RandNum(8);
    int tries = 1;
    while (!CharacterAvailable(character)) {
        // After the nth draw tries equals n, so a failed 100th draw ends the search. Character 0
        // needs no flag and always passes.
        if (tries++ >= kCharacterDrawLimit) {
            character = 0;
            break;
        }
        character = RandNum(8);
    }
    int slot = BowlerAdd(nullptr, static_cast<BowlerModelType>(character), AI_HUMAN, -1, -1);
    if (slot < 0)
        return nullptr;
    Bowlers[slot].pad = LastMainMenuButton;
    return &Bowlers[slot];
}

static _MYBOWLER* GameModeInit()
{
    switch (GameMode) {
    case GM_OPENPLAY:
        return OpenPlayInit();
    case GM_SKINS:
        return SkinsInit();
    case GM_TOURNEY:
        return TourneyInit();
    case GM_CHALLENGE:
        return ChallengeInit();
    case GM_GOLF:
        return GolfModeInit();
    case GM_PRACTICE:
        return PracticeInit();
    case GM_DEMO:
        return DemoInit();
    default:
        DPRINTF("main():  Bad game mode case reached!\n");
        return nullptr;
    }
}

static void GameModeLoop(_MYBOWLER* first)
{
    switch (GameMode) {
    case GM_OPENPLAY:
        // In each mode the flyby comes before the play loop; the demo also sets up its shadows
        // ahead of it.
        FlybyLoop(first);
        OpenPlayLoop();
        break;
    case GM_SKINS:
        FlybyLoop(first);
        SkinsLoop();
        break;
    case GM_TOURNEY:
        FlybyLoop(first);
        TourneyLoop();
        break;
    case GM_CHALLENGE:
        FlybyLoop(first);
        ChallengeLoop();
        break;
    case GM_GOLF:
        FlybyLoop(first);
        GolfModeLoop();
        break;
    case GM_PRACTICE:
        FlybyLoop(first);
        PracticeLoop();
        break;
    case GM_DEMO:
        DemoInitializeShadows();
        FlybyLoop(first);
        DemoLoop();
        break;
    default:
        DPRINTF("main():  Bad game mode case reached!\n");
        break;
    }
}

static void PlayGame()
{
    do {
        FadeSetSpeed(30);
        InitializeScoreBoard();
        _MYBOWLER* first = nullptr;
        // Must precede GameModeInit, so that the mode finds a bowler in slot 0. The demo is left
        // out and gets no default bowler.
        if (!Bowlers[0].inUse && GameMode != GM_DEMO) {
            _MYBOWLER* added = AddDefaultBowler();
            if (added)
                first = added;
        }
        _MYBOWLER* fromMode = GameModeInit();
        if (GameMode >= GM_OPENPLAY && GameMode <= GM_DEMO)
            first = fromMode;
        // A repeated game keeps the scene, sounds and models already in memory and skips this
        // whole block.
        if (!RepeatGame) {
            // A level outside 0 to 15 takes the target of level 0 instead of reading past the
            // table.
            InitializeLoadScreen(SceneLevelUpdateTargets[CurrentLevel >= 0 && CurrentLevel < 16 ? CurrentLevel : 0]);
            if (GameMode != GM_DEMO)
                BowlerSetModels();
            LoadSceneAssets();
            AudioLoadSFX(CurrentLevel);
            AudioLoadStream(CurrentLevel, -1);
            BowlerSetAllAnimationFileIDs();
            PlatformResetDeltaTime();
            DestroyLoadScreen();
            // Loading is over, so the reader gives up the big buffer during play. It is handed
            // back after the last repeat.
            FUCSetFileBuffer(nullptr, 0);
        }
        PauseMenuSetInGameStyle(CurrentLevel);
        // Cleared after the test above but before the loop, because the play loop may set it again
        // to ask for another round.
        RepeatGame = 0;
        GameModeLoop(first);
    } while (RepeatGame && !ApplicationQuitting);

    ReactionWaitForLoad();  // the loader may still hold the reader and a character archive
    FUCSetFileBuffer(pBigEmptyBuffer, kBigBufferSize);
    CleanupSound();
    if (!ApplicationQuitting)
        SceneRenderLoading(WorldPointer ? WorldPointer->camera : nullptr);
    UnloadSceneAssets();
    Font_UnloadNonResident();
    // The demo returns to the title, mode 2, so the next pass shows neither logo; real games
    // return to the main menu.
    GameMode = GameMode == GM_DEMO ? GM_TITLE : GM_MAINMENU;
    Font_ResetBuffer();
    // This load screen stays up into the next pass, until the title or the main menu destroys it.
    InitializeLoadScreen(LOADSTEPS_FRONTEND_RELOAD);
}

void MainRunPass()
{
    ClearMallocAddresses();
    // A mode beyond the games would leave every pass empty: start again from the main menu.
    if (GameMode > GM_DEMO) {
        DPRINTF("Bad menu mode case reached!\n");
        GameMode = GM_MAINMENU;
    }
    // Two separate tests, not an else: a game chosen in the front end starts within the same pass.
    if (GameMode <= GM_QUIT)
        RunFrontEnd();
    if (!ApplicationQuitting && GameMode >= GM_OPENPLAY && GameMode <= GM_DEMO)
        PlayGame();
}

void MainShutDown()
{
    OSRunPreExitHooks();  // a queued card write is made now, so quitting loses no save
    CardUtilShutdown();
    ReactionDestroy();
    Font_UnloadAll();
    BowlerUnloadModelFiles();
    ApplicationExit();
    CleanupSound();
    GCNResetButtonThreadEnd();
    RenderWareShutdown();
}

int GameMain()
{
    if (!MainStartUp())
        return 1;
    do {
        MainRunPass();
    } while (ApplicationQuitting != 1);
    MainShutDown();
    return 0;
}
