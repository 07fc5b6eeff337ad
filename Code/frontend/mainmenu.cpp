// The front-end world, the menu backdrop and the main menu: the game-mode menu, the options, and
// the card boxes of the options with the format, erase and retry boxes of every main-menu dialog.
#include "frontend/mainmenu.h"

#include "rwcore.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "bowler/bowler.h"
#include "frontend/splash.h"
#include "match/letterfx.h"
#include "menu/fade.h"
#include "menu/helpbar.h"
#include "menu/pausemenu.h"
#include "physics/oil.h"
#include "rules/demo.h"
#include "rules/unlockables.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "standin/standin.h"  // the roster states
#include "text/font.h"

// Runs the front end: a world with a camera and lights, the pictures and models in it, and the
// screen that MainMenuMode selects. MenuWorldInit comes first, because the loads use its world and
// texture dictionary; the textures, the geometry and MainMenuInit follow. MainMenuRender then
// draws a frame and feeds input to the current menu, while MainMenuHandle runs the demo countdown
// and the card service. Faded changes are requested through FadeToMode or GameMode together with a
// fade-out. The card notices share one modal box, and their buttons and card callbacks lead from
// step to step.
_BSPWorld IntroWorld;
_BSPWorld* const IntroWorldPointer = &IntroWorld;

RwTexture* BackgroundTile = nullptr;
RwTexture* BoxCornerTexture = nullptr;
RwTexture* BoxLineTexture = nullptr;
RwImage* MainMenuImage = nullptr;
RwRaster* MainMenuRaster = nullptr;
RpClump* AddBowlerObject = nullptr;
RpClump* SignHighPart = nullptr;
RpClump* SignPole1 = nullptr;

int MainMenuMode = 0;
// The mode MainMenuRender enters once the running fade completes; 0 means no change of mode is
// waiting.
int FadeToMode = 0;
// What MainMenuRender returns on a frame that does not complete a fade.
int NonFadeExit = 0;
int MainMenuGameState = 0;
// A request to leave the options. OptionsState acts on it once no modal box is up, so a notice
// raised by the save is dealt with first.
int ExitingOptionsMenu = 0;
int BigHeadButtonIndex = 0;
// The option values as they were when the options opened. The menu edits the live variables, so
// these copies are what backing out restores.
int MusicSchemeTemp = 0, MusicVolumeTemp = 0, EffectVolumeTemp = 0, AutoSaveStatusTemp = 0, BigHeadModeTemp = 0,
    OilDispersionTemp = 0;
PadID LastMainMenuButton = PADID_1;
// The totalTime at which the backdrop last scrolled, and its texture offset, kept from 0 up to but
// not including 1.
float LastBGTileRenderTime = 0.0f;
float UVAdd = 0.0f;

int AutoSaveStatus = 0;

MenuStruct MainMenu;
MenuStruct OptionsMenu;
MenuStruct AddBowlerMenu;
MenuStruct MyLoadMenu;
MenuStruct SaveMenu;
MenuStruct EditBowlerMenu;
MenuStruct EditPlayerDisplay;
MenuStruct BowlerDisplay;
MenuStruct MemoryCardDisplay;

static const char kImagePath[] = "ART\\INTRO\\";
// Only English is selected: the other languages use the English overlay and frame.
static const char kOverlayTexture[] = "BEOVRLAY";
static const char kAddBowlerModel[] = "ART\\INTRO\\ADDBOW.RWS";
static const char kSignHeadModel[] = "ART\\INTRO\\SIGNHEAD.DFF";
static const char kSignPoleModel[] = "ART\\INTRO\\SHORPOLE.DFF";
// GUTTER, the first entry, is read separately in MainMenuLoadTextures, whose loop therefore starts
// at index 1.
static const char* const kModelTextures[] = {"GUTTER", "MARQUEE", "PCBALL", "REDPIN", "PVLOGO", "VBSIGN"};

static const float kCameraZ = -950.0f;
static const float kCameraTilt = -12.0f;
static const float kMenuRight = 0.72f;  // MainMenu and OptionsMenu are centred on this x
static const float kMenuTop = 0.12f;

// --- the menu world -----------------------------------------------------------------------------

static void SetState(RwRenderState state, intptr_t value) { RwRenderStateSet(state, reinterpret_cast<void*>(value)); }

// The memset drops the old pointers without freeing what they refer to, so an earlier world must
// have gone through MainMenuWorldDestroy before this is called again.
void MenuWorldInit()
{
    std::memset(&IntroWorld, 0, sizeof IntroWorld);
    RwBBox box = {{2000.0f, 2000.0f, 2000.0f}, {-2000.0f, -2000.0f, -2000.0f}};
    IntroWorld.world = RpWorldCreate(&box);
    LOGTOFILE(IntroWorld.world ? "created a valid world\n" : "created an invalid world\n");
    IntroWorld.camera = CameraCreate(RsGlobal.width, RsGlobal.height, 1);
    char size[48];
    std::snprintf(size, sizeof size, "width: %d, height: %d\n", RsGlobal.width, RsGlobal.height);
    LOGTOFILE(size);
    LOGTOFILE(IntroWorld.camera ? "created a valid camera\n" : "created an invalid camera\n");
    if (IntroWorld.camera) {
        RwCameraSetFarClipPlane(IntroWorld.camera, 10000.0f);
        RwCameraSetNearClipPlane(IntroWorld.camera, 1.0f);
        if (IntroWorld.world)
            RpWorldAddCamera(IntroWorld.world, IntroWorld.camera);
        RwRect rect = {0, 0, RsGlobal.width, RsGlobal.height};
        CameraSize(IntroWorld.camera, &rect, 0.4f, 1.3333334f);
    }
    IntroWorld.ambient = CreateAmbientLight(nullptr, IntroWorld.world);
    if (IntroWorld.ambient)
        SetLightColor(IntroWorld.ambient, 0.4f, 0.4f, 0.4f);
    IntroWorld.directional = CreateDirectionalLight(nullptr, IntroWorld.world, 1);
    // Textures read from here on go into this new dictionary. It has to be current before
    // MainMenuLoadTextures runs.
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());
    WorldPointer = IntroWorldPointer;
    MainMenuSetMusicVolume(0);
}

