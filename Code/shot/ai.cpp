// Computer shots: table loading and the shot choice.
#include "shot/ai.h"

#include <cstdio>
#include <cstring>

#include "rwcore.h"
#include "shell/debug.h"
#include "shell/random.h"

// The order is the numbering computer bowlers use: entry k is loaded into aAIData[k] and
// BallRollAI reads aAIData[type - 1], so type 1 plays from AI_03.BIN and type 5 from AI_00.BIN.
const AIFileEntry aAIFiles[AI_NUM_TABLES] = {
    {0, "AI_03.BIN"}, {0, "AI_04.BIN"}, {0, "AI_07.BIN"}, {0, "AI_08.BIN"}, {1, "AI_00.BIN"}, {1, "AI_01.BIN"},
};

BallPhysicsInfo aAIBallData[2] = {
    {0.27f, 0.7f, 61, 245, -1, 16.0f},
    {0.27f, 0.7f, 40, 184, -1, 16.0f},
};

// Static storage starts at zero, so a table whose file did not load has count 0 and ball bytes 0,
// which the lookup and BallIndex both accept.
AIShotTable aAIData[AI_NUM_TABLES];

// Column of pin slots 0..9 (pins 1..10) in the standard rack.
static const int kPinColumn[10] = {0, -1, 1, -2, 0, 2, -3, -1, 1, 3};

static s32 GetLE32(const u8* p)
{
    // The top byte is widened to u32 before its shift, because moving its bit 7 into the sign bit
    // of an int would overflow. Bytes FF FF FF FF give -1.
    return static_cast<s32>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24));
}

// A raw value of 6291456 becomes 6291456 / 4194304 = 1.5.
static float FixedToFloat(const u8* p) { return static_cast<float>(GetLE32(p)) * (1.0f / AI_FIXED_ONE); }

bool AIParseTable(const u8* data, u32 size, AIShotTable* table)
{
    // The checks come before the first write to *table, which is how a refused image leaves the
    // old contents whole. This one covers the 52 header bytes read below.
    if (!data || size < AI_FILE_RECORDS_AT)
        return false;
    u8 tableBall = data[AI_FILE_TABLE_BALL];
    u8 spareBall = data[AI_FILE_SPARE_BALL];
    if ((tableBall != AI_BALL_BASE && tableBall != AI_BALL_BASE + 1) ||
        (spareBall != AI_BALL_BASE && spareBall != AI_BALL_BASE + 1))
        return false;
    // Read through s16, so a stored FFFF is -1 and ends as 0 at the lower clamp.
    int count = static_cast<s16>(data[AI_FILE_COUNT] | (data[AI_FILE_COUNT + 1] << 8));
    // Only records the image holds, and at most the room a file has.
    int held = static_cast<int>((size - AI_FILE_RECORDS_AT) / AI_RECORD_SIZE);
    if (held > AI_FILE_RECORDS)
        held = AI_FILE_RECORDS;
    // A 152-byte image holds (152 - 52) / 20 = 5 records, so a count of 8 is cut to 5. A partial
    // record at the end is dropped.
    if (count > held)
        count = held;
    if (count < 0)
        count = 0;
    for (int k = 0; k < AI_NUM_SKILLS; k++)
        table->noise[k] = GetLE32(data + AI_FILE_NOISE + 4 * k);
    table->tableBall = tableBall;
    table->spareBall = spareBall;
    table->count = static_cast<s16>(count);
    for (int i = 0; i < count; i++) {
        const u8* r = data + AI_FILE_RECORDS_AT + i * AI_RECORD_SIZE;
        AIShotRecord* rec = &table->records[i];
        rec->leave = GetLE32(r);
        rec->x = FixedToFloat(r + 4);
        rec->vx = FixedToFloat(r + 8);
        rec->speed = FixedToFloat(r + 12);
        rec->spin = FixedToFloat(r + 16);
    }
    return true;
}

void LoadAIFiles()
{
    u8* buffer = static_cast<u8*>(RwMalloc(AI_BUFFER_SIZE));
    if (!buffer) {
        DPRINTF("Failed to allocated %d bytes for AI buffer!\n", AI_BUFFER_SIZE);
        return;
    }
    for (int k = 0; k < AI_NUM_TABLES; k++) {
        char name[64];
        std::snprintf(name, sizeof name, "DATA\\AI\\%s", aAIFiles[k].fileName);
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
        if (!stream) {
            DPRINTF("Failed to open AI file %s!\n", name);
            continue;
        }
        // One buffer serves all the tables, so bytes of an earlier file can remain behind a short
        // read; got tells AIParseTable where this file ends.
        u32 got = RwStreamRead(stream, buffer, AI_FILE_SIZE);
        RwStreamClose(stream, nullptr);
        if (got > AI_FILE_SIZE)
            got = AI_FILE_SIZE;
        if (!AIParseTable(buffer, got, &aAIData[k]))
            DPRINTF("AI file %s refused: %u bytes, ball bytes %d and %d\n", name, got,
                    got > AI_FILE_SPARE_BALL ? buffer[AI_FILE_TABLE_BALL] : -1,
                    got > AI_FILE_SPARE_BALL ? buffer[AI_FILE_SPARE_BALL] : -1);
    }
    RwFree(buffer);
}

