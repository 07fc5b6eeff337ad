// The search that makes the computer shot tables: one record per leave spanning three or more
// pin columns, found by rolling candidate releases with the game's physics on the computer lane
// (fixed friction, standard rack, indoor alley), and the skill errors tuned to strike rates.
// Compiled into the aisearch tool (which mkdisc's build runs) and into the table tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shot/ai.h"

// One table's style: every record rolls this speed and spin from a stance in [stanceLo, stanceHi].
struct AIStyle {
    float speed;  // units per second
    float spin;   // negative for a right-handed bowler
    float stanceLo, stanceHi;
    u8 tableBall, spareBall;  // aAIBallData index + 6
};
extern const AIStyle kAIStyles[AI_NUM_TABLES];

// Strike rates (per mille) the errors of skills 0..8 aim at, over the fixed seeded set below.
extern const int kAIStrikeTarget[AI_NUM_SKILLS];
enum { AI_RATE_SHOTS = 400 };
inline constexpr int kAIRateSeed = 4111;

// The lane every computer shot is searched and checked on (indoor alley parameters).
void AISetupLane();

// Rolls one computer-lane shot at the standard rack of `leave` and returns the standing pins.
short AIRollShot(short leave, float x, float vx, float speed, float spin, int ball);

// The strike rate (per mille) of aAIData[table] with error amplitude `amplitude` over the
// fixed seeded set of AI_RATE_SHOTS full-rack shots (each through BallRollAI). The amplitude is
// written to the table's skill 1 entry for the duration and restored.
int AIStrikeRate(int table, s32 amplitude);

// The leaves that get a record, in table order: the full rack, then ascending.
std::vector<short> AILeaves();

// Record values as a file stores them (x 2^22, rounded to nearest).
s32 AIToFixed(float v);
float AIFromFixed(s32 v);

// The file image of a table (18,292 bytes).
std::vector<u8> AIEncodeTable(const AIShotTable& table);

// A hash of a fixed set of reference recordings: equal for physics that simulate alike.
uint64_t AIPhysicsFingerprint();
// Every value the search depends on besides the physics, as text (part of the cache key).
std::string AISearchParameters();

struct AISearchResult {
    AIShotTable tables[AI_NUM_TABLES];
    std::vector<short> unconverted[AI_NUM_TABLES];  // leaves whose record leaves pins standing
    int strikeRate[AI_NUM_TABLES][AI_NUM_SKILLS];   // per mille over the seeded set
};

// Runs the whole search with `workers` processes (1 = in this process). The result does not
// depend on the worker count. `tempDir` holds the workers' scratch files. False on a failure.
bool AISearchTables(int workers, const std::string& tempDir, AISearchResult* result, std::string* error);

// The records of `leaves` for one table, searched as the whole search does (for checks).
bool AISearchLeaves(int table, const std::vector<short>& leaves, int workers, const std::string& tempDir,
                    std::vector<AIShotRecord>* records, std::string* error);