// Lights and camera leave the world before they are destroyed, and the world goes last. The null
// tests let a partly built world be taken down, and the cleared pointers make a repeated call do
// nothing.
void MainMenuWorldDestroy()
{
    if (IntroWorld.ambient) {
        if (IntroWorld.world)
            RpWorldRemoveLight(IntroWorld.world, IntroWorld.ambient);
        RpLightDestroy(IntroWorld.ambient);
    }
    if (IntroWorld.directional) {
        if (IntroWorld.world)
            RpWorldRemoveLight(IntroWorld.world, IntroWorld.directional);
        // The light does not own its frame, so the frame is fetched before it is detached and is
        // destroyed on its own.
        RwFrame* frame = RpLightGetFrame(IntroWorld.directional);
        RpLightSetFrame(IntroWorld.directional, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpLightDestroy(IntroWorld.directional);
    }
    if (IntroWorld.camera) {
        if (IntroWorld.world)
            RpWorldRemoveCamera(IntroWorld.world, IntroWorld.camera);
        CameraDestroy(IntroWorld.camera);
    }
    if (IntroWorld.world)
        RpWorldDestroy(IntroWorld.world);
    IntroWorld.world = nullptr;
    IntroWorld.camera = nullptr;
    IntroWorld.ambient = nullptr;
    IntroWorld.directional = nullptr;
}

// --- loads --------------------------------------------------------------------------------------

static RwTexture* ReadTexture(const char* name)
{
    RwTexture* texture = RwTextureRead(name, nullptr);
    if (!texture)
        DPRINTF("MainMenuLoadTextures():  cannot read the texture %s%s\n", kImagePath, name);
    return texture;
}

// Reading a texture also enters it into the current dictionary, where models loaded later find it
// by name. That is why several results are dropped here, and why this has to run before
// MainMenuLoadGeometry.
void MainMenuLoadTextures()
{
    Font_SetSize(3, 16);
    RwImageSetPath(kImagePath);
    ReadTexture(kOverlayTexture);
    BackgroundTile = ReadTexture("BGTILE");
    BoxCornerTexture = ReadTexture("BCORNER");
    BoxLineTexture = ReadTexture("BLINE");
    ReadTexture("GUTTER");
    // Releases the picture of an earlier load before the two pointers are filled again.
    SplashFreePicture(&MainMenuImage, &MainMenuRaster);
    SplashReadPicture("MainMenuLoadTextures", "MAINMENU.BMP", &MainMenuImage, &MainMenuRaster);
    for (int i = 1; i < static_cast<int>(sizeof kModelTextures / sizeof kModelTextures[0]); i++)
        ReadTexture(kModelTextures[i]);
}

// Turned as the sign's model stands: -90 degrees about its X axis, then -35 about its Z axis.
static void StandSignModel(RpClump* clump, float x, float y, float z)
{
    if (!clump)
        return;
    // The turns are combined in front of the existing matrix and the shift behind it, so x, y and
    // z are world units that the turns do not affect.
    ClumpRotate(clump, 1.0f, 0.0f, 0.0f, -90.0f, rwCOMBINEPRECONCAT);
    ClumpRotate(clump, 0.0f, 0.0f, 1.0f, -35.0f, rwCOMBINEPRECONCAT);
    ClumpTranslate(clump, x, y, z, rwCOMBINEPOSTCONCAT);
}

static RpClump* ReadModel(const char* file)
{
    RpClump* clump = CreateClump(const_cast<char*>(kImagePath), const_cast<char*>(file), IntroWorldPointer, 0);
    if (!clump)
        DPRINTF("MainMenuLoadGeometry():  cannot read the model %s\n", file);
    return clump;
}

void MainMenuLoadGeometry()
{
    AddBowlerObject = ReadModel(kAddBowlerModel);
    SignHighPart = ReadModel(kSignHeadModel);
    // The scale replaces the clump's whole matrix, so it has to come before the turns and the
    // shift; done afterwards, it would wipe them out.
    if (SignHighPart)
        ClumpScale(SignHighPart, 0.54f, 0.54f, 0.54f, rwCOMBINEREPLACE);
    StandSignModel(SignHighPart, 75.0f, 130.0f, -580.0f);
    SignPole1 = ReadModel(kSignPoleModel);
    StandSignModel(SignPole1, 75.0f, 150.0f, -580.0f);
    MainMenuMode = MAINMENU_GAMEMODES;
    FadeToMode = 0;
}

// The models go before the texture dictionaries their materials draw from, and the world they were
// loaded into goes last.
void MainMenuDestroy()
{
    SplashFreePicture(&MainMenuImage, &MainMenuRaster);
    DestroyClump(AddBowlerObject);
    DestroyClump(SignHighPart);
    DestroyClump(SignPole1);
    AddBowlerObject = SignHighPart = SignPole1 = nullptr;
    WorldPointer = IntroWorldPointer;
    MainMenuMode = MAINMENU_GAMEMODES;
    RwTexDictionaryForAllTexDictionaries(TexDictDestroyCB, nullptr);
    // These point at textures in the dictionaries just visited, so they are dropped rather than
    // left dangling.
    BackgroundTile = BoxCornerTexture = BoxLineTexture = nullptr;
    MainMenuWorldDestroy();
}

// --- the backdrop -------------------------------------------------------------------------------

void RenderMainMenuBackgroundTiles(_BSPWorld*, RwTexture* texture, int alpha)
{
    // Scrolls at most once per value of totalTime. MainMenuDrawFrame draws several scenes within
    // one game frame, and the backdrop would jump ahead without this test. With deltaTime 1 the
    // pattern needs 50 steps to move by one tile.
    if (totalTime != LastBGTileRenderTime) {
        UVAdd += deltaTime * 0.02f;
        // Taking off whole tiles is invisible because the pattern repeats, and it keeps the offset
        // from growing without limit.
        while (UVAdd >= 1.0f)
            UVAdd -= 1.0f;
        LastBGTileRenderTime = totalTime;
    }
    SetState(rwRENDERSTATEZWRITEENABLE, FALSE);
    SetState(rwRENDERSTATEFOGENABLE, FALSE);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture ? RwTextureGetRaster(texture) : nullptr);
    // Wrapping is required: the coordinates below go under 0 and beyond 10.
    SetState(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
    SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, TRUE);

    const float w = Scale2DX(1.0f), h = Scale2DY(1.0f);
    // Each row is x, y, u, v. Ten tiles span the screen both ways, and u rises while v falls, so
    // the pattern drifts diagonally. With UVAdd 0.25, the top left corner has (0.25, -0.25) and
    // the bottom right one (10.25, 9.75).
    const float corner[4][4] = {
        {0.0f, 0.0f, UVAdd, -UVAdd},
        {0.0f, h, UVAdd, 10.0f - UVAdd},
        {w, h, UVAdd + 10.0f, 10.0f - UVAdd},
        {w, 0.0f, UVAdd + 10.0f, -UVAdd},
    };
    RwIm2DVertex v[4];
    for (int i = 0; i < 4; i++) {
        RwIm2DVertexSetScreenX(&v[i], corner[i][0]);
        RwIm2DVertexSetScreenY(&v[i], corner[i][1]);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 255, alpha & 255);
        RwIm2DVertexSetU(&v[i], corner[i][2], 1.0f);
        RwIm2DVertexSetV(&v[i], corner[i][3], 1.0f);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    RwImVertexIndex indices[6] = {0, 1, 2, 0, 2, 3};
    RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, 4, indices, 6);
    SetState(rwRENDERSTATEZWRITEENABLE, TRUE);
}

