// Stage select: the carousel of eight two-faced boxes over the menu backdrop.
#include "frontend/stageselect.h"

#include "rpworld.h"
#include "rwcore.h"

#include <cstdio>

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "match/scene.h"  // CurrentLevel, BackgroundTile
#include "menu/fade.h"
#include "menu/helpbar.h"
#include "menu/menu.h"
#include "physics/oil.h"
#include "rules/unlockables.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "frontend/mainmenu.h"  // IntroWorldPointer, RenderMainMenuBackgroundTiles, MainMenuGameState
#include "standin/standin.h"
#include "text/font.h"
#include "text/textstring.h"

// Runs a carousel of two-faced boxes from which the player picks a stage. CurrentSelection and the
// AlternateStage entry of that box index this table to give the stage in front; the same box and
// face indices find its picture and material. StageSelectHandle reads input and advances one turn
// or flip at a time. Confirming or cancelling sets ExitMode and starts the fade-out, and
// StageSelectRender enters that mode when the fade ends. The models have to be loaded before
// StageSelectInit, which puts them back to their saved transforms.
const int StageSelectionLevels[STAGESELECT_BOXES][STAGESELECT_FACES] = {
    {0, 1}, {14, 15}, {12, 13}, {10, 11}, {8, 9}, {6, 7}, {4, 5}, {2, 3},
};
const char* const StageSelectMapNames[STAGESELECT_BOXES][STAGESELECT_FACES] = {
    {"STANDARD", "COSMIC"}, {"JAPAN", "JAPANN"}, {"WEST", "WESTN"},       {"MOON", "MARS"},
    {"CASTLE", "CASTLEN"},  {"EGYPT", "EGYPTN"}, {"TROPICS", "TROPICSN"}, {"PIRSHIP", "PIRSHIPN"},
};

RpClump* LevelBoxes[STAGESELECT_BOXES];
RpAtomic* LevelBoxesAtomics[STAGESELECT_BOXES];
// Written when a box is loaded and read by StageSelectInit. The entry of a box that failed to load
// is not used, because its LevelBoxes pointer is null.
static RwMatrix LevelBoxesMatrices[STAGESELECT_BOXES];
RwTexture* pStageSelectMaps[STAGESELECT_BOXES][STAGESELECT_FACES];
RwTexture* LockedMap = nullptr;
RpClump* StageSelectObject = nullptr;

int CurrentSelection = 0;
int AlternateStage[STAGESELECT_BOXES];
int StageSelectMovementType = STAGESELECT_STILL;
float RealDegrees = 0.0f;
float LastRealDegrees = 0.0f;
float RotateAmount = 0.0f;
int ExitMode = GM_STAGESELECT;

static const char kImagePath[] = "ART\\STAGESEL\\";

// The overlay texture and model of each interface language.
struct StageSelectLanguageAssets {
    const char* overlayTexture;
    const char* overlayModel;
};
static const StageSelectLanguageAssets kLanguageAssets[LANGUAGE_COUNT] = {
    {"OVERLAYX", "ART\\STAGESEL\\STAGESEX.RWS"},   {"SOVERLAR", "ART\\STAGESEL\\STAGESERUS.RWS"},
    {"SOVERLAS", "ART\\STAGESEL\\STAGESESPA.RWS"}, {"SOVERLAI", "ART\\STAGESEL\\STAGESEITA.RWS"},
    {"SOVERLAF", "ART\\STAGESEL\\STAGESEFRE.RWS"}, {"SOVERLAG", "ART\\STAGESEL\\STAGESEGER.RWS"},
};

static const StageSelectLanguageAssets& LanguageAssets()
{
    // The language indexes the table directly, so a value outside it falls back to the first
    // entry.
    const int language = Font_GetLanguage();
    return kLanguageAssets[language >= 0 && language < LANGUAGE_COUNT ? language : 0];
}

enum {
    SOUND_SELECT = 1,
    SOUND_CANCEL = 2,
    SOUND_MOVE = 3,
    TEXT_SELECT = 73,
    TEXT_CANCEL = 74,
    TEXT_CHANGE = 75,
};

