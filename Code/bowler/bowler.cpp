/*
 * Keeps the player records and the shared character models, and turns a record into a posed,
 * animated and lit figure. BowlerLoadModelFile fills aBowlerModels from aBowlerFiles, and
 * BowlerSetModel then lends those pointers to a record, so loading has to come first and the
 * records own none of the models. Switching an animation starts it on the clump, writes the root
 * frame from the pose table and then adds the left-hander's turn, in that order.
 * UpdateBowlerAnimation advances the bones first, because the ball, the big head and the
 * left-hander's head are all worked out from the new bone matrices. BowlerNextFrame separately
 * moves a record through its frames using the physics results.
 */
#include "bowler/bowler.h"

#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "bowler/hanim.h"
#include "match/camera.h"
#include "match/scene.h"
#include "physics/p_main.h"
#include "rpskin.h"
#include "rtanim.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "standin/standin.h"
#include "rules/unlockables.h"
#include "shell/debug.h"
#include "shell/random.h"
#include "text/textstring.h"
#include "text/widestr.h"

#include <cstdio>

_MYBOWLER Bowlers[MAX_BOWLERS];
BowlerModelEntry aBowlerModels[NUM_BOWLER_MODELS];
RwTexDictionary* pBowlerTexDict = nullptr;
int BigHeadMode = 0;

// The order must follow BowlerAnimationType, because an animation type is used directly as the
// index. Entries 0 to 6 are loaded with the character, and entry 0 is replaced there by the file
// for the approach type.
#define BOWLER_ANIMATION_FILES                                                                                         \
    {                                                                                                                  \
        "APPR.ANM", "IDLE2.ANM", "IDLE.ANM", "BALLTOSS.ANM", "HEADROLL.ANM", "STEPR.ANM", "STEPL.ANM", "FISTPUMP.ANM", \
            "BFLIP.ANM", "BOW.ANM", "DANCE1.ANM", "HEADSHAK.ANM", "FAINT.ANM", "TANTRUM.ANM", "BOWSTAND.ANM",          \
            "FISTSLAM.ANM", "WHYME.ANM", "WAVE.ANM", "PUMP.ANM", "JUMP.ANM", "DROOP.ANM", "SHRUG.ANM"                  \
    }