// --- menus --------------------------------------------------------------------------------------

static const char16_t* const kGameModes[] = {u"Open Play", u"Skins",     u"Tournament",
                                             u"Challenge", u"Golf Mode", u"Practice"};

// Gives the bowler panels one style and size; the callers add the rows. With the minimum width of
// 0.375, a left panel spans 0.0875 to 0.4625 and a right one 0.5375 to 0.9125, leaving equal
// margins at both screen edges.
static void RosterMenu(MenuStruct* menu, const char16_t* headline, float x)
{
    MenuInitialize(menu);
    MenuSetStyle(menu, &MenuStyle[1]);
    MenuSetHeadline(menu, headline);
    MenuSetMinWidth(menu, 0.375f);
    MenuSetMinHeight(menu, 0.53f);
    MenuSetPosition(menu, x, 0.23f);
}

static const float kRosterRight = 0.5375f;
static const float kRosterLeft = 0.0875f;

static void BuildMenus()
{
    MenuInitialize(&MainMenu);
    MenuSetStyle(&MainMenu, &MenuStyle[3]);
    MenuSetHeadline(&MainMenu, u"Main Menu");
    // The row order carries meaning: MainMenuSetGameMode adds the row index to GM_OPENPLAY, so the
    // names must stay in the order of the GM_ values.
    for (int i = 0; i < 6; i++)
        MenuAddButton(&MainMenu, kGameModes[i], MainMenuSetGameMode);
    MenuAddButton(&MainMenu, u"Options", MainMenuSetOptions);
    MainMenu.cancelAllowed = 0;
    // Placed after the rows are added, since the width depends on them. A width of 0.4 puts the
    // left edge at 0.52, which centres the menu on 0.72.
    MenuSetPosition(&MainMenu, kMenuRight - MenuGetWidth(&MainMenu) / 2.0f, kMenuTop);

    MenuInitialize(&OptionsMenu);
    MenuSetStyle(&OptionsMenu, &MenuStyle[3]);
    MenuSetHeadline(&OptionsMenu, u"Options");
    MenuSetMinWidth(&OptionsMenu, 0.45f);
    // The rows are bound to the live settings, so a change takes effect at once. Backing out is
    // undone by RestoreOptions, not by the menu.
    MenuAddToggle(&OptionsMenu, u"Music", &MusicScheme, 2, aMusicSchemeStrings, MainMenuSetMusicVolume);
    MenuAddInteger(&OptionsMenu, u"Music Volume", &MusicVolume, 0, 20, MainMenuSetMusicVolume);
    MenuAddInteger(&OptionsMenu, u"SFX Volume", &EffectVolume, 0, 20, nullptr);
    MenuAddBool(&OptionsMenu, u"Autosave", &AutoSaveStatus, AutoSaveToggleCallback);
    // The row index is kept because OptionsState uses it to show the unlock help while the locked
    // row is selected.
    BigHeadButtonIndex = MenuAddBool(&OptionsMenu, u"Big Head Mode", &BigHeadMode, nullptr);
    MenuProhibitItem(&OptionsMenu, BigHeadButtonIndex, !UnlockableIsUnlocked(UNLOCK_BIG_HEAD, nullptr));
    MenuAddBool(&OptionsMenu, u"Oil Dispersion", &OilDispersion, nullptr);
    MenuAddButton(&OptionsMenu, u"Credits", MainMenuCredits);
    MenuAddButton(&OptionsMenu, u"Done", MainMenuSetMainMenu);
    MenuSetPosition(&OptionsMenu, kMenuRight - MenuGetWidth(&OptionsMenu) / 2.0f, kMenuTop);

    RosterMenu(&AddBowlerMenu, u"Bowler Setup", kRosterRight);
    // RosterRules greys these rows by their SETUP_ numbers, so adding or moving a row means
    // changing those numbers as well.
    MenuAddButton(&AddBowlerMenu, u"Add Bowler", MainMenuAddBowler);
    MenuAddButton(&AddBowlerMenu, u"Load Bowler", MainMenuSetLoadMenu);
    MenuAddButton(&AddBowlerMenu, u"Add CPU Bowler", MainMenuAddBowler);
    MenuAddButton(&AddBowlerMenu, u"Edit Bowler", MainMenuSetEditMode);
    MenuAddButton(&AddBowlerMenu, u"Remove Bowler", MainMenuSetDeleteMode);
    MenuAddButton(&AddBowlerMenu, u"Play Game", MainMenuCompleted);

    RosterMenu(&MyLoadMenu, u"Load Bowler", kRosterRight);
    MemoryCardMainMenuAddDeviceButtons(&MyLoadMenu, nullptr);
    MenuAddButton(&MyLoadMenu, u"Done", MainMenuSetAddBowler);

    RosterMenu(&SaveMenu, u"Save Bowler", kRosterRight);
    MemoryCardMainMenuAddDeviceButtons(&SaveMenu, MainMenuSetSelectSaveSlot);
    MenuAddButton(&SaveMenu, u"Do Not Save", MainMenuSetAddBowler);

    RosterMenu(&EditBowlerMenu, u"Edit Bowler", kRosterRight);
    MenuAddButton(&EditBowlerMenu, u"Edit Character", MainMenuSetCharacterSelect);
    MenuAddButton(&EditBowlerMenu, u"Edit Setup", MainMenuSetNameChange);
    MenuAddButton(&EditBowlerMenu, u"Save Bowler", MainMenuSetEditSave);
    MenuAddButton(&EditBowlerMenu, u"Done", MainMenuSetAddBowler);

    // A bowler being edited stays shown on the way back from character select or name entry.
    if (MenuGetItemCount(&EditPlayerDisplay) != 1)
        RosterMenu(&EditPlayerDisplay, u"Bowler", kRosterLeft);

    RosterMenu(&BowlerDisplay, u"Bowlers", kRosterLeft);
    // Places not in use are skipped, so the list holds just the current bowlers.
    for (int i = 0; i < MAX_BOWLERS; i++)
        if (Bowlers[i].inUse)
            MenuAddButton(&BowlerDisplay, Bowlers[i].name, MainMenuDeleteBowler);
    // -1 leaves no row highlighted; the list starts as a plain display.
    MenuSetActiveItem(&BowlerDisplay, -1);

    RosterMenu(&MemoryCardDisplay, u"Bowlers", kRosterLeft);
    MenuSetActiveItem(&MemoryCardDisplay, -1);
}

