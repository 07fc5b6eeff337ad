// Stand-in for the reaction loader: the pick by grade, no loading.
#include "shot/reaction.h"

#include "shell/random.h"
#include "standin/standin.h"
#include "standin/trace.h"

void ReactionInitialize() { StandinTrace("ReactionInitialize"); }
void ReactionDestroy() { StandinTrace("ReactionDestroy"); }

// Candidates of each grade (BowlerAnimationType), in draw order.
static const int kCandidates[6][4] = {
    {13, 16, -1, -1},  // large bad: TANTRUM, WHYME
    {15, 12, -1, -1},  // medium bad: FISTSLAM, FAINT
    {11, 21, 20, 15},  // small bad: HEADSHAK, SHRUG, DROOP, FISTSLAM
    {7, 18, 14, 17},   // small good: FISTPUMP, PUMP, BOWSTAND, WAVE
    {9, 8, -1, -1},    // medium good: BOW, BFLIP
    {10, 19, -1, -1},  // large good: DANCE1, JUMP
};
static const int kChoices[6] = {2, 2, 4, 4, 2, 2};
static int sLastPick[6] = {-1, -1, -1, -1, -1, -1};
static int sLastLevel = -1;

int StandinTakeReactionLevel()
{
    int level = sLastLevel;
    sLastLevel = -1;
    return level;
}

// Redraws while the pick repeats the grade's last one; after this many draws the next
// candidate in table order is taken.
static const int kDrawLimit = 32;

int GetReaction(ReactionLevel level)
{
    const int grade = static_cast<int>(level);
    sLastLevel = grade;
    if (grade < 0 || grade > 5)
        return -1;
    const int n = kChoices[grade];
    int index = RandNum(n);
    for (int tries = 1; kCandidates[grade][index] == sLastPick[grade]; tries++) {
        if (tries >= kDrawLimit) {
            index = (index + 1) % n;
            break;
        }
        index = RandNum(n);
    }
    sLastPick[grade] = kCandidates[grade][index];
    return sLastPick[grade];
}
