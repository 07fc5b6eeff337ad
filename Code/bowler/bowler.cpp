#include "bowler/bowler.h"

#include "physics/p_main.h"
#include "rules/unlockables.h"
#include "shell/debug.h"
#include "shell/random.h"
#include "text/textstring.h"
#include "text/widestr.h"

_MYBOWLER Bowlers[MAX_BOWLERS];
BowlerModelEntry aBowlerModels[NUM_BOWLER_MODELS];

#define BOWLER_ANIMATION_FILES                                                                                         \
    {                                                                                                                  \
        "APPR.ANM", "IDLE2.ANM", "IDLE.ANM", "BALLTOSS.ANM", "HEADROLL.ANM", "STEPR.ANM", "STEPL.ANM", "FISTPUMP.ANM", \
            "BFLIP.ANM", "BOW.ANM", "DANCE1.ANM", "HEADSHAK.ANM", "FAINT.ANM", "TANTRUM.ANM", "BOWSTAND.ANM",          \
            "FISTSLAM.ANM", "WHYME.ANM", "WAVE.ANM", "PUMP.ANM", "JUMP.ANM", "DROOP.ANM", "SHRUG.ANM"                  \
    }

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
    for (BowlerModelEntry& m : aBowlerModels)
        m.loaded = 0;
}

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
        for (; i < BOWLER_NAME_LENGTH - 1 && name[i]; i++)
            b->name[i] = name[i];
        for (; i < BOWLER_NAME_LENGTH; i++)
            b->name[i] = 0;
    } else if (ai != AI_HUMAN) {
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

    b->unlocks = Unlocked;
    return index;
}

void BowlerNextFrame(_MYBOWLER* b, int rackMask)
{
    if (!b)
        return;
    if (b->ballInFrame == 0 && GetPhysicsResultCount() == 0) {
        b->scoreCell += 1;
        b->standingPins = rackMask;
        if (b->frameShown < 9)
            b->frameShown = b->scoreCell;
        return;
    }
    if (b->ballInFrame == 0)
        b->standingPins = GetPhysicsResultMask();
    else
        b->standingPins = rackMask;
    b->ballInFrame += 1;
    if (b->ballInFrame >= 2) {
        b->ballInFrame = 0;
        b->scoreCell += 1;
    }
    if (b->frameShown <= 8)
        b->frameShown = b->scoreCell;
}