// --- the screen ---------------------------------------------------------------------------------

void MainMenuInit()
{
    NonFadeExit = 0;
    // A copy of the style, so later changes to MenuStyle[1] do not reach the pause menu.
    PauseMenuStyle = MenuStyle[1];
    RwTexDictionaryForAllTextures(RwTexDictionaryGetCurrent(), SetTextureFilterMode, nullptr);
    if (RwCamera* camera = IntroWorld.camera) {
        // The shift replaces the camera's matrix and the tilt is then added in front of it, so
        // entering the menu again starts from the same view.
        CameraTranslate(camera, 0.0f, 0.0f, kCameraZ, rwCOMBINEREPLACE);
        CameraRotate(camera, 1.0f, 0.0f, 0.0f, kCameraTilt, rwCOMBINEPRECONCAT);
    }
    BuildMenus();
    // Fades in only when the previous screen ended on a fade-out; otherwise the fade is left as it
    // is.
    if (FadeGetState() == FADE_OUT)
        FadeSetState(FADE_IN);
    ResetLetterFXTextures();
    GCMemCardInitialized = 1;
}

int MainMenuIsMainMenu() { return MainMenuMode == MAINMENU_GAMEMODES || MainMenuMode == MAINMENU_OPTIONS; }

// The rotating sign over the main-menu picture, lit brighter than the rest of the world.
static void DrawSign()
{
    // The pole is drawn first, under the normal light; the brighter light is meant for the head
    // alone.
    if (SignPole1)
        RpClumpRender(SignPole1);
    if (IntroWorld.ambient)
        SetLightColor(IntroWorld.ambient, 0.6f, 0.6f, 0.6f);
    if (IntroWorld.directional)
        SetLightColor(IntroWorld.directional, 1.0f, 1.0f, 1.0f);
    if (SignHighPart) {
        RpClumpRender(SignHighPart);
        // Turned after drawing, about the model's own axis and by deltaTime degrees, so at
        // deltaTime 1 a full turn takes 360 draws.
        ClumpRotate(SignHighPart, 0.0f, 0.0f, 1.0f, deltaTime, rwCOMBINEPRECONCAT);
    }
    if (IntroWorld.ambient)
        SetLightColor(IntroWorld.ambient, 0.4f, 0.4f, 0.4f);
    if (IntroWorld.directional)
        SetLightColor(IntroWorld.directional, 0.75f, 0.75f, 0.75f);
}

// Steps 1 to 3 of a frame: the camera, the frame begun, the picture and sign or the backdrop.
static void DrawScene()
{
    RwCamera* camera = IntroWorld.camera;
    if (camera) {
        // The matrix is rebuilt for each scene. Without the replace, the tilt would add up from
        // frame to frame. The bowler screens get no tilt and look straight ahead.
        CameraTranslate(camera, 0.0f, 0.0f, kCameraZ, rwCOMBINEREPLACE);
        if (MainMenuIsMainMenu())
            CameraRotate(camera, 1.0f, 0.0f, 0.0f, kCameraTilt, rwCOMBINEPRECONCAT);
    }
    RenderStart(IntroWorldPointer, 1);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    RenderWorld(IntroWorld.world);
    if (MainMenuIsMainMenu()) {
        if (MainMenuRaster)
            SplashDrawRaster(MainMenuRaster, Scale2DX(1.0f), Scale2DY(1.0f));
        // The frame is closed and reopened around a depth-only clear. The picture's colours stay,
        // but the depth written so far no longer hides the sign drawn over it.
        RenderEnd(IntroWorldPointer, 0);
        if (camera) {
            RwRGBA clear = {0, 0, 0, 0};
            RwCameraClear(camera, &clear, rwCAMERACLEARZ);
        }
        RenderStart(IntroWorldPointer, 0);
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        DrawSign();
    } else {
        RenderMainMenuBackgroundTiles(IntroWorldPointer, BackgroundTile, 255);
        if (AddBowlerObject)
            RpClumpRender(AddBowlerObject);
    }
}