// Eight boxes share 360 degrees, so one place is 45 and has to change with STAGESELECT_BOXES. At a
// deltaTime of 1 a turn takes 45 / 1.5 = 30 frames and a flip 180 / 3 = 60.
static const float kTurnDegrees = 45.0f;   // one box
static const float kTurnStep = 1.5f;       // degrees per frame
static const float kFlipDegrees = 180.0f;  // to the other face
static const float kFlipStep = 3.0f;

static void Sound(int sfx) { PlaySFX(static_cast<SFXENUM>(sfx), AUDIO_NO_ID, 0, 0.0f, 0.0f); }

// The material showing face f of a box, NULL when the geometry has no such material.
static RpMaterial* FaceMaterial(int box, int face)
{
    RpAtomic* atomic = LevelBoxesAtomics[box];
    RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
    // Face 0 uses material 0 and face 1 uses material 2, so a geometry with two materials has a
    // result for face 0 and null for face 1.
    if (!geometry || RpGeometryGetNumMaterials(geometry) <= face * 2)
        return nullptr;
    return RpGeometryGetMaterial(geometry, face * 2);
}

static bool StageOpen(int stage)
{
    // The no-stage value is ruled out first, so -1 does not reach the unlock query as an item.
    return stage != STAGESELECT_NO_STAGE && UnlockableIsUnlocked(static_cast<UNLOCKABLE>(stage), nullptr) != 0;
}

int StageSelectFrontStage()
{
    // An index out of range is read as box 0. With box 1 in front and its AlternateStage at 1, the
    // result is stage 15.
    const int box = CurrentSelection >= 0 && CurrentSelection < STAGESELECT_BOXES ? CurrentSelection : 0;
    return StageSelectionLevels[box][AlternateStage[box] ? 1 : 0];
}

static void ReleaseTexture(RwTexture** texture)
{
    if (*texture)
        RwTextureDestroy(*texture);
    *texture = nullptr;
}

void StageSelectLoadTextures()
{
    RwImageSetPath(kImagePath);
    for (int box = 0; box < STAGESELECT_BOXES; box++)
        for (int face = 0; face < STAGESELECT_FACES; face++) {
            // The old handle is released before the slot is reused, so the function can be called
            // again without losing a reference. A read that fails leaves the slot null.
            ReleaseTexture(&pStageSelectMaps[box][face]);
            if (StageSelectMapNames[box][face])
                pStageSelectMaps[box][face] = RwTextureRead(StageSelectMapNames[box][face], nullptr);
        }
    ReleaseTexture(&LockedMap);
    LockedMap = RwTextureRead("LOCKED", nullptr);
    // Found by name by the overlay model's materials; no handle is kept.
    if (RwTexture* overlay = RwTextureRead(LanguageAssets().overlayTexture, nullptr))
        RwTextureDestroy(overlay);
    if (RwTexture* x = RwTextureRead("X", nullptr))
        RwTextureDestroy(x);
}

static void DestroyModels()
{
    // The atomic pointers were taken from the clumps, so they are cleared with them and cannot
    // outlive the models.
    for (int box = 0; box < STAGESELECT_BOXES; box++) {
        DestroyClump(LevelBoxes[box]);
        LevelBoxes[box] = nullptr;
        LevelBoxesAtomics[box] = nullptr;
    }
    DestroyClump(StageSelectObject);
    StageSelectObject = nullptr;
}

