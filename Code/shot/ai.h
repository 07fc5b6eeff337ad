// Computer shots: the six shot tables (loaded from "DATA\AI\*.BIN" of the AI archive), the two
// balls computer bowlers roll, and the shot choice with its skill-dependent errors.
#pragma once
#include "types.h"
#include "physics/p_main.h"

// A bowler's shot style: 0 = human; 1..6 = computer, using shot table AIType - 1 (tables 0..3
// right-handed, 4 and 5 left-handed).
typedef int AIType;
enum { AI_HUMAN = 0 };

enum {
    AI_NUM_TABLES = 6,
    AI_NUM_SKILLS = 9,      // skill 0 (no error) .. 8
    AI_MAX_RECORDS = 1024,  // room in memory
    AI_FILE_RECORDS = 912,  // room in a file
    AI_FILE_HEADER_SIZE = 52,
    AI_RECORD_SIZE = 20,
    AI_FILE_SIZE = AI_FILE_HEADER_SIZE + AI_FILE_RECORDS * AI_RECORD_SIZE,  // 18,292
    AI_BUFFER_SIZE = 20520,                                                 // the load's work buffer
    AI_BALL_BASE = 6,                                                       // ball byte = aAIBallData index + 6
    // File layout offsets (little-endian).
    AI_FILE_NOISE = 0x0C,  // int32[9]
    AI_FILE_TABLE_BALL = 0x30,
    AI_FILE_SPARE_BALL = 0x31,
    AI_FILE_COUNT = 0x32,  // int16
    AI_FILE_RECORDS_AT = 0x34,
};

// Fixed-point scale of the record values in a file (value x 2^22).
inline constexpr float AI_FIXED_ONE = 4194304.0f;
// One unit of the error amplitudes, 2^-15.
inline constexpr float AI_ONE_STEP = 0.000030517578f;

struct AIFileEntry {
    int leftHanded;  // descriptive only
    const char* fileName;
};
extern const AIFileEntry aAIFiles[AI_NUM_TABLES];

// One table shot: the release values StartPhysics takes for the standing pins `leave`.
struct AIShotRecord {
    s32 leave;  // PinMask
    float x;    // start across the lane at the foul line
    float vx;   // lateral velocity, units per second
    float speed;
    float spin;
};

struct AIShotTable {
    u8 tableBall;  // aAIBallData index + 6 of the ball for table shots
    u8 spareBall;  // the same for the generic spare shot
    s16 count;     // records in use
    AIShotRecord records[AI_MAX_RECORDS];
    s32 noise[AI_NUM_SKILLS];  // error amplitude by skill, units of 2^-15 (entry 0 unused)
};
extern AIShotTable aAIData[AI_NUM_TABLES];

// The physics of the two computer balls.
extern BallPhysicsInfo aAIBallData[2];

// Loads the six tables through the engine's file functions (the AI archive open). A table whose
// file is missing or refused keeps its previous contents.
void LoadAIFiles();

// Converts one table file image of `size` bytes (a short image gives only the records it holds)
// into *table. False, with *table unchanged, when a ball byte is not 6 or 7.
bool AIParseTable(const u8* data, u32 size, AIShotTable* table);

// The shot for the standing pins `leave` with table type - 1 and the errors of `skill`; ball is
// the aAIBallData index. Draws the generator as the shot sequence's behaviour requires.
void BallRollAI(short leave, float& x, float& vx, float& speed, float& spin, int& ball, AIType type, int skill);

// The outermost pin columns (-3..3) of the leave's ten pins: min starts at 3, max at -3.
void BallRollAIHelper(short leave, int* mMinCol, int* mMaxCol);
// 1 when the leave spans fewer than three columns (it takes the generic spare shot).
int UseSpareBallAI(int mMinCol, int mMaxCol);
