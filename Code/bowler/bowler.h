// The bowler record, the four player slots and the character table.
#pragma once
#include "types.h"
#include "rwcore.h"
#include "GCN/pad.h"
#include "match/replay.h"
#include "rules/score.h"
#include "shot/ai.h"
#include "shot/ball.h"

struct RpClump;
struct RtAnimAnimation;

enum BowlerModelType : int {
    BOWLER_MARYANNE = 0,
    BOWLER_BOB = 1,
    BOWLER_BONES = 2,
    BOWLER_ZIZI = 3,
    BOWLER_DURUZ = 4,
    BOWLER_SUNGMI = 5,
    BOWLER_ALIEN = 6,
    BOWLER_ROBOT = 7,
    NUM_BOWLER_MODELS = 8,
};

// In the order of the character table's animation files.
enum BowlerAnimationType : int {
    ANIM_APPROACH = 0,
    ANIM_IDLE2 = 1,
    ANIM_IDLE = 2,
    ANIM_BALLTOSS = 3,
    ANIM_HEADROLL = 4,
    ANIM_STEPR = 5,
    ANIM_STEPL = 6,
    ANIM_FISTPUMP = 7,
    ANIM_BFLIP = 8,
    ANIM_BOW = 9,
    ANIM_DANCE1 = 10,
    ANIM_HEADSHAK = 11,
    ANIM_FAINT = 12,
    ANIM_TANTRUM = 13,
    ANIM_BOWSTAND = 14,
    ANIM_FISTSLAM = 15,
    ANIM_WHYME = 16,
    ANIM_WAVE = 17,
    ANIM_PUMP = 18,
    ANIM_JUMP = 19,
    ANIM_DROOP = 20,
    ANIM_SHRUG = 21,
    NUM_BOWLER_ANIMATIONS = 22,
};

// Lifetime counters, saved verbatim with a profile. STAT_NONE marks "none yet" in the best,
// worst, high and low values.
enum BowlerStatisticID {
    STAT_TOURNAMENTS_WON = 0,
    STAT_BEST_TOURNAMENT_FINISH = 1,
    STAT_TOURNAMENTS_PLAYED = 2,
    STAT_GAMES_PLAYED = 3,
    STAT_HIGH_GAME = 4,
    STAT_LOW_GAME = 5,
    STAT_FIRST_BALLS = 6,
    STAT_STRIKES = 7,
    STAT_SECOND_BALLS = 8,
    STAT_SPARES = 9,
    STAT_GAMES_AVERAGED = 10,
    STAT_PIN_TOTAL = 11,
    STAT_HOLE_IN_ONES = 12,
    STAT_GOLF_GAMES = 13,
    STAT_RESERVED_14 = 14,
    STAT_BEST_GOLF = 15,
    STAT_WORST_GOLF = 16,
    STAT_SKINS_MONEY = 17,
    STAT_LARGEST_SKIN = 18,
    STAT_SKINS_GAMES = 19,
    STAT_RESERVED_20 = 20,
    STAT_BEST_CHALLENGE = 21,
    STAT_WORST_CHALLENGE = 22,
    STAT_CHALLENGES_WON = 23,
    STAT_FEWEST_SHOTS_FOR_WIN = 24,
    STAT_CHALLENGE_GAMES = 25,
    NUM_BOWLER_STATISTICS = 26,
};
enum { STAT_NONE = 9999 };

struct BowlerStatistics {
    s32 counter[NUM_BOWLER_STATISTICS];
};

enum { BOWLER_NAME_LENGTH = 10, MAX_BOWLERS = 4, FULL_RACK = 0x7fe0, PAD_ANY = 15 };

struct _MYBOWLER {
    int inUse;
    AIType aiType;
    int cpuSkill;
    int leftHanded;
    int strength;
    int accuracy;
    int curve;
    BowlerModelType model;
    BallEnum ball;
    PadID pad;  // controller bit mask, PAD_ANY for a computer
    int approachType;
    int saveCard;
    int saveSlot;
    float spin;
    int* unlocks;
    int modelSpare[15];
    int profileId;
    BowlerStatistics stats;
    int shadowIndex;
    RpClump* clump;
    RpClump* shadowClump;
    RpClump* cloneClump;
    RtAnimAnimation* animations[NUM_BOWLER_ANIMATIONS];
    BowlerAnimationType animation;
    char16_t name[BOWLER_NAME_LENGTH];
    int scoreCell;
    int ballInFrame;
    int frameShown;
    int standingPins;
    ScoreFrame scoreFrames[SCORE_CELLS];
    FrameCounts frameCounts[SCORE_CELLS];
    int skinsMoney;
    int skinsWon;
    int suddenDeath;
    int suddenDeathRound;
    int golfShots;
    int golfPar;
    int golfHole;
    int golfScore;
    int golfHoleScores[18];
    int challengeCurrent;
    int challengeShots;
    int challengeTotalShots;
    int challengeAlive;
    int challengePoints;
    int practiceStrikeTries;
    int practiceSpareTries;
    int practiceStrikes;
    int practiceSpares;
    int practiceRackTries;
    int practiceRackClears;
    int replayCount;
    ReplayEntry replays[REPLAY_MAX_ENTRIES];
};