// Greys the bowler-setup rows the roster and the game mode do not allow.
static void RosterRules()
{
    int used = 0;
    for (int i = 0; i < MAX_BOWLERS; i++)
        used += Bowlers[i].inUse ? 1 : 0;
    const int full = used >= MAX_BOWLERS;
    MenuProhibitItem(&AddBowlerMenu, SETUP_ADD, full);
    MenuProhibitItem(&AddBowlerMenu, SETUP_LOAD, full);
    // CPU bowlers are also barred from golf and practice, whatever room the roster has.
    MenuProhibitItem(&AddBowlerMenu, SETUP_ADDCPU,
                     full || MainMenuGameState == GM_GOLF || MainMenuGameState == GM_PRACTICE);
    // The first place stands for the whole roster: if it is empty, there is taken to be nobody to
    // edit or remove. This relies on the roster being filled from the front.
    MenuProhibitItem(&AddBowlerMenu, SETUP_EDIT, !Bowlers[0].inUse);
    MenuProhibitItem(&AddBowlerMenu, SETUP_REMOVE, !Bowlers[0].inUse);
}

static void GameModeState()
{
    HelpClearMessages();
    MenuDraw(&MainMenu, 1);
    HelpDrawText(0);
    // The menu is still drawn under a box or the pause menu but takes no input then, so one press
    // cannot act on both.
    if (!GameErrorDisplay && !PauseMenuIsPaused())
        MenuProcess(&MainMenu, CurrentPad);
}

static void RestoreOptions()
{
    MusicScheme = MusicSchemeTemp;
    MusicVolume = MusicVolumeTemp;
    EffectVolume = EffectVolumeTemp;
    AutoSaveStatus = AutoSaveStatusTemp;
    BigHeadMode = BigHeadModeTemp;
    OilDispersion = OilDispersionTemp;
    // Restoring the variables alone would not be heard; this applies the old music settings to the
    // stream.
    StreamSetVolume();
}

static void OptionsState()
{
    HelpClearMessages();
    MenuDraw(&OptionsMenu, 1);
    // A locked Big Head row can still be selected, and while it is, the help explains how to
    // unlock it.
    if (OptionsMenu.activeItem == BigHeadButtonIndex && !UnlockableIsUnlocked(UNLOCK_BIG_HEAD, nullptr)) {
        MenuStyle[4].drawBackground = MenuDrawBGBox;
        UnlockableSetHelp(UNLOCK_BIG_HEAD, 0.25f, 0.5f, 0.4f, 0.0f);
        UnlockableDrawHelp();
    }
    HelpDrawText(0);
    // The options stay on screen until the box is answered or times out, and a waiting exit
    // request is held back with them.
    if (GameErrorDisplay)
        return;
    if (ExitingOptionsMenu) {
        ExitingOptionsMenu = 0;
        MainMenuMode = MAINMENU_GAMEMODES;
    }
    // A result of 0 is treated as backing out, so the saved copies are put back. The "Done" row
    // goes through MainMenuSetMainMenu instead and keeps the changes.
    if (!MenuProcess(&OptionsMenu, CurrentPad)) {
        RestoreOptions();
        MainMenuMode = MAINMENU_GAMEMODES;
    }
}

// Draws one frame and runs the current menu's input. Returns 1 on the frame where a fade
// completes, otherwise NonFadeExit.
int MainMenuRender()
{
    DrawScene();
    RosterRules();
    switch (MainMenuMode) {
    case MAINMENU_GAMEMODES:
        GameModeState();
        break;
    case MAINMENU_OPTIONS:
        OptionsState();
        break;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        MainMenuRosterState(MainMenuMode);
        break;
    default:
        DPRINTF("MainMenuRender():  ILLEGAL MENU MODE!\n");
        break;
    }
    if (FadeComplete()) {
        // The frame is finished under the old mode, and the new mode first shows on the next call.
        RenderEnd(IntroWorldPointer, 1);
        if (FadeToMode != 0) {
            MainMenuMode = FadeToMode;
            FadeToMode = 0;
        }
        return 1;
    }
    RenderEnd(IntroWorldPointer, 1);
    return NonFadeExit;
}

// Must be called while a frame is open, for instance from a menu action. It finishes that frame,
// shows two more, and then opens another, so that the RenderEnd in MainMenuRender still has a
// frame to close.
void MainMenuDrawFrame()
{
    RenderEnd(IntroWorldPointer, 1);
    for (int i = 0; i < 2; i++) {
        DrawScene();
        RenderEnd(IntroWorldPointer, 1);
    }
    DrawScene();  // the frame the caller is drawing goes on
}

void MainMenuHandle()
{
    // Greys the Autosave row while there is no card to save to; EraseStep likewise reads 0 as a
    // card being present.
    MenuProhibitItem(&OptionsMenu, OPTIONS_AUTOSAVE, MemCardGetInsertedStatus(0) != 0);
    // The demo countdown runs only on the main menu and starts over on any input. In the other
    // modes it is reset each time, so returning to the main menu begins a full wait.
    if (MainMenuMode == MAINMENU_GAMEMODES) {
        if (InputCheck(PADID_ALL, IM_ANYINPUT, 0)) {
            DemoCountdownReset();
        } else if (DemoCountdownComplete()) {
            FadeSetState(FADE_OUT);
            GameMode = GM_DEMO;
        }
    } else {
        DemoCountdownReset();
    }
    MemCardUpdate();
}

// --- menu actions -------------------------------------------------------------------------------

void MainMenuSetGameMode(int item)
{
    // Row 0 gives GM_OPENPLAY itself; "Challenge", at index 3, gives GM_OPENPLAY + 3. The bowler
    // setup opens once the fade-out has completed.
    MainMenuGameState = GM_OPENPLAY + item;
    FadeToMode = MAINMENU_SETUP;
    FadeSetBGTileMode(0);
    FadeSetState(FADE_OUT);
}