void StageSelectLoadGeometry()
{
    DestroyModels();
    // The array size of kImagePath includes its terminator: 13 characters of path, 8 of a name
    // such as BOX8.DFF and the terminator need 22 of the 30 bytes.
    char path[sizeof(kImagePath) + 16];
    for (int box = 0; box < STAGESELECT_BOXES; box++) {
        std::snprintf(path, sizeof(path), "%sBOX%d.DFF", kImagePath, box + 1);
        RpClump* clump = CreateClump(const_cast<char*>(kImagePath), path, IntroWorldPointer, 0);
        // A box without a model keeps the null pointers set by DestroyModels. It is not drawn, but
        // its place on the carousel still counts and can still be selected.
        if (!clump)
            continue;
        // Stays null when the clump has no atomic; FaceMaterial then returns null.
        RpAtomic* atomic = nullptr;
        RpClumpForAllAtomics(clump, GetAtomic, &atomic);
        LevelBoxes[box] = clump;
        LevelBoxesAtomics[box] = atomic;
        // The half turn comes before the copy, so it is part of the saved transform and
        // StageSelectInit does not have to apply it again.
        ClumpRotate(clump, 0.0f, 1.0f, 0.0f, 180.0f, rwCOMBINEPOSTCONCAT);
        RwMatrixCopy(&LevelBoxesMatrices[box], RwFrameGetMatrix(RpClumpGetFrame(clump)));
    }
    StageSelectObject = CreateClump(const_cast<char*>(kImagePath), const_cast<char*>(LanguageAssets().overlayModel),
                                    IntroWorldPointer, 0);
}

void StageSelectInit()
{
    // Only a fade still in the fade-out state is turned round; another state is left as it is.
    if (FadeGetState() == FADE_OUT)
        FadeSetState(FADE_IN);
    CurrentSelection = 0;
    StageSelectMovementType = STAGESELECT_STILL;
    RealDegrees = LastRealDegrees = RotateAmount = 0.0f;
    for (int box = 0; box < STAGESELECT_BOXES; box++) {
        AlternateStage[box] = 0;
        if (!LevelBoxes[box])
            continue;
        RwFrame* frame = RpClumpGetFrame(LevelBoxes[box]);
        // Replacing the transform discards the turns and flips of an earlier visit. Without it the
        // boxes would not match the selection and faces reset here.
        RwFrameTransform(frame, &LevelBoxesMatrices[box], rwCOMBINEREPLACE);
        RwFrameUpdateObjects(frame);
    }
    // Replacing also makes the camera position absolute, so repeated visits do not push it further
    // back.
    if (IntroWorldPointer && IntroWorldPointer->camera)
        CameraTranslate(IntroWorldPointer->camera, 0.0f, 0.0f, -950.0f, rwCOMBINEREPLACE);
    ExitMode = GM_STAGESELECT;
}

// The texture each face material shows: LOCKED on a locked face, else the face's own picture
// (a missing picture leaves the material as it is).
static void ApplyFaces(int box)
{
    for (int face = 0; face < STAGESELECT_FACES; face++) {
        RpMaterial* material = FaceMaterial(box, face);
        if (!material)
            continue;
        if (!StageOpen(StageSelectionLevels[box][face]))
            RpMaterialSetTexture(material, LockedMap);
        else if (pStageSelectMaps[box][face])
            RpMaterialSetTexture(material, pStageSelectMaps[box][face]);
    }
}