void BallRollAIHelper(short leave, int* mMinCol, int* mMaxCol)
{
    *mMinCol = 3;
    *mMaxCol = -3;
    // An empty leave matches no slot and keeps 3 and -3, a span of -6, so it takes the generic
    // spare shot. Slots 6 and 9 give -3 and 3, a span of 6.
    for (int slot = 0; slot < 10; slot++) {
        if (!(static_cast<u16>(leave) & PinSlotBit(slot)))
            continue;
        if (kPinColumn[slot] < *mMinCol)
            *mMinCol = kPinColumn[slot];
        if (kPinColumn[slot] > *mMaxCol)
            *mMaxCol = kPinColumn[slot];
    }
}

int UseSpareBallAI(int mMinCol, int mMaxCol) { return mMaxCol - mMinCol < 3 ? 1 : 0; }

// The aAIBallData index of a ball byte; a table that never loaded (byte 0) rolls ball 0.
static int BallIndex(u8 ballByte) { return ballByte == AI_BALL_BASE + 1 ? 1 : 0; }

void BallRollAI(short leave, float& x, float& vx, float& speed, float& spin, int& ball, AIType type, int skill)
{
    // A human's type 0 would index in front of aAIData, so it is clamped to 1.
    if (type < 1 || type > AI_NUM_TABLES) {
        DPRINTF("BallRollAI: AI type %d out of range\n", type);
        type = type < 1 ? 1 : AI_NUM_TABLES;
    }
    if (skill < 0 || skill >= AI_NUM_SKILLS) {
        DPRINTF("BallRollAI: skill %d out of range\n", skill);
        skill = skill < 0 ? 0 : AI_NUM_SKILLS - 1;
    }
    const AIShotTable* table = &aAIData[type - 1];
    int minCol, maxCol;
    BallRollAIHelper(leave, &minCol, &maxCol);

    // Only a leave spanning three or more columns is looked up; the records hold no other.
    const AIShotRecord* found = nullptr;
    if (!UseSpareBallAI(minCol, maxCol)) {
        int count = table->count < AI_MAX_RECORDS ? table->count : static_cast<int>(AI_MAX_RECORDS);
        for (int i = 0; i < count; i++)
            if (table->records[i].leave == leave) {
                found = &table->records[i];
                break;
            }
    }
    // Record 0 speaks for the whole table: its speed and spin sign shape the generic shot, and its
    // spin sign also binds the final spin of a looked-up shot.
    const AIShotRecord& first = table->records[0];
    float sx, svx, sspeed, sspin;
    int sball;
    if (found) {
        sx = found->x;
        svx = found->vx;
        sspeed = found->speed;
        sspin = found->spin;
        sball = BallIndex(table->tableBall);
    } else {
        // Straight at the middle of the outermost standing columns, with a little of the table's hook.
        float xcMin = 5.2f + 1.5f * static_cast<float>(minCol);
        float xcMax = 5.2f + 1.5f * static_cast<float>(maxCol);
        // For slot 9 alone both columns are 3, so target is 9.7, the start is 7.8 - 4.85 = 2.95
        // and the lateral velocity is 6.75 / 180 of the speed: the ball starts on the other side
        // and crosses over. An empty leave gives target 5.2 and start 5.2, straight down the
        // middle.
        float target = xcMin * 0.5f + xcMax * 0.5f;
        sx = 7.7999997f - target * 0.5f;
        sspeed = first.speed;
        svx = (target - sx) / 180.0f * sspeed;
        sspin = first.spin < 0.0f ? -0.0625f : 0.0625f;
        sball = BallIndex(table->spareBall);
    }

    // The errors, in this order, each draw on its own (the generator is shared).
    long long a = skill == 0 ? 0 : table->noise[skill];
    int na = static_cast<int>(a);
    long long d;
    // With amplitude 800 the start uses RandNum(200) - 100, both velocity and spin RandNum(800) -
    // 400, and speed ten times such a term. The 64-bit arithmetic keeps the factor 10 from
    // overflowing.
    d = RandNum(na / 4) - a / 8;
    sx += AI_ONE_STEP * static_cast<float>(d);
    d = RandNum(na) - a / 2;
    svx += AI_ONE_STEP * static_cast<float>(d);
    d = 10LL * RandNum(na) - 5 * a;
    sspeed += AI_ONE_STEP * static_cast<float>(d);
    d = RandNum(na) - a / 2;
    sspin += AI_ONE_STEP * static_cast<float>(d);

    // The error never reverses the table's hand.
    if ((sspin > 0.0f && first.spin < 0.0f) || (sspin < 0.0f && first.spin > 0.0f))
        sspin = -sspin;

    x = sx;
    vx = svx;
    speed = sspeed;
    spin = sspin;
    ball = sball;
}