void MainMenuSetOptions(int)
{
    // The copies have to be taken before the mode changes, because the options menu writes
    // straight to the live values.
    MusicSchemeTemp = MusicScheme;
    MusicVolumeTemp = MusicVolume;
    EffectVolumeTemp = EffectVolume;
    AutoSaveStatusTemp = AutoSaveStatus;
    BigHeadModeTemp = BigHeadMode;
    OilDispersionTemp = OilDispersion;
    ExitingOptionsMenu = 0;
    MainMenuMode = MAINMENU_OPTIONS;
}

void MainMenuSetMusicVolume(int) { StreamSetVolume(); }

void MainMenuCredits(int)
{
    GameMode = GM_CREDITS;
    FadeSetState(FADE_OUT);
}

void MainMenuCompleted(int)
{
    // Records the device behind the last input before the fade begins, when that is still the
    // press on "Play Game".
    LastMainMenuButton = InputLastDevice();
    // GameMode is set right away, although this screen keeps drawing until the fade-out ends and
    // MainMenuRender returns 1.
    GameMode = GM_STAGESELECT;
    FadeSetBGTileMode(1);
    FadeSetState(FADE_OUT);
}

void MainMenuReturnToMainMenu(int)
{
    FadeToMode = MAINMENU_GAMEMODES;
    FadeSetBGTileMode(0);
    FadeSetState(FADE_OUT);
    GameErrorMenuDeactivate(0);
}

// --- card boxes ---------------------------------------------------------------------------------

static const char16_t kNotice[] = u"Notice";
static const char16_t kWithoutSaving[] = u"Continue without saving";
static const char16_t kWithoutLoading[] = u"Continue without loading";
static const char16_t kRetry[] = u"Retry";
static const char16_t kFormatCard[] = u"Format Memory Card";
static const char16_t kNoData[] = u"No data on Memory Card. Create new save game?";
static const char16_t kErased[] = u"The Pinvale Bowling file has been erased.";
static const char16_t kBowlersCorrupt[] = u"The Pinvale Bowling Bowlers save file on the Memory Card in Slot A "
                                          u"contains corrupted data.  The File must be erased.";
static const char16_t kSettingsCorrupt[] = u"The Pinvale Bowling Settings save file on the Memory Card in Slot A "
                                           u"contains corrupted data.  The File must be erased.";
static const float kWideBox = 0.75f;

static void RetryScanCard(int item);

// A notice is built in a fixed order: Box starts it afresh, Button adds rows to it, and
// GameErrorMenuActivate shows it. An activation time of 0 means it does not time out.
static void Box(const char16_t* headline, const char16_t* message) { GameErrorMenuCreate(headline, message); }

static void Button(const char16_t* label, void (*action)(int)) { MenuAddButton(&GameErrorMenu, label, action); }

static void WithoutSaving(void (*action)(int), int loading)
{
    Button(loading ? kWithoutLoading : kWithoutSaving, action);
}

// The existence and soundness checks switch auto-save off when they fail to read; the option
// keeps the value it had.
static int SettingsExist()
{
    const int keep = AutoSaveStatus;
    const int exists = MemoryCardDoesSettingsExist();
    AutoSaveStatus = keep;
    return exists;
}

// Despite the callee's name, a result of 1 is what counts as sound here; other results lead to the
// erase notice.
static int SettingsSound()
{
    const int keep = AutoSaveStatus;
    const int sound = MemoryIsSettingsCorrupt() == 1;
    AutoSaveStatus = keep;
    return sound;
}

// The caller supplies what follows formatting and what follows declining, so the options and the
// bowler screens share one notice. "Retry" goes to RetryScanCard, which looks at the card again.
void MainMenuFormatNotice(void (*format)(int), void (*withoutSaving)(int), int loading)
{
    Box(kNotice, TextGetString(5));
    Button(kFormatCard, format);
    WithoutSaving(withoutSaving, loading);
    Button(kRetry, RetryScanCard);
    GameErrorMenuActivate(0);
    MemorycardSetKillBoxOn();
}

void MainMenuDamagedNotice(void (*withoutSaving)(int), int loading)
{
    Box(kNotice, TextGetString(6));
    WithoutSaving(withoutSaving, loading);
    Button(kRetry, RetryScanCard);
    GameErrorMenuActivate(0);
    MemorycardSetKillBoxOn();
}

void MainMenuWrongDeviceNotice(void (*withoutSaving)(int), int loading)
{
    Box(kNotice, TextGetString(7));
    WithoutSaving(withoutSaving, loading);
    Button(kRetry, RetryScanCard);
    GameErrorMenuActivate(0);
    MemorycardSetKillBoxOn();
}

// "NO" also switches auto-save off, through AutoSaveToggleCancel; "YES" runs the format step the
// caller chose.
void MainMenuFormatQuestion(void (*yes)(int))
{
    Box(u"Format", MemoryCardGetFormatMessage(MemCardGetCurrentCard()));
    Button(u"NO", AutoSaveToggleCancel);
    Button(u"YES", yes);
    GameErrorMenuActivate(0);
    MemorycardSetKillBoxOn();
}

void MainMenuBowlersEraseNotice(void (*withoutSaving)(int), int loading)
{
    Box(kNotice, kBowlersCorrupt);
    Button(u"Erase file", MainMenuEraseFile);
    WithoutSaving(withoutSaving, loading);
    Button(kRetry, nullptr);
    GameErrorMenuActivate(0);
}

void MainMenuSettingsEraseNotice(void (*withoutSaving)(int))
{
    Box(kNotice, kSettingsCorrupt);
    Button(u"Erase file", MainMenuEraseFileSetting);
    WithoutSaving(withoutSaving, 0);
    Button(kRetry, nullptr);
    GameErrorMenuActivate(0);
}

void MainMenuErasedNotice()
{
    Box(kNotice, kErased);
    Button(u"OK", AutoSaveToggleCancel);
    GameErrorMenuActivate(0);
}