int StageSelectRender()
{
    _BSPWorld* world = IntroWorldPointer;
    RenderStart(world, 1);
    RenderMainMenuBackgroundTiles(world, BackgroundTile, 255);

    for (int box = 0; box < STAGESELECT_BOXES; box++) {
        if (!LevelBoxes[box])
            continue;
        // Textures are chosen again before each draw, so a change in what is unlocked shows on the
        // next frame.
        ApplyFaces(box);
        RpClumpRender(LevelBoxes[box]);
    }

    const int stage = StageSelectFrontStage();
    // StageOpen is also false for a face without a stage, hence the second test. The unlock help
    // waits until the carousel is still because the stage in front changes halfway through a
    // movement.
    if (!StageOpen(stage) && stage != STAGESELECT_NO_STAGE && StageSelectMovementType == STAGESELECT_STILL) {
        MenuStyle[4].drawBackground = nullptr;
        UnlockableSetHelp(static_cast<UNLOCKABLE>(stage), 0.498f, 0.505f, 0.4f, 0.0f);
        UnlockableDrawHelp();
    }

    if (world && world->world)
        RenderWorld(world->world);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void*>(rwTEXTUREADDRESSCLAMP));
    // The overlay is drawn at full ambient light, and the light is set to 0.4 after it so that the
    // raised level does not carry over to later drawing.
    if (world && world->ambient)
        SetLightColor(world->ambient, 1.0f, 1.0f, 1.0f);
    if (StageSelectObject)
        RpClumpRender(StageSelectObject);
    if (world && world->ambient)
        SetLightColor(world->ambient, 0.4f, 0.4f, 0.4f);

    HelpClearMessages();
    HelpAddMessage(nullptr, u"\x08%c\x08%c %s", InputGetButtonFontIndex(IM_MENUSELECTIONLEFT, 1),
                   InputGetButtonFontIndex(IM_MENUSELECTIONUP, 1), TextGetString(TEXT_CHANGE));
    HelpAddMessage(StageSelectComplete, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0),
                   TextGetString(TEXT_SELECT));
    HelpAddMessage(StageSelectCancel, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUCANCEL, 0),
                   TextGetString(TEXT_CANCEL));
    HelpDrawText(0);

    // The result is taken here but acted on after RenderEnd, so the frame is closed before the
    // game mode changes.
    const int faded = FadeComplete();
    RenderEnd(world, 1);
    if (faded) {
        // CurrentLevel was fixed when the stage was confirmed: the carousel may still have been
        // turning during the fade, and the box in front now need not be the one chosen.
        GameMode = ExitMode;
        return 1;
    }
    MemCardUpdate();
    return 0;
}

// Starts the movement of the first pressed direction (held directions repeat every frame).
static void StartMovement()
{
    static const struct {
        int input;
        int movement;
    } kDirections[] = {
        {IM_MENUSELECTIONRIGHT, STAGESELECT_TURN_RIGHT},
        {IM_MENUSELECTIONLEFT, STAGESELECT_TURN_LEFT},
        {IM_MENUSELECTIONUP, STAGESELECT_FLIP_UP},
        {IM_MENUSELECTIONDOWN, STAGESELECT_FLIP_DOWN},
    };
    // The table order decides between directions pressed together: right, left, up, down.
    // Returning at the first match keeps it to one movement at a time.
    for (const auto& d : kDirections)
        if (InputCheck(CurrentPad, d.input, 1)) {
            InputRepeat(1, 1);
            StageSelectMovementType = d.movement;
            Sound(SOUND_MOVE);
            return;
        }
}

// One frame's step of a movement of `total` degrees at `rate` degrees a frame; returns it.
static float Advance(float total, float rate)
{
    float step = deltaTime * rate;
    LastRealDegrees = RealDegrees;
    // The last step is cut to land on the total. With steps of 6 degrees a turn reaches 42, then
    // moves 3 to end at 45; without the cut the excess would add up and the boxes would drift from
    // their places.
    if (RealDegrees + step > total)
        step = total - RealDegrees;
    RealDegrees += step;
    RotateAmount = step;
    return step;
}