// Indexed by BowlerModelType, so the order of the entries matters. The five numbers that end an
// entry are right hand bone, left hand bone, strength, accuracy and curve: BOB has bones 50 and
// 30, strength 18, accuracy 8 and curve 13. A texture list shorter than 15 ends at its first null
// pointer. The approach type also decides the hand, so BONES (1) and SUNGMI (3) are left-handed.
const BowlerFileEntry aBowlerFiles[NUM_BOWLER_MODELS] = {
    {"MARYANNE",
     {"RBSHIRT", "BLUJEANS", "BRNEYES", "BRNHAIR", "BRNHLINE", "HAIREDGE", "HANDS", "REDSHOES", "SKNCHEST", "SOFTSPEC",
      "WFACE", "WSOCKS"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     0,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     13,
     13,
     13},
    {"BOB",
     {"BLKHAIR", "BRNEYES", "BRNSHOES", "FACE", "HANDSNG", "KHAKPANT", "REDSHIRT", "SOFTSPEC"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     2,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     18,
     8,
     13},
    {"BONES", {"SKELETON"}, "GIRL.DFF", "GIRLSH.DFF", 1, BOWLER_ANIMATION_FILES, {}, 50, 30, 18, 3, 18},
    {"ZIZI",
     {"BLAKJEAN", "BRNEYES", "BRNSHOES", "COWSHIRT", "OBFACE", "GRAYHAIR", "OHANDSNG", "SOFTSPEC"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     0,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     15,
     12,
     12},
    {"DURUZ",
     {"BRNSHOES", "GRNEYES", "SCHAIR", "SCHANDS", "SCLPANTS", "SCPANTS", "SCSHIRT", "SCSKIN", "SOFTSPEC", "SPEC",
      "ROCKS"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     2,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     6,
     20,
     13},
    {"SUNGMI",
     {"BRNEYES", "GRLHANDS", "HAIREDGE", "REDSHOES", "SGFACE", "SGKERCH", "SGSHIRT", "SGSKIRT", "SGSOCK", "SOFTSPEC"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     3,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     10,
     19,
     10},
    {"ALIEN",
     {"BEEBEES", "EYE", "EYE2", "SKIN", "SOFTSPEC", "SPEC", "WATERB", "ZAPPER"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     2,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     7,
     12,
     20},
    {"ROBOT",
     {"CHEST", "HFE", "SHINMETL", "SHINYENV", "SOFTSPEC"},
     "GIRL.DFF",
     "GIRLSH.DFF",
     0,
     BOWLER_ANIMATION_FILES,
     {},
     50,
     30,
     20,
     15,
     4},
};

// Running numbers of the default names; never reset.
static int HumanCount = 1;
static int CPUCount = 1;

// Drops borrowed pointers without destroying anything; the models belong to aBowlerModels.
static void ClearModelPointers(_MYBOWLER* b)
{
    b->clump = nullptr;
    b->shadowClump = nullptr;
    b->cloneClump = nullptr;
    b->animations[0] = nullptr;
    b->animations[1] = nullptr;
}

void BowlerClearAll()
{
    for (_MYBOWLER& b : Bowlers) {
        b.inUse = 0;
        ClearModelPointers(&b);
    }
    // The models are not destroyed here. ReleaseModelEntry goes by the pointers and not by this
    // flag, so a later load or unload still frees them, while BowlerSetModel refuses the character
    // until it is loaded again.
    for (BowlerModelEntry& m : aBowlerModels)
        m.loaded = 0;
}

// The other fields keep their old values, so whoever reuses the slot has to set what BowlerAdd
// does not.
void BowlerClear(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    bowler->inUse = 0;
    bowler->standingPins = FULL_RACK;
    ClearModelPointers(bowler);
}

// "<text> <n>" into the name, cut to the record's length and terminated.
static void FormatDefaultName(char16_t* out, const char16_t* text, int number)
{
    swprintf(out, BOWLER_NAME_LENGTH, u"%s %d", text ? text : u"", number);
}

// Sets up identity, abilities and lifetime counters. The position in the game (scoreCell,
// ballInFrame, frameShown, standingPins) and the model pointers are not written here;
// BowlerSetModel supplies the pointers later.
int BowlerAdd(const char16_t* name, BowlerModelType model, AIType ai, int card, int slot)
{
    if (model < 0 || model >= NUM_BOWLER_MODELS) {
        DPRINTF("BowlerAdd():  Bad character %d!\n", static_cast<int>(model));
        return -1;
    }
    int index = -1;
    for (int i = 0; i < MAX_BOWLERS; i++) {
        if (Bowlers[i].inUse == 0) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return -1;

    _MYBOWLER* b = &Bowlers[index];
    b->inUse = 1;
    if (name) {
        int i = 0;
        // A longer name is cut to nine characters to leave room for the terminator. The second
        // loop zeroes the rest, so no letters of the slot's previous name remain behind a short
        // one.
        for (; i < BOWLER_NAME_LENGTH - 1 && name[i]; i++)
            b->name[i] = name[i];
        for (; i < BOWLER_NAME_LENGTH; i++)
            b->name[i] = 0;
    } else if (ai != AI_HUMAN) {
        // The number advances only when a default name is handed out, so named bowlers use none
        // up. Freeing a slot does not give its number back.
        FormatDefaultName(b->name, TextGetString(77), CPUCount++);
    } else {
        FormatDefaultName(b->name, TextGetString(76), HumanCount++);
    }

    const BowlerFileEntry& entry = aBowlerFiles[model];
    b->model = model;
    b->strength = entry.strength;
    b->accuracy = entry.accuracy;
    b->curve = entry.curve;
    b->approachType = entry.approachType;
    b->spin = 10.0f;
    b->saveCard = card;
    b->saveSlot = slot;
    b->profileId = 0;

    // Odd approach types are left-handed and even ones right-handed. This has to be settled before
    // the computer's style is picked below, which depends on the hand.
    switch (b->approachType) {
    case 1:
    case 3:
    case 5:
        b->leftHanded = 1;
        break;
    case 0:
    case 2:
    case 4:
        b->leftHanded = 0;
        break;
    default:
        DPRINTF("BowlerAdd():  Bad approach type found!\n");
        b->leftHanded = 0;
        break;
    }

    // Of the ai argument only human or not matters; the style itself is drawn here. Left-handed
    // styles start at 5 and right-handed ones at 1.
    if (ai != AI_HUMAN) {
        if (b->leftHanded)
            b->aiType = RandNum(2) + 5;
        else
            b->aiType = RandNum(4) + 1;
        b->cpuSkill = 1;
        b->pad = PAD_ANY;
    } else {
        // A freed slot may still carry a computer's style; a human added there bowls as a human.
        // Skill and controller stay as the caller set them.
        b->aiType = AI_HUMAN;
    }

    for (s32& c : b->stats.counter)
        c = 0;
    // In these counters a zero would read as a real result, such as a low game of 0, so they start
    // at STAT_NONE (9999) instead. The loop above must run first, or it would wipe the markers.
    static const int kNoneYet[] = {STAT_BEST_TOURNAMENT_FINISH,
                                   STAT_HIGH_GAME,
                                   STAT_LOW_GAME,
                                   STAT_BEST_GOLF,
                                   STAT_WORST_GOLF,
                                   STAT_BEST_CHALLENGE,
                                   STAT_WORST_CHALLENGE,
                                   STAT_FEWEST_SHOTS_FOR_WIN};
    for (int id : kNoneYet)
        b->stats.counter[id] = STAT_NONE;

    // The record points at the shared unlock table and holds no copy, so a change to that table
    // shows through the record.
    b->unlocks = Unlocked;
    return index;
}

// Reads the physics results of the ball just rolled, so it must run before they are replaced.
// rackMask is the set of pins standing at the start of the next frame.
void BowlerNextFrame(_MYBOWLER* b, int rackMask)
{
    if (!b)
        return;
    // No pins left after the first ball ends the frame at once: the cell moves on, the rack is
    // renewed and ballInFrame stays 0, so the next ball is again a first ball.
    if (b->ballInFrame == 0 && GetPhysicsResultCount() == 0) {
        b->scoreCell += 1;
        b->standingPins = rackMask;
        if (b->frameShown < 9)
            b->frameShown = b->scoreCell;
        return;
    }
    // Decided before ballInFrame changes. After a first ball the pins left standing carry over to
    // the second; after a second ball the new rack goes up whatever is left.
    if (b->ballInFrame == 0)
        b->standingPins = GetPhysicsResultMask();
    else
        b->standingPins = rackMask;
    b->ballInFrame += 1;
    if (b->ballInFrame >= 2) {
        b->ballInFrame = 0;
        b->scoreCell += 1;
    }
    // The shown frame follows scoreCell until it reaches 9 and then holds, even if scoreCell goes
    // on to 10 or beyond for extra balls.
    if (b->frameShown <= 8)
        b->frameShown = b->scoreCell;
}

// --- character models ---------------------------------------------------------------------

// z added to startMatrix by character and approach group (types 0-1, 2-3, 4-5).
static const float kStartOffsetZ[NUM_BOWLER_MODELS][3] = {
    {-4, 8, 0}, {0, 12, 0}, {-10, 7, 0}, {2, 10, 0}, {0, 10, 0}, {4, 14, 0}, {2, 9, 0}, {10, 20, 0},
};

// The approach file of each approach type (it replaces entry 0 of the animation files).
static const char* const kApproachFiles[6] = {"APPR.ANM",     "APPRL.ANM",   "STROKER.ANM",
                                              "STROKERL.ANM", "SPINNER.ANM", "SPINNERL.ANM"};

// The first two must match the array sizes in BowlerModelEntry and BowlerFileEntry, since the
// loops below use them as bounds.
enum { kResidentAnimations = 7, kMaxTextures = 15, kSkinBoneLimit = 10 };

static bool ValidModel(int model) { return model >= 0 && model < NUM_BOWLER_MODELS; }

float BowlerStartOffsetZ(BowlerModelType model, int approachType)
{
    if (!ValidModel(model) || approachType < 0 || approachType > 5)
        return 0.0f;
    // Integer division pairs each right-handed type with its left-handed twin: types 2 and 3 both
    // give column 1, which is 12 for BOB.
    return kStartOffsetZ[model][approachType / 2];
}

// Needed after writing to a frame's matrix directly. RwMatrixUpdate drops what the matrix flags
// claim about the old contents, and RwFrameUpdateObjects marks the frame so that its world matrix
// and attached objects are brought up to date.
static void UpdateFrame(RwFrame* frame)
{
    RwMatrixUpdate(RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
}

static RpAtomic* FirstAtomic(RpClump* clump)
{
    RpAtomic* first = nullptr;
    if (clump)
        RpClumpForAllAtomics(clump, GetAtomic, &first);
    return first;
}

static int AtomicCount(RpClump* clump) { return clump ? RpClumpGetNumAtomics(clump) : 0; }

// Gives back a character's models and animations (a second load replaces the first).
static void ReleaseModelEntry(BowlerModelEntry& entry)
{
    // Records that were given these pointers by BowlerSetModel are not touched, so they need a
    // model set again before they are used after a release.
    for (RtAnimAnimation*& anim : entry.animations) {
        if (anim)
            RtAnimAnimationDestroy(anim);
        anim = nullptr;
    }
    DestroyClump(entry.cloneClump);
    DestroyClump(entry.clump);
    DestroyClump(entry.shadowClump);
    entry.cloneClump = entry.clump = entry.shadowClump = nullptr;
    entry.loaded = 0;
}

// Failures are logged and loading goes on, so one missing file costs only its own part. The
// archive has to stay open, and the bowler dictionary current, until the last file is read.
void BowlerLoadModelFile(BowlerModelType model)
{
    if (!ValidModel(model))
        return;
    const BowlerFileEntry& files = aBowlerFiles[model];
    BowlerModelEntry& entry = aBowlerModels[model];
    ReleaseModelEntry(entry);
    DPRINTF("Loading bowler %s\n", files.folder);

    char archive[64];
    char path[64];
    std::snprintf(archive, sizeof archive, "GCNFUCS/%s.FUC", files.folder);
    std::snprintf(path, sizeof path, "ART\\BOWLERS\\%s\\", files.folder);
    if (!FUCOpen(archive, 0, 0))
        DPRINTF("ERROR: Unable to open bowler archive %s\n", archive);
    RwImageSetPath(path);

    if (!pBowlerTexDict)
        pBowlerTexDict = RwTexDictionaryCreate();
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    // RwTextureRead adds what it reads to the current dictionary, so the bowler one is made
    // current first. Reading the textures before the models lets the materials find them there by
    // name. The caller's dictionary is put back once the files are read.
    if (pBowlerTexDict)
        RwTexDictionarySetCurrent(pBowlerTexDict);
    for (int i = 0; i < kMaxTextures && files.textures[i]; i++) {
        // The dictionary keeps the texture (its references go at BowlerUnloadModelFiles).
        if (!RwTextureRead(files.textures[i], nullptr))
            DPRINTF("ERROR: Unable to read bowler texture %s%s\n", path, files.textures[i]);
    }

    char file[96];
    std::snprintf(file, sizeof file, "%s%s", path, files.modelFile);
    entry.clump = CreateClump(path, file, nullptr, 0);
    if (!entry.clump)
        DPRINTF("ERROR: Unable to read bowler model %s\n", file);
    std::snprintf(file, sizeof file, "%s%s", path, files.shadowFile);
    entry.shadowClump = CreateClump(path, file, nullptr, 0);
    if (!entry.shadowClump)
        DPRINTF("ERROR: Unable to read bowler shadow model %s\n", file);
    DPRINTF("Number of bowler atomics: %d\n", AtomicCount(entry.clump));
    DPRINTF("Number of bowler shadow atomics: %d\n", AtomicCount(entry.shadowClump));

    // Places the figure and records two matrices. loadMatrix is copied before the offset is added,
    // so the two differ only in z: BOB, with approach type 2, gets a startMatrix 12 further along
    // z.
    if (RwFrame* frame = entry.clump ? RpClumpGetFrame(entry.clump) : nullptr) {
        ClumpRotate(entry.clump, 0.0f, 1.0f, 0.0f, 180.0f, rwCOMBINEPOSTCONCAT);
        ClumpTranslate(entry.clump, 622.0f / CoordScale - 21.0f, 0.0f, -60.0f, rwCOMBINEPOSTCONCAT);
        UpdateFrame(frame);
        entry.startMatrix = *RwFrameGetMatrix(frame);
        entry.loadMatrix = entry.startMatrix;
        entry.startMatrix.pos.z += BowlerStartOffsetZ(model, files.approachType);
    }

    for (int k = 0; k < kResidentAnimations; k++) {
        entry.animations[k] = nullptr;
        const char* name = files.animationFiles[k];
        // The approach comes from the approach type and not from the table, so BOB (type 2) loads
        // STROKER.ANM in place of APPR.ANM. A type outside 0 to 5 leaves the slot null.
        if (k == ANIM_APPROACH)
            name = files.approachType >= 0 && files.approachType <= 5 ? kApproachFiles[files.approachType] : nullptr;
        if (!name)
            continue;
        std::snprintf(file, sizeof file, "%s%s", path, name);
        LoadHAnimation(file, entry.clump, &entry.animations[k]);
        if (!entry.animations[k])
            DPRINTF("ERROR: Unable to read bowler animation %s\n", file);
    }

    FUCClose();
    RwTexDictionarySetCurrent(previous);

    entry.cloneClump = ClumpClone(entry.clump);
    // Means that loading was carried out, not that it all succeeded; the clump and animation
    // pointers may still be null.
    entry.loaded = 1;
    InitHAnimation(entry.clump, &entry.animations[ANIM_APPROACH]);
    SetHAnimation(entry.clump, &entry.animations[ANIM_APPROACH], nullptr);
    // Splits the skinned geometry into parts that use at most ten bones each.
    if (RpAtomic* first = FirstAtomic(entry.clump))
        RtSkinSplitAtomicSplitGeometry(first, kSkinBoneLimit);
}

void BowlerLoadModelFiles()
{
    for (int m = 0; m < NUM_BOWLER_MODELS; m++)
        BowlerLoadModelFile(static_cast<BowlerModelType>(m));
}

void BowlerUnloadModelFiles()
{
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    if (pBowlerTexDict)
        RwTexDictionarySetCurrent(pBowlerTexDict);
    // The clumps go before the textures because their materials refer to them.
    for (BowlerModelEntry& entry : aBowlerModels)
        ReleaseModelEntry(entry);
    if (pBowlerTexDict) {
        RwTexDictionaryForAllTextures(pBowlerTexDict, RemoveTexture, nullptr);
        RwTexDictionaryDestroy(pBowlerTexDict);
        // If the bowler dictionary was the current one it no longer exists, so null is restored in
        // its place and no destroyed dictionary is left current.
        if (previous == pBowlerTexDict)
            previous = nullptr;
        pBowlerTexDict = nullptr;
    }
    RwTexDictionarySetCurrent(previous);
}

// The left-hander's turn of the whole figure in the idles.
static void TurnLeftHander(_MYBOWLER* b)
{
    // The turn is added to the matrix as it stands, so two calls in a row would turn the figure by
    // 70 degrees. Callers run BowlerSetReactionMatrix first, which rewrites the orientation.
    if (!b->clump || !RpClumpGetFrame(b->clump))
        return;
    ClumpRotate(b->clump, 0.0f, 1.0f, -0.15f, 35.0f, rwCOMBINEPRECONCAT);
    RwFrameUpdateObjects(RpClumpGetFrame(b->clump));
}

// Lends the loaded models to the record without cloning them. Two records with the same character
// share one clump, and with it one root matrix and one animation state. approachType is reset from
// the table, but leftHanded stays as the record has it.
void BowlerSetModel(_MYBOWLER* b, BowlerModelType model)
{
    if (!b)
        return;
    if (!ValidModel(model) || !aBowlerModels[model].loaded) {
        DPRINTF("BowlerSetModel():  Attempted to set unloaded model.\n");
        return;
    }
    const BowlerModelEntry& entry = aBowlerModels[model];
    b->model = model;
    b->clump = entry.clump;
    b->shadowClump = entry.shadowClump;
    b->cloneClump = entry.cloneClump;
    b->approachType = aBowlerFiles[model].approachType;
    // Slots 0 to 6 only; the reaction slots from 7 up are left as they were and have to be filled
    // separately before a reaction is started.
    for (int k = 0; k < kResidentAnimations; k++)
        b->animations[k] = entry.animations[k];
    for (int k = 0; k < 15; k++)
        b->modelSpare[k] = aBowlerFiles[model].spare[k];
    b->animation = ANIM_IDLE2;
    InitHAnimation(b->clump, &b->animations[ANIM_IDLE2]);
    SetHAnimation(b->clump, &b->animations[ANIM_IDLE2], nullptr);
    BowlerSetReactionMatrix(b, ANIM_IDLE2);
    if (b->leftHanded)
        TurnLeftHander(b);
}

void BowlerSetModels()
{
    for (_MYBOWLER& b : Bowlers)
        if (b.inUse)
            BowlerSetModel(&b, b.model);
}

void BowlerSetAllAnimationFileIDs() {}

void BowlerUnload(_MYBOWLER*) { DPRINTF("Unloading bowler\n"); }

// --- the pose table -----------------------------------------------------------------------
//
// Orientation rows (right, up, at) of the model's root frame and the position components an
// entry writes. Given: the approach orientations of approach types 0 and 3 (types 1 and 2 are
// their mirror images across x), the idle orientation, the idle heights on both sets of levels,
// three reaction rows of MARYANNE (FISTPUMP, BOW, DROOP) and the reaction x and z.
//
// Ours: the generated figures stand with the root frame at hip height (the idle height of the
// character) and their animations key the hips from there, so
// - the approach height of every approach type is the character's idle height;
// - a reaction's height is the idle height plus the type's offset taken from MARYANNE's rows
//   (FISTPUMP -1.0445, BOW -23.7, DROOP -0.7445, the others 0); the reaction animations put the
//   hips back on the floor from that frame;
// - the orientation of the other reactions is identity, FAINT of MARYANNE turned -8 degrees
//   about y and PUMP of MARYANNE and ZIZI +8 degrees;
// - castle levels (8 and 9) lower every height by the character's idle difference (2, or 2.4
//   for DURUZ), as the castle floor is lower.
// The figures' animations are generated against this table (tools/mkdisc/builders/bowlers.cpp
// reads it through BowlerGetPose), so every figure stands on the floor in every animation.
struct PoseRows {
    RwV3d right, up, at;
};

static const PoseRows kIdleRows = {
    {0.8937f, 0.0387f, 0.4470f}, {-0.1118f, 0.9840f, 0.1383f}, {-0.4345f, -0.1736f, 0.8838f}};
static const PoseRows kApproachRows[4] = {
    {{0.9992f, 0.0387f, -0.0026f}, {-0.0369f, 0.9687f, 0.2455f}, {0.0120f, -0.2452f, 0.9694f}},
    {{0.9992f, -0.0387f, 0.0026f}, {0.0369f, 0.9687f, 0.2455f}, {-0.0120f, -0.2452f, 0.9694f}},
    {{0.9992f, 0.0387f, -0.0026f}, {-0.0373f, 0.9758f, 0.2111f}, {0.0107f, -0.2107f, 0.9775f}},
    {{0.9992f, -0.0387f, 0.0026f}, {0.0373f, 0.9758f, 0.2111f}, {-0.0107f, -0.2107f, 0.9775f}},
};
static const PoseRows kIdentityRows = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
static const PoseRows kBowRows = {
    {0.999754f, 0.021717f, 0.00457f}, {-0.007562f, 0.139732f, 0.990161f}, {0.020865f, -0.989951f, 0.139861f}};
static const PoseRows kDroopRows = {
    {0.985579f, -0.098426f, 0.137578f}, {0.132222f, 0.954821f, -0.262775f}, {0.417928f, 0.276906f, 0.954998f}};
// y turns of -8 and +8 degrees.
static const PoseRows kFaintMaryAnneRows = {{0.990268f, 0, 0.139173f}, {0, 1, 0}, {-0.139173f, 0, 0.990268f}};
// The values are the cosine (0.990268) and sine (0.139173) of 8 degrees. The FAINT rows above
// differ only in the signs of the sines.
static const PoseRows kPumpRows = {{0.990268f, 0, -0.139173f}, {0, 1, 0}, {0.139173f, 0, 0.990268f}};

// Idle heights (types 1..4) by character: other levels, castle levels.
static const float kIdleHeight[NUM_BOWLER_MODELS][2] = {
    {37.5f, 35.5f}, {36.6f, 34.6f}, {37.2f, 35.2f}, {37.2f, 35.2f},
    {37.2f, 34.8f}, {35.5f, 33.5f}, {32.0f, 30.0f}, {30.0f, 28.0f},
};

// Reaction heights over the idle height, by type 7..21.
static const float kReactionHeightOffset[NUM_BOWLER_ANIMATIONS - ANIM_FISTPUMP] = {
    -1.0445f, 0, -23.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.7445f, 0,
};

// With the late x and the near z below, these are the fixed places where reactions stand. The
// approach, idle and step entries write no x or z.
static const float kReactionX = 0.444488f;
static const float kReactionXLate = 0.105601f;  // DROOP and SHRUG
static const float kReactionZ = -91.143646f;
static const float kReactionZNear = -86.978241f;  // BOW, DANCE1 and TANTRUM

static void SetRows(BowlerPose* out, const PoseRows& rows)
{
    out->right = rows.right;
    out->up = rows.up;
    out->at = rows.at;
}

// Covers four groups in turn: approach, idles, steps, reactions. Once the arguments pass the first
// check *out is cleared, so a later return of 0 leaves it zeroed and not as the caller had it.
int BowlerGetPose(BowlerAnimationType type, BowlerModelType model, int approachType, int castle, BowlerPose* out)
{
    if (!out || !ValidModel(model) || type < 0 || type >= NUM_BOWLER_ANIMATIONS)
        return 0;
    *out = BowlerPose{};
    const int level = castle ? 1 : 0;
    const float idle = kIdleHeight[model][level];
    if (type == ANIM_APPROACH) {
        // Approach types 4 and 5 have no orientation here, although they do have start offsets and
        // approach files; for them the matrix is left alone.
        if (approachType < 0 || approachType > 3)
            return 0;
        SetRows(out, kApproachRows[approachType]);
        out->position[1] = idle;
        out->hasPosition[1] = 1;
        return 1;
    }
    // Only the height is written, so x and z stay where the start matrix or the last reaction put
    // them.
    if (type >= ANIM_IDLE2 && type <= ANIM_HEADROLL) {
        SetRows(out, kIdleRows);
        out->position[1] = idle;
        out->hasPosition[1] = 1;
        return 1;
    }
    if (type == ANIM_STEPR || type == ANIM_STEPL) {
        // The two step animations have a pose for these two characters only; for the others the
        // current matrix stays.
        if (model != BOWLER_ALIEN && model != BOWLER_ROBOT)
            return 0;
        SetRows(out, kIdleRows);
        out->position[1] = idle;
        out->hasPosition[1] = 1;
        return 1;
    }
    const PoseRows* rows = &kIdentityRows;
    if (type == ANIM_BOW)
        rows = &kBowRows;
    else if (type == ANIM_DROOP)
        rows = &kDroopRows;
    else if (type == ANIM_FAINT && model == BOWLER_MARYANNE)
        rows = &kFaintMaryAnneRows;
    else if (type == ANIM_PUMP && (model == BOWLER_MARYANNE || model == BOWLER_ZIZI))
        rows = &kPumpRows;
    SetRows(out, *rows);
    out->position[0] = type >= ANIM_DROOP ? kReactionXLate : kReactionX;
    // The reaction table starts at FISTPUMP, so BOW (9) reads entry 2. For MARYANNE on a castle
    // level that gives 35.5 - 23.7 = 11.8.
    out->position[1] = idle + kReactionHeightOffset[type - ANIM_FISTPUMP];
    out->position[2] = (type == ANIM_BOW || type == ANIM_DANCE1 || type == ANIM_TANTRUM) ? kReactionZNear : kReactionZ;
    out->hasPosition[0] = out->hasPosition[1] = out->hasPosition[2] = 1;
    return 1;
}

static RwFrame* ClumpFrame(_MYBOWLER* b) { return b && b->clump ? RpClumpGetFrame(b->clump) : nullptr; }

// Writes the pose of one animation into the root frame. It replaces the whole orientation, so a
// left-hander's turn is lost and has to be added again afterwards.
void BowlerSetReactionMatrix(_MYBOWLER* b, BowlerAnimationType type)
{
    RwFrame* frame = ClumpFrame(b);
    RwMatrix* m = frame ? RwFrameGetMatrix(frame) : nullptr;
    if (!m)
        return;
    BowlerPose pose;
    if (!BowlerGetPose(type, b->model, b->approachType, CurrentLevel == 8 || CurrentLevel == 9, &pose))
        return;
    m->right = pose.right;
    m->up = pose.up;
    m->at = pose.at;
    float* pos[3] = {&m->pos.x, &m->pos.y, &m->pos.z};
    for (int k = 0; k < 3; k++)
        if (pose.hasPosition[k])
            *pos[k] = pose.position[k];
    // The table rows are not exactly orthonormal; the at row for DROOP, for instance, has a length
    // of about 1.08. Normalising keeps the figure from being stretched or skewed.
    m->flags |= rwMATRIXTYPEORTHONORMAL;
    RwMatrix normal;
    RwMatrixOrthoNormalize(&normal, m);
    *m = normal;
    UpdateFrame(frame);
}

// --- animation ----------------------------------------------------------------------------

// The idle variant last chosen.
static int LastIdle = ANIM_IDLE;

static bool ValidAnimation(int type) { return type >= 0 && type < NUM_BOWLER_ANIMATIONS; }

// Does not touch the root frame. The caller must have checked the type, and the slot for it must
// have been filled.
static void StartAnimation(_MYBOWLER* b, BowlerAnimationType type)
{
    b->animation = type;
    InitHAnimation(b->clump, &b->animations[type]);
    SetHAnimation(b->clump, &b->animations[type], nullptr);
}

void BowlerSetAnimation(_MYBOWLER* b, BowlerAnimationType type)
{
    if (!b || !ValidAnimation(type))
        return;
    StartAnimation(b, type);
    BowlerSetReactionMatrix(b, type);
    // Follows the pose because that has just reset the orientation, so repeated switches do not
    // add up. The steps are not turned here, though UpdateBowlerAnimation does adjust the head
    // during them.
    if (b->leftHanded && type >= ANIM_IDLE2 && type <= ANIM_HEADROLL)
        TurnLeftHander(b);
}

void BowlerSetAnimationFrontEnd(_MYBOWLER* b, BowlerAnimationType type)
{
    if (!b || !ValidAnimation(type))
        return;
    StartAnimation(b, type);
}

BowlerAnimationType BowlerGetAnimation(_MYBOWLER* b) { return b ? b->animation : ANIM_APPROACH; }

// Puts back position and orientation together, including the approach offset in z, and so undoes a
// reaction's x and z, which the idle poses leave in place.
void ResetBowler(_MYBOWLER* b)
{
    RwFrame* frame = ClumpFrame(b);
    RwMatrix* m = frame ? RwFrameGetMatrix(frame) : nullptr;
    if (!m || !ValidModel(b->model))
        return;
    *m = aBowlerModels[b->model].startMatrix;
    UpdateFrame(frame);
}

// Compares by order, so a mode placed between these two in the enumeration counts as front end.
static bool InFrontEnd() { return GameMode >= GM_MAINMENU && GameMode <= GM_QUIT; }

// The idle cycle's switch: in a match with the pose and the left-hander's turn, on the front-end
// screens without them.
static void SwitchIdle(_MYBOWLER* b, BowlerAnimationType type)
{
    if (InFrontEnd())
        BowlerSetAnimationFrontEnd(b, type);
    else
        BowlerSetAnimation(b, type);
}

int UpdateBowlerAnimation(_MYBOWLER* b, float dt)
{
    if (!b)
        return 0;
    const int end = UpdateHAnimation(b->clump, dt);
    // IDLE2 is the resting idle between the variants. When it ends, a random draw decides whether
    // one follows, in the order HEADROLL, BALLTOSS, IDLE and round again; LastIdle starts as IDLE,
    // so HEADROLL comes first. A finished variant goes back to IDLE2.
    if (end == 1 && b->animation == ANIM_IDLE2) {
        if (RandNum(2) == 0) {
            const int next = LastIdle == ANIM_IDLE       ? ANIM_HEADROLL
                             : LastIdle == ANIM_HEADROLL ? ANIM_BALLTOSS
                                                         : ANIM_IDLE;
            SwitchIdle(b, static_cast<BowlerAnimationType>(next));
            LastIdle = next;
        }
    } else if (end == 1 && b->animation >= ANIM_IDLE && b->animation <= ANIM_HEADROLL) {
        SwitchIdle(b, ANIM_IDLE2);
    }
    // Comes after the update, so the ball takes this frame's hand matrix. If the idle was switched
    // just above, the progress read here is that of the new animation.
    HandleAnimatedBall(b, GetHAnimProgress(b->clump));

    // The edits below act on the bone matrices just computed; without an animation playing
    // nothing recomputed them, so they are not applied again.
    RpHAnimHierarchy* h = GetHierarchy(b->clump);
    if (!h || !h->currentAnim || !h->currentAnim->pCurrentAnim)
        return end;
    RwMatrix* bones = RpHAnimHierarchyGetMatrixArray(h);
    const int count = bones ? h->numNodes : 0;
    // The matrices are already final for this frame, so scaling bone 5 by 1.2 does not carry over
    // into bone 6, which gets exactly 2. The count checks cover hierarchies with fewer bones.
    if (BigHeadMode == 1) {
        const RwV3d head = {2.0f, 2.0f, 2.0f}, neck = {1.2f, 1.2f, 1.2f};
        if (6 < count)
            RwMatrixScale(&bones[6], &head, rwCOMBINEPRECONCAT);
        if (5 < count)
            RwMatrixScale(&bones[5], &neck, rwCOMBINEPRECONCAT);
    }
    // Works on bones, unlike the turn of the whole figure, and covers types 1 to 6, steps
    // included. Bone 6 turns by -28 degrees and bones 7 to 10 move 2 units along their own z.
    if (b->leftHanded && b->animation >= ANIM_IDLE2 && b->animation <= ANIM_STEPL) {
        const RwV3d axis = {1.0f, -0.1f, -0.14f}, shift = {0.0f, 0.0f, 2.0f};
        if (6 < count)
            RwMatrixRotate(&bones[6], &axis, -28.0f, rwCOMBINEPRECONCAT);
        for (int k = 7; k <= 10 && k < count; k++)
            RwMatrixTranslate(&bones[k], &shift, rwCOMBINEPRECONCAT);
    }
    return end;
}

void HandleAnimatedBall(_MYBOWLER* b, float time)
{
    RwFrame* ball = BowlingBall ? RpClumpGetFrame(BowlingBall) : nullptr;
    if (!b || !ball)
        return;
    // The release comes earlier for approach types 2 and 3, which use the STROKER animations. The
    // time is measured in animation progress.
    const float release = (b->approachType == 2 || b->approachType == 3) ? 2.62f : 3.18f;
    const bool idle = b->animation >= ANIM_IDLE2 && b->animation <= ANIM_HEADROLL;
    if (time <= release || idle) {
        if (!ValidModel(b->model))
            return;
        // The left hand bone is used only in an approach of an odd type. In the other animations
        // the ball sits on the right hand bone, for left-handers too.
        const bool leftApproach =
            b->animation == ANIM_APPROACH && (b->approachType == 1 || b->approachType == 3 || b->approachType == 5);
        const int hand = leftApproach ? aBowlerFiles[b->model].leftHandBone : aBowlerFiles[b->model].rightHandBone;
        RpHAnimHierarchy* h = GetHierarchy(b->clump);
        RwMatrix* bones = h ? RpHAnimHierarchyGetMatrixArray(h) : nullptr;
        if (!bones || hand < 0 || hand >= h->numNodes)
            return;
        *RwFrameGetMatrix(ball) = bones[hand];
        UpdateFrame(ball);
        return;
    }
    RwMatrix* m = RwFrameGetMatrix(ball);
    // After the release the ball keeps its last orientation, sinks to a height of 4 and stops
    // there while z goes on growing. It moves by the global deltaTime and not by the dt given to
    // UpdateBowlerAnimation: from y 5 a deltaTime of 0.5 gives y 4.5 and z 1.5 further on.
    if (m->pos.y > 4.0f) {
        m->pos.y -= deltaTime;
        if (m->pos.y < 4.0f)
            m->pos.y = 4.0f;
    }
    m->pos.z += 3.0f * deltaTime;
    UpdateFrame(ball);
}

// --- drawing ------------------------------------------------------------------------------

void BowlerDraw(_MYBOWLER* b, int withBall)
{
    if (!b)
        return;
    // The camera found here serves only to aim the light. RpClumpRender needs a camera update
    // already in progress, and none is begun here.
    RwCamera* camera = CameraControlGetCamera();
    if (!camera && WorldPointer)
        camera = WorldPointer->camera;
    RpLight* ambient = WorldPointer ? WorldPointer->ambient : nullptr;
    RpLight* directional = WorldPointer ? WorldPointer->directional : nullptr;
    if (CurrentLevel == 1)
        SetLightColor(ambient, 0.1f, 0.1f, 0.3f);
    else if (CurrentLevel == 0)
        SetLightColor(ambient, 0.2f, 0.2f, 0.2f);
    else
        SetLightColor(ambient, 0.1f, 0.1f, 0.1f);

    RwFrame* lightFrame = directional ? RpLightGetFrame(directional) : nullptr;
    RwFrame* cameraFrame = camera ? RwCameraGetFrame(camera) : nullptr;
    RwMatrix saved;
    if (lightFrame) {
        saved = *RwFrameGetMatrix(lightFrame);
        // The directional light takes the camera's orientation, swung 25 degrees about the
        // vertical, so the figure is lit from the same side wherever the camera stands. The saved
        // matrix goes back after drawing, because the light is shared with the rest of the scene.
        if (cameraFrame) {
            const RwV3d up = {0.0f, 1.0f, 0.0f};
            *RwFrameGetMatrix(lightFrame) = *RwFrameGetMatrix(cameraFrame);
            RwFrameRotate(lightFrame, &up, 25.0f, rwCOMBINEPOSTCONCAT);
            RwFrameUpdateObjects(lightFrame);
        }
    }
    if (b->clump)
        RpClumpRender(b->clump);
    if (withBall == 1 && BowlingBall)
        RpClumpRender(BowlingBall);
    // The ambient light is left black and not put back to its earlier colour, so code that draws
    // afterwards and wants ambient light has to set its own.
    SetLightColor(ambient, 0.0f, 0.0f, 0.0f);
    if (lightFrame) {
        *RwFrameGetMatrix(lightFrame) = saved;
        RwFrameUpdateObjects(lightFrame);
    }
}