// Results without a case of their own get the current card's general save-failure text, so the
// notice has a message for unexpected codes too.
const char16_t* MainMenuSaveFailureMessage(int result)
{
    switch (result) {
    case DEVICE_RESULT_NOCARD:
        return u"No Memory Card Present";
    case DEVICE_RESULT_NEEDSFORMAT:
        return u"Memory Card Not Formatted";
    case DEVICE_RESULT_WRONGENCODING:
        return MemoryCardGetWrongEncodingMessage();
    case DEVICE_RESULT_DAMAGED:
        return MemoryCardGetBrokenMessage();
    case DEVICE_RESULT_WRONGDEVICE:
        return MemoryCardGetWrongDeviceMessage();
    case DEVICE_RESULT_CANCELLED:
        return u"Someone cancelled my save!";
    default:
        return MemoryCardGetSaveFail(MemCardGetCurrentCard());
    }
}

void MainMenuSaveFailureNotice(int result)
{
    Box(kNotice, MainMenuSaveFailureMessage(result));
    // Continuing without saving goes through MainMenuFormatCancel, which turns auto-save off and
    // picks the screen to return to.
    Button(kWithoutSaving, MainMenuFormatCancel);
    Button(kRetry, nullptr);
    GameErrorMenuActivate(0);
}

void MainMenuFreeSpaceNotice(const char16_t* message)
{
    Box(kNotice, message);
    MenuSetMinWidth(&GameErrorMenu, kWideBox);
    Button(kWithoutSaving, MainMenuFormatCancel);
    Button(kRetry, nullptr);
    GameErrorMenuActivate(0);
}

void MainMenuFormatFailureNotice()
{
    Box(u"Format", MemoryCardGetFormatFail(MemCardGetCurrentCard()));
    Button(TextGetString(15), MainMenuFormatCancel);
    GameErrorMenuActivate(0);
}

// "Saving" for 60 frames, shown for two frames before the write is queued.
static void ShowSaving()
{
    Box(u"Saving", MemoryCardGetSavingMessage(MemCardGetCurrentCard()));
    GameErrorMenuActivate(60.0f);
    MainMenuDrawFrame();
}

// Handles "Done" in the options. The changed values stay, the exit is requested, and with
// auto-save on the settings are written. The exit itself waits in OptionsState until the saving
// box, or a notice that replaces it, has gone.
void MainMenuSetMainMenu(int)
{
    MainMenuSetMusicVolume(0);
    ExitingOptionsMenu = 1;
    const int exists = SettingsExist();
    // Free space matters only when the file has yet to be created; an existing one is written in
    // place.
    if (!exists && AutoSaveStatus && !MemCardEnoughSpaceToCreateSave(0)) {
        MainMenuFreeSpaceNotice(MemoryCardGetFreeSpaceFailSettings(0));
        // The steps that follow from the notice ask for the current card, so it is pointed at the
        // card the settings belong to.
        MemCardSetCurrentCard(0);
        return;
    }
    if (!AutoSaveStatus)
        return;
    ShowSaving();
    MemCardCreateUnlocableFile(nullptr, 0, MainMenuSaveSettingsCallback, nullptr);
}

void MainMenuSaveSettingsCallback(DEVICERESULT result)
{
    if (result == DEVICE_RESULT_DONE)
        AutoSaveStatus = 1;
    else
        MainMenuSaveFailureNotice(result);
}

// Used after a format, whose box has no time limit. That box is closed here before the success
// message goes up for 120 frames.
void MainMenuSaveSettingsCallbackKillBox(DEVICERESULT result)
{
    if (result != DEVICE_RESULT_DONE) {
        MainMenuSaveFailureNotice(result);
        return;
    }
    GameErrorMenuDeactivate(0);
    AutoSaveStatus = 1;
    Box(u"Save", MemoryCardGetSaveSuccess(MemCardGetCurrentCard()));
    GameErrorMenuActivate(120.0f);
}

// Runs after the switch has already changed AutoSaveStatus, so 0 means it was just turned off and
// there is nothing to check. Turning it on looks for a sound settings file; if there is none, a
// notice asks what to do.
void AutoSaveToggleCallback(int)
{
    if (!AutoSaveStatus)
        return;
    // Taken before the file checks below, and used further down to recognise a card that needs
    // formatting.
    const int status = MemoryCardGetStatus();
    AutoSaveStatus = 1;
    const int exists = SettingsExist();
    if (exists && SettingsSound())
        return;
    if (exists) {
        MainMenuSettingsEraseNotice(AutoSaveDisableSave);
        return;
    }
    // The card's problems are tested in turn and the first match chooses the notice. Reaching the
    // last branch means none was found and just the settings file is missing, so creating one is
    // offered.
    if (MemCardIsWrongEncoding()) {
        Box(kNotice, MemoryCardGetWrongEncodingMessage());
        Button(kFormatCard, MainMenuFormatPromptSettings);
        Button(kWithoutSaving, AutoSaveToggleCancel);
        Button(kRetry, nullptr);
        GameErrorMenuActivate(0);
    } else if (MemCardIsWrongDevice()) {
        Box(kNotice, MemoryCardGetWrongDeviceMessage());
        Button(kWithoutSaving, AutoSaveToggleCancel);
        Button(kRetry, nullptr);
        GameErrorMenuActivate(0);
    } else if (MemCardIsExpired()) {
        MainMenuDamagedNotice(AutoSaveToggleCancel, 0);
    } else if (MemCardIsCardBroken()) {
        MainMenuFormatNotice(MainMenuFormatPromptSettings, AutoSaveToggleCancel, 0);
    } else if (status == 5) {
        MainMenuFormatNotice(AutoSaveToggleConfirm, AutoSaveDisableSave, 0);
    } else {
        Box(kNotice, kNoData);
        Button(u"YES", AutoSaveToggleConfirm);
        Button(u"NO", AutoSaveToggleCancel);
        GameErrorMenuActivate(0);
    }
    MemorycardSetKillBoxOn();
}

