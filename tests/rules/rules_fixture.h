// Shared cases of the rules tests.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

// A whole game as the pins each ball knocks down, with the running total of every frame.
struct ClassicGame {
    std::string name;
    std::vector<int> balls;
    std::vector<int> totals;
};

inline const std::vector<ClassicGame>& ClassicGames()
{
    static const std::vector<ClassicGame> games = {
        {"perfect", std::vector<int>(12, 10), {30, 60, 90, 120, 150, 180, 210, 240, 270, 300}},
        {"gutter", std::vector<int>(20, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"all nine-zero",
         {9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0},
         {9, 18, 27, 36, 45, 54, 63, 72, 81, 90}},
        {"all five-spares", std::vector<int>(21, 5), {15, 30, 45, 60, 75, 90, 105, 120, 135, 150}},
        {"dutch 200",
         {10, 5, 5, 10, 5, 5, 10, 5, 5, 10, 5, 5, 10, 5, 5, 10},
         {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {"mixed",
         {10, 7, 3, 9, 0, 10, 0, 8, 8, 2, 0, 6, 10, 10, 10, 8, 1},
         {20, 39, 48, 66, 74, 84, 90, 120, 148, 167}},
        {"zero then ten",
         {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {"eleven strikes and a nine",
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9},
         {30, 60, 90, 120, 150, 180, 210, 240, 270, 299}},
        {"tenth strike seven three",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 7, 3},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 20}},
        {"tenth nine spare strike",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1, 10},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 20}},
        {"tenth seven two",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 2},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 9}},
        {"strike in the tenth after a spare",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 6, 10, 10, 10},
         {0, 0, 0, 0, 0, 0, 0, 0, 20, 50}},
    };
    return games;
}

// The PinMask of pins numbered 1..10 (pin n is bit 15 - n).
inline int PinSet(std::initializer_list<int> pins)
{
    int mask = 0;
    for (int n : pins)
        mask |= 1 << (15 - n);
    return mask;
}

#include "bowler/bowler.h"
#include "physics/p_main.h"
#include "rules/score.h"

// Racking a full rack reads back as ten standing pins (the bowled-game tests rely on it).
inline bool FullRackReadsBack()
{
    SetupPins(static_cast<short>(FULL_RACK), 0, 0, 0);
    return GetPhysicsResultMask() == FULL_RACK && GetPhysicsResultCount() == 10;
}

// A bowler at the start of a game.
inline void StartGame(_MYBOWLER* b, AIType ai)
{
    b->inUse = 1;
    b->aiType = ai;
    b->scoreCell = 0;
    b->ballInFrame = 0;
    b->frameShown = 0;
    b->standingPins = FULL_RACK;
    ScoreClearCounts(b->frameCounts);
    InitializeBowlerScoreBoard(b);
}

// Racks the bowler's standing pins and knocks down all but those of `leave`, as a shot would.
inline void RollLeaving(_MYBOWLER* b, int leave)
{
    SetupPins(static_cast<short>(b->standingPins), 0, 0, 0);
    for (int i = 0; i < NUM_PIN_SLOTS; i++) {
        const int bit = 1 << (14 - i);
        if ((b->standingPins & bit) && !(leave & bit))
            Pins[i].state = PIN_FREE;
    }
}

// Racks the bowler's standing pins and knocks `down` of them over, lowest slot first.
inline void RollDown(_MYBOWLER* b, int down)
{
    int leave = b->standingPins;
    for (int i = 0; i < NUM_PIN_SLOTS && down > 0; i++) {
        const int bit = 1 << (14 - i);
        if (leave & bit) {
            leave &= ~bit;
            down--;
        }
    }
    RollLeaving(b, leave);
}

// Scores the ball just rolled and advances the turn, as the match loops do.
inline void ScoreBall(_MYBOWLER* b)
{
    ScoreUpdateStandardScore(b);
    BowlerNextFrame(b, FULL_RACK);
}

inline void Bowl(_MYBOWLER* b, int down)
{
    RollDown(b, down);
    ScoreBall(b);
}

inline void BowlAll(_MYBOWLER* b, const std::vector<int>& balls)
{
    for (int down : balls)
        Bowl(b, down);
}