// One character of the table: folder (also the archive name), textures, models, approach type,
// animation files, hand bones and default abilities.
struct BowlerFileEntry {
    const char* folder;
    const char* textures[15];
    const char* modelFile;
    const char* shadowFile;
    int approachType;
    const char* animationFiles[NUM_BOWLER_ANIMATIONS];
    int spare[15];
    int rightHandBone;
    int leftHandBone;
    int strength;
    int accuracy;
    int curve;
};

// One loaded character: its models, resident animations (types 0..6), the standing pose it
// returns to and the pose as loaded.
struct BowlerModelEntry {
    int loaded;
    RpClump* clump;
    RpClump* shadowClump;
    RpClump* cloneClump;
    RtAnimAnimation* animations[7];
    RwMatrix startMatrix;
    RwMatrix loadMatrix;
};

extern _MYBOWLER Bowlers[MAX_BOWLERS];
extern const BowlerFileEntry aBowlerFiles[NUM_BOWLER_MODELS];
extern BowlerModelEntry aBowlerModels[NUM_BOWLER_MODELS];

// Marks all four slots free and clears their model pointers and animation slots 0 and 1;
// marks every character model not loaded.
void BowlerClearAll();
// Frees one record.
void BowlerClear(_MYBOWLER* bowler);
// Fills the first free slot and returns its index, or -1 when all four are in use (or the
// character is out of range). A NULL name gives "Player n" / "CPU n".
int BowlerAdd(const char16_t* name, BowlerModelType model, AIType ai, int card, int slot);
// Advances the bowler's position in the game after a ball has been simulated and scored.
void BowlerNextFrame(_MYBOWLER* bowler, int rackMask);

// The one texture dictionary of every character's textures (made by the first model load).
extern RwTexDictionary* pBowlerTexDict;
// 1 while the big-head option is on (0 at load).
extern int BigHeadMode;

// Character models: all eight loaded once (their archives "GCNFUCS/<folder>.FUC"), resident
// until BowlerUnloadModelFiles. A missing archive, model, texture or animation leaves its
// pointer NULL (with a developer message); everything that uses them skips NULL.
void BowlerLoadModelFiles();
void BowlerLoadModelFile(BowlerModelType model);
void BowlerUnloadModelFiles();
// Gives the record the resident character (IDLE2 playing, posed; the left-hander's turn); an
// unloaded character leaves the record as it was.
void BowlerSetModel(_MYBOWLER* bowler, BowlerModelType model);
void BowlerSetModels();
void BowlerSetAllAnimationFileIDs();
void BowlerUnload(_MYBOWLER* bowler);

// Animation: switching (with the pose of the animation and the left-hander's idle turn), the
// front end's switch (neither), the pose alone, and the standing pose.
void BowlerSetAnimation(_MYBOWLER* bowler, BowlerAnimationType type);
void BowlerSetAnimationFrontEnd(_MYBOWLER* bowler, BowlerAnimationType type);
BowlerAnimationType BowlerGetAnimation(_MYBOWLER* bowler);
void BowlerSetReactionMatrix(_MYBOWLER* bowler, BowlerAnimationType type);
void ResetBowler(_MYBOWLER* bowler);
// Advances the animation by dt (the idle cycle, the ball in the hand, the big head and the
// left-hander's head); returns the end flag of the animation.
int UpdateBowlerAnimation(_MYBOWLER* bowler, float dt);
// Places BowlingBall: in the hand until the release time of the approach (always in the idles),
// then settling to the lane.
void HandleAnimatedBall(_MYBOWLER* bowler, float time);
// Draws the bowler (and BowlingBall when withBall is 1) lit from beside the camera.
void BowlerDraw(_MYBOWLER* bowler, int withBall);

// The z startMatrix adds to the loaded pose for the character's approach type (0 outside 0..5).
float BowlerStartOffsetZ(BowlerModelType model, int approachType);

// One entry of the pose table: the orientation rows and the position components it writes.
struct BowlerPose {
    RwV3d right, up, at;
    float position[3];
    int hasPosition[3];  // x, y, z: 1 where the entry writes the component
};
// The pose of animation type t for the character and approach type, on a castle level or not;
// 0 when the table has no entry (the pose is left alone).
int BowlerGetPose(BowlerAnimationType type, BowlerModelType model, int approachType, int castle, BowlerPose* out);