// Reads the card's state afresh, because the card may have been changed while the question was up.
// Each problem switches auto-save off before its notice, except for an unformatted card, which
// leads to the format question.
void AutoSaveToggleConfirm(int)
{
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    const int card = MemCardGetCurrentCard();
    const int status = MemoryCardGetStatus();
    if (status == 6) {
        AutoSaveStatus = 0;
        MainMenuDamagedNotice(AutoSaveDisableSave, 0);
    } else if (status == 7) {
        AutoSaveStatus = 0;
        MainMenuWrongDeviceNotice(AutoSaveDisableSave, 0);
    } else if (!MemCardEnoughSpaceToCreateSave(card)) {
        AutoSaveStatus = 0;
        MainMenuFreeSpaceNotice(MemoryCardGetFreeSpaceFailSettings(card));
    } else if (MemCardGetFormatStatus(card) == 1) {
        // Reached from the Autosave switch: the format is followed by the SETTINGS write.
        MainMenuFormatQuestion(MainMenuFormatCardSettings);
    } else {
        // The box is drawn before the write is queued. The callback then confirms auto-save or
        // replaces the box with a failure notice.
        ShowSaving();
        MemCardCreateDir(card, MainMenuSaveSettingsCallback);
    }
}

void AutoSaveToggleCancel(int)
{
    AutoSaveStatus = 0;
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
}

void AutoSaveDisableSave(int item) { AutoSaveToggleCancel(item); }

// Leaves a failed or declined save with auto-save off. From the options the pending exit is
// dropped, so the player stays there; the load confirmation keeps its mode, and other modes go to
// the save menu.
void MainMenuFormatCancel(int)
{
    MenuSetActiveItem(&MemoryCardDisplay, -1);
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    if (MainMenuMode == MAINMENU_OPTIONS)
        ExitingOptionsMenu = 0;
    else if (MainMenuMode != MAINMENU_LOADCONFIRM)
        MainMenuMode = MAINMENU_SAVEMENU;
    AutoSaveStatus = 0;
    // The saved copy is cleared as well. Otherwise backing out of the options would restore it and
    // turn auto-save on again.
    AutoSaveStatusTemp = 0;
}

// Reads the card's status again and puts up the notice that fits it: 5 or 9 offers formatting, 6
// reports damage, 7 a wrong device. Other statuses raise no new notice.
static void RetryScanCard(int)
{
    const int status = MemoryCardGetStatus();
    if (status == 5 || status == 9) {
        // From the options the format is followed by the SETTINGS write.
        MainMenuFormatNotice(MainMenuMode == MAINMENU_OPTIONS ? MainMenuFormatPromptSettings : MainMenuFormatPrompt,
                             AutoSaveDisableSave, 0);
    } else if (status == 6) {
        AutoSaveStatus = 0;
        MainMenuDamagedNotice(AutoSaveDisableSave, 0);
    } else if (status == 7) {
        AutoSaveStatus = 0;
        MainMenuWrongDeviceNotice(AutoSaveDisableSave, 0);
    }
}

void MainMenuFormatPrompt(int) { MainMenuFormatQuestion(MainMenuFormatCard); }
void MainMenuFormatPromptSettings(int) { MainMenuFormatQuestion(MainMenuFormatCardSettings); }

// Starts the format only when the card's format status is 1; otherwise it returns with the
// question still up. The callback decides what comes next, a settings write or the bowler save
// flow.
static void FormatStep(MemCardCallback callback)
{
    const int card = MemCardGetCurrentCard();
    if (MemCardGetFormatStatus(card) != 1)
        return;
    MemorycardSetKillBoxOff();
    GameErrorMenuDeactivate(0);
    Box(u"Formatting", MemoryCardGetFormattingMessage(card));
    // No time limit, since the length of the format is not known; the box must be drawn before
    // MemCardFormat is called.
    GameErrorMenuActivate(0);
    MainMenuDrawFrame();
    // Auto-save stays off during the format. From the options it comes back on only after the
    // settings write that follows has succeeded.
    AutoSaveStatus = 0;
    MemCardFormat(card, callback);
    // Outside the options the mode changes to MAINMENU_BUSY for the length of the format. The
    // options keep their mode, which MainMenuFormatCancel later uses to find the way back.
    if (MainMenuMode != MAINMENU_OPTIONS)
        MainMenuMode = MAINMENU_BUSY;
}

void MainMenuFormatCard(int) { FormatStep(MainMenuFormatCallback); }
void MainMenuFormatCardSettings(int) { FormatStep(MainMenuFormatCallbackSettings); }

// A finished format leaves an empty card, so the settings are written next. The "Formatting" box
// stays up until MainMenuSaveSettingsCallbackKillBox closes it.
void MainMenuFormatCallbackSettings(DEVICERESULT result)
{
    if (result == DEVICE_RESULT_DONE) {
        MemCardCreateUnlocableFile(nullptr, 0, MainMenuSaveSettingsCallbackKillBox, nullptr);
        return;
    }
    AutoSaveStatus = 0;
    MainMenuFormatFailureNotice();
}

// The erased notice only when the file is gone from a card that is still there; otherwise the
// erase notice stays up for another try or the way out.
static void EraseStep(bool bowlers)
{
    if (bowlers)
        MemoryCardEraseBowlerFile(0);
    else
        MemoryCardEraseSettingsFile(0);
    GameErrorMenuDeactivate(0);
    // The existence checks can switch auto-save off, so its value is held over them.
    const int keep = AutoSaveStatus;
    const int present = MemCardGetInsertedStatus(0) == 0;
    // A missing file counts as erased only with the card present. If the card were pulled out
    // during the erase, the file would look gone although it is still on the card.
    const int gone = present && !(bowlers ? MemoryCardDoesBowlersExist() : MemoryCardDoesSettingsExist());
    AutoSaveStatus = keep;
    if (!gone) {
        if (bowlers)
            MainMenuBowlersEraseNotice(AutoSaveDisableSave, 0);
        else
            MainMenuSettingsEraseNotice(AutoSaveDisableSave);
        return;
    }
    // The erased notice's "OK" runs AutoSaveToggleCancel, so auto-save is off after an erase until
    // the player turns it on again.
    MemorycardSetKillBoxOn();
    MainMenuErasedNotice();
}

void MainMenuEraseFile(int) { EraseStep(true); }
void MainMenuEraseFileSetting(int) { EraseStep(false); }
