// Ball catalogue: the fourteen balls, their models and the current ball.
#include "shot/ball.h"

#include "match/scene.h"
#include "rpworld.h"
#include "shell/rware.h"

#include <initializer_list>

// All fourteen rows name this one shadow file, yet loading makes a separate clump for each row, so
// each entry owns its shadow.
#define BALL_SHADOW "ART\\BALLS\\BALLSHAD.RWS"

// clang-format off
BallModelEntry aBalls[NUM_BALLS] = {
    {nullptr, nullptr, nullptr, "ART\\BALLS\\DBBALL.RWS",   BALL_SHADOW, 0.4f,  {0.36f, 0.6175f, 20,  0,   0,  10.0f}, 37, 43, 53},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\GBALL.RWS",    BALL_SHADOW, 0.4f,  {0.36f, 0.6175f, 40,  0,   -1, 15.0f}, 37, 43, 54},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\LBBALL.RWS",   BALL_SHADOW, 0.3f,  {0.5f,  0.6175f, 20,  184, 1,  12.0f}, 37, 44, 55},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\PBALL.RWS",    BALL_SHADOW, 0.3f,  {0.5f,  0.7f,    40,  184, -1, 16.0f}, 38, 44, 56},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\RBALL.RWS",    BALL_SHADOW, 0.15f, {0.65f, 0.7f,    61,  245, 0,  14.0f}, 38, 45, 57},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\BLUBALL2.RWS", BALL_SHADOW, 0.15f, {0.65f, 0.7f,    20,  245, -1, 16.0f}, 38, 45, 58},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\YBALL.RWS",    BALL_SHADOW, 0.1f,  {0.8f,  0.7f,    61,  245, 1,  16.0f}, 38, 46, 59},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\CANBALL.RWS",  BALL_SHADOW, 0.25f, {0.3f,  0.45f,   40,  0,   -1, 20.0f}, 39, 47, 60},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\COCONUT.RWS",  BALL_SHADOW, 0.0f,  {0.85f, 0.9f,    122, 245, -1, 12.0f}, 40, 48, 61},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\DBBALL.RWS",   BALL_SHADOW, 0.4f,  {0.36f, 0.6175f, 20,  0,   0,  10.0f}, 37, 43, 53},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\EARTH.RWS",    BALL_SHADOW, 0.0f,  {0.5f,  0.8f,    61,  0,   1,  18.0f}, 42, 50, 63},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\EGPBALL.RWS",  BALL_SHADOW, 0.3f,  {0.25f, 0.3f,    40,  245, 1,  15.0f}, 39, 51, 64},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\JAPABALL.RWS", BALL_SHADOW, 0.35f, {0.7f,  0.6f,    20,  184, 0,  16.0f}, 38, 51, 65},
    {nullptr, nullptr, nullptr, "ART\\BALLS\\WESTBALL.RWS", BALL_SHADOW, 0.1f,  {0.6f,  0.95f,   61,  184, 1,  15.0f}, 39, 52, 66},
};
// clang-format on

RpClump* BowlingBall = nullptr;
RpClump* ReflectedBowlingBall = nullptr;
RpClump* BowlingBallShadow = nullptr;

// Overwrites the model pointers without destroying what they held, so a second load must come
// after UnloadBallGeometry.
void LoadBallGeometry()
{
    for (BallModelEntry& entry : aBalls) {
        entry.ball =
            CreateClump(const_cast<char*>("ART\\BALLS\\"), const_cast<char*>(entry.modelFile), WorldPointer, 0);
        // The mirror clone is taken before the shine step below, and that step walks entry.ball
        // alone.
        if (CurrentLevel == 0 || CurrentLevel == 1) {
            entry.reflected = ClumpClone(entry.ball);
            entry.shadow =
                CreateClump(const_cast<char*>("ART\\"), const_cast<char*>(entry.shadowFile), WorldPointer, 0);
        } else if (CurrentLevel >= 2 && CurrentLevel < NUM_LEVELS) {
            entry.shadow =
                CreateClump(const_cast<char*>("ART\\"), const_cast<char*>(entry.shadowFile), WorldPointer, 0);
        }
        // The strength goes through a global because the atomic walk passes only EnvMap2, so it
        // must be set before the walk. Entry 0 sets 0.4; the two entries with 0.0 skip the step.
        if (entry.shininess > 0.0f) {
            EnvMapShininess = entry.shininess;
            if (entry.ball && EnvMap2)
                RpClumpForAllAtomics(entry.ball, AtomicSetEnvMap, EnvMap2);
        }
        // Puts the strength back to 0.75 after each entry, so no ball's own value is left behind
        // for later users of the global.
        EnvMapShininess = 0.75f;
    }
    // Any row's shadow would look the same here. The ball and its mirror stay as they were until
    // SetBall picks an entry.
    BowlingBallShadow = aBalls[0].shadow;
}

void UnloadBallGeometry()
{
    for (BallModelEntry& entry : aBalls) {
        // Goes through the addresses of the fields so that each can be cleared after its clump is
        // destroyed; a repeated unload then finds only nulls and does nothing.
        for (RpClump** model : {&entry.ball, &entry.reflected, &entry.shadow}) {
            if (*model)
                DestroyClump(*model);
            *model = nullptr;
        }
    }
    // The current ball's models are gone with them.
    BowlingBall = ReflectedBowlingBall = BowlingBallShadow = nullptr;
}

// Lends out the entry's pointers: the catalogue keeps ownership, so the current-ball pointers must
// not be destroyed on their own.
void SetBall(BallEnum b)
{
    if (b < 0 || b >= NUM_BALLS)
        return;
    BowlingBall = aBalls[b].ball;
    // Null on levels that load no mirror clone, which PhysicsPositionClump accepts.
    ReflectedBowlingBall = aBalls[b].reflected;
    BowlingBallShadow = aBalls[b].shadow;
}