static void Move()
{
    switch (StageSelectMovementType) {
    case STAGESELECT_TURN_RIGHT:
    case STAGESELECT_TURN_LEFT: {
        const bool right = StageSelectMovementType == STAGESELECT_TURN_RIGHT;
        const float step = Advance(kTurnDegrees, kTurnStep);
        // Post-concatenation turns each box about the vertical axis of the carousel, moving its
        // position as well as its facing.
        for (RpClump* box : LevelBoxes)
            if (box)
                ClumpRotate(box, 0.0f, 1.0f, 0.0f, right ? -step : step, rwCOMBINEPOSTCONCAT);
        const float half = kTurnDegrees / 2.0f;
        // True once per turn, on the step that crosses 22.5 degrees, where the next box becomes
        // the nearer one. A right turn adds 7 instead of subtracting 1, so box 0 gives 7 % 8 = 7
        // and the index stays non-negative.
        if (LastRealDegrees < half && RealDegrees >= half)
            CurrentSelection = (CurrentSelection + (right ? STAGESELECT_BOXES - 1 : 1)) % STAGESELECT_BOXES;
        if (RealDegrees >= kTurnDegrees)
            StageSelectMovementType = STAGESELECT_STILL;
        break;
    }
    case STAGESELECT_FLIP_UP:
    case STAGESELECT_FLIP_DOWN: {
        const bool up = StageSelectMovementType == STAGESELECT_FLIP_UP;
        const float step = Advance(kFlipDegrees, kFlipStep);
        // Pre-concatenation turns the box about its own horizontal axis, so it flips in place.
        // CurrentSelection cannot change meanwhile, as only turns alter it.
        if (RpClump* box = LevelBoxes[CurrentSelection])
            ClumpRotate(box, 1.0f, 0.0f, 0.0f, up ? -step : step, rwCOMBINEPRECONCAT);
        const float half = kFlipDegrees / 2.0f;
        // The face changes once, at 90 degrees, so a confirm in the second half of the flip takes
        // the new face.
        if (LastRealDegrees < half && RealDegrees >= half)
            AlternateStage[CurrentSelection] ^= 1;
        if (RealDegrees >= kFlipDegrees)
            StageSelectMovementType = STAGESELECT_STILL;
        break;
    }
    default:
        break;
    }
}

void StageSelectHandle()
{
    if (!GameErrorDisplay && FadeGetState() != FADE_OUT) {
        if (InputCheck(CurrentPad, IM_MENUBUTTONACTIVATE, 1))
            StageSelectComplete(0);
        else if (InputCheck(CurrentPad, IM_MENUCANCEL, 1))
            StageSelectCancel(0);
        if (StageSelectMovementType == STAGESELECT_STILL) {
            // A finished movement leaves its angle behind. Starting a turn from 45 would give a
            // step of 0 and end it at once without changing the selection.
            RealDegrees = LastRealDegrees = 0.0f;
            StartMovement();
        }
    }
    // Runs even while input is ignored, so a movement already started finishes under the message
    // box or during the fade-out.
    Move();
}

int StageSelectComplete(int)
{
    const int stage = StageSelectFrontStage();
    // A locked stage gives only the cancel sound: no fade starts, and the screen stays open with
    // its selection unchanged.
    if (StageOpen(stage)) {
        Sound(SOUND_SELECT);
        FadeSetBGTileMode(0);
        FadeSetState(FADE_OUT);
        CurrentLevel = stage;
        // The match mode comes from the main menu's earlier choice; this screen adds only the
        // stage and the oil.
        ExitMode = MainMenuGameState;
        SetNewOilPattern(OIL_BLEND);
    } else {
        Sound(SOUND_CANCEL);
    }
    return 1;
}

int StageSelectCancel(int)
{
    // Accepted during a movement too. CurrentLevel keeps the value it had.
    Sound(SOUND_CANCEL);
    FadeSetState(FADE_OUT);
    ExitMode = GM_MAINMENU;
    return 1;
}

void StageSelectDestroy()
{
    // Done while the models still exist, since FaceMaterial reaches the materials through their
    // atomics. A face showing LOCKED gets its own picture back, or no texture when that picture is
    // missing.
    for (int box = 0; box < STAGESELECT_BOXES; box++)
        for (int face = 0; face < STAGESELECT_FACES; face++) {
            RpMaterial* material = FaceMaterial(box, face);
            if (!material)
                continue;
            if (pStageSelectMaps[box][face])
                RpMaterialSetTexture(material, pStageSelectMaps[box][face]);
            else if (LockedMap && RpMaterialGetTexture(material) == LockedMap)
                RpMaterialSetTexture(material, nullptr);
        }
    DestroyModels();
    // Materials hold their own texture references, so the models go first and the handles kept
    // here are released last.
    for (auto& faces : pStageSelectMaps)
        for (RwTexture*& map : faces)
            ReleaseTexture(&map);
    ReleaseTexture(&LockedMap);
}
