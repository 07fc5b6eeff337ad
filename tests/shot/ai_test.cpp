// Computer shots: table files read through the archive, refused and short files, and the shot
// choice on a small hand-made table.
#include "archives/archives_fixture.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "shell/debug.h"
#include "shell/random.h"
#include "shot/ai.h"

#include <cmath>
#include <cstring>

namespace {

// The debug sink is a plain function with no context argument, so the lines it collects live in
// this shared list, which SetUp empties.
std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

void KeepLine(const char* line) { Lines().push_back(line); }

void Put32(std::vector<u8>* v, size_t at, s32 x) { PutLE32(v, at, static_cast<u32>(x)); }

// Fixed point with 22 fraction bits: 4194304 is 2^22, so 3.25 becomes 13631488. To fit 32 bits a
// value must stay below 512 in size.
s32 Fixed(double v) { return static_cast<s32>(std::lround(v * 4194304.0)); }

struct FileRecord {
    s32 leave;
    double x, vx, speed, spin;
};

// A table file image: noise by skill, the ball bytes, the stored count and the records given
// (the image is cut to `size` bytes when nonzero).
std::vector<u8> TableFile(const std::vector<FileRecord>& records, int count, u8 tableBall = 6, u8 spareBall = 7,
                          size_t size = 0)
{
    std::vector<u8> v(AI_FILE_SIZE, 0);
    for (int k = 0; k < 12; k++)
        v[k] = 0xEE;  // not read
    for (int k = 0; k < AI_NUM_SKILLS; k++)
        Put32(&v, AI_FILE_NOISE + 4 * k, k * 1000 + 7);
    v[AI_FILE_TABLE_BALL] = tableBall;
    v[AI_FILE_SPARE_BALL] = spareBall;
    // The count is 16 bits, low byte first: 1000 is stored as E8 03, and -4 as FC FF, which has to
    // read back as negative.
    v[AI_FILE_COUNT] = static_cast<u8>(count & 0xFF);
    v[AI_FILE_COUNT + 1] = static_cast<u8>((count >> 8) & 0xFF);
    for (size_t i = 0; i < records.size(); i++) {
        size_t at = AI_FILE_RECORDS_AT + i * AI_RECORD_SIZE;
        Put32(&v, at, records[i].leave);
        Put32(&v, at + 4, Fixed(records[i].x));
        Put32(&v, at + 8, Fixed(records[i].vx));
        Put32(&v, at + 12, Fixed(records[i].speed));
        Put32(&v, at + 16, Fixed(records[i].spin));
    }
    if (size)
        v.resize(size);
    return v;
}

class AITest : public FucTest {
protected:
    void SetUp() override
    {
        FucTest::SetUp();
        std::memset(aAIData, 0, sizeof aAIData);
        Lines().clear();
        DebugSetSink(KeepLine);
    }
    void TearDown() override
    {
        DebugSetSink(nullptr);
        std::memset(aAIData, 0, sizeof aAIData);
        FucTest::TearDown();
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : Lines())
            if (l == line)
                return true;
        return false;
    }
};

// The numbers are whole multiples of 2^-22 and fit a float exactly, so the parsed values can be
// compared for equality.
const std::vector<FileRecord> kRecords = {
    {0x7fe0, 3.25, 0.5, 70.0, -0.375},
    {0x0c20, -1.0 / 1024.0, -2.75, 65.5, -0.0625},
    {0x7000, 5.0, 0.0, 60.0, 0.25},
};

TEST_F(AITest, TableFileConvertsNoiseBallsCountAndFixedPoint)
{
    std::vector<u8> file = TableFile(kRecords, 3, 7, 6);
    AIShotTable t = {};
    ASSERT_TRUE(AIParseTable(file.data(), static_cast<u32>(file.size()), &t));
    EXPECT_EQ(t.tableBall, 7);
    EXPECT_EQ(t.spareBall, 6);
    EXPECT_EQ(t.count, 3);
    for (int k = 0; k < AI_NUM_SKILLS; k++)
        EXPECT_EQ(t.noise[k], k * 1000 + 7);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(t.records[i].leave, kRecords[i].leave);
        EXPECT_EQ(t.records[i].x, static_cast<float>(kRecords[i].x));
        EXPECT_EQ(t.records[i].vx, static_cast<float>(kRecords[i].vx));
        EXPECT_EQ(t.records[i].speed, static_cast<float>(kRecords[i].speed));
        EXPECT_EQ(t.records[i].spin, static_cast<float>(kRecords[i].spin));
    }
    // Records past the count are not taken.
    EXPECT_EQ(t.records[3].leave, 0);
}

TEST_F(AITest, CountIsBoundByTheRecordsTheImageHolds)
{
    // Both the stored count and the room in the image limit the result, and the smaller wins.
    // Seven bytes past two whole records are only part of a third and are dropped; a negative
    // count becomes 0.
    const struct {
        int stored;
        size_t size;
        int expected;
    } cases[] = {
        {3, AI_FILE_SIZE, 3},
        {1000, AI_FILE_SIZE, AI_FILE_RECORDS},  // more than a file has room for
        {3, AI_FILE_RECORDS_AT + 2 * AI_RECORD_SIZE + 7, 2},
        {3, AI_FILE_RECORDS_AT + 5, 0},
        {-4, AI_FILE_SIZE, 0},
        {0, AI_FILE_SIZE, 0},
    };
    for (const auto& c : cases) {
        std::vector<u8> file = TableFile(kRecords, c.stored, 6, 7, c.size);
        AIShotTable t = {};
        ASSERT_TRUE(AIParseTable(file.data(), static_cast<u32>(file.size()), &t)) << c.stored << " " << c.size;
        EXPECT_EQ(t.count, c.expected) << c.stored << " " << c.size;
    }
    AIShotTable t = {};
    // One byte less than the header is refused outright, while a full header without a whole
    // record behind it is accepted as an empty table.
    std::vector<u8> header = TableFile(kRecords, 3, 6, 7, AI_FILE_RECORDS_AT - 1);
    EXPECT_FALSE(AIParseTable(header.data(), static_cast<u32>(header.size()), &t));
}

TEST_F(AITest, BadBallByteRefusesTheTable)
{
    // The good values are 6 and 7, and the rows put a bad byte in either place: {5, 6} fails on
    // the table ball, {6, 8} on the spare ball.
    const u8 bytes[][2] = {{5, 6}, {6, 8}, {0, 0}, {255, 7}};
    for (const auto& b : bytes) {
        AIShotTable t = {};
        // Marks in the target, to show that a refused image writes nothing into it.
        t.count = 9;
        t.records[0].speed = 42.0f;
        std::vector<u8> file = TableFile(kRecords, 3, b[0], b[1]);
        EXPECT_FALSE(AIParseTable(file.data(), static_cast<u32>(file.size()), &t));
        EXPECT_EQ(t.count, 9);
        EXPECT_EQ(t.records[0].speed, 42.0f);
    }
}

TEST_F(AITest, LoadReadsEachTableFromTheArchiveAndKeepsTheOthers)
{
    // Previous contents of every table, to see which ones the load replaces.
    for (int k = 0; k < AI_NUM_TABLES; k++) {
        // No file below yields a count of 100 or more, so a kept table can be told from a loaded
        // one.
        aAIData[k].count = static_cast<s16>(100 + k);
        aAIData[k].tableBall = 6;
    }
    std::vector<u8> image = MakeArchive({
        {"C:\\PINVALE\\DATA\\AI\\AI_03.BIN", TableFile(kRecords, 3)},
        {"C:\\PINVALE\\DATA\\AI\\AI_04.BIN", TableFile(kRecords, 3, 6, 7, AI_FILE_RECORDS_AT + AI_RECORD_SIZE)},
        {"C:\\PINVALE\\DATA\\AI\\AI_07.BIN", TableFile(kRecords, 3, 9, 7)},
        {"C:\\PINVALE\\DATA\\AI\\AI_00.BIN", TableFile(kRecords, 0, 7, 7)},
    });
    ASSERT_TRUE(OpenImage(&image));
    LoadAIFiles();
    EXPECT_EQ(aAIData[0].count, 3);
    EXPECT_EQ(aAIData[0].records[2].leave, 0x7000);
    EXPECT_EQ(aAIData[0].noise[8], 8007);
    EXPECT_EQ(aAIData[1].count, 1);  // a short file: only the record it holds
    // Refused and missing files leave the previous contents, here 102, 103 and 105. Table 4
    // differs: its file is valid with a count of 0, so it replaces the 104.
    EXPECT_EQ(aAIData[2].count, 102);
    EXPECT_EQ(aAIData[3].count, 103);
    EXPECT_EQ(aAIData[4].count, 0);
    EXPECT_EQ(aAIData[4].tableBall, 7);
    EXPECT_EQ(aAIData[5].count, 105);
    EXPECT_TRUE(Logged("Failed to open AI file DATA\\AI\\AI_08.BIN!\n"));
    EXPECT_TRUE(Logged("Failed to open AI file DATA\\AI\\AI_01.BIN!\n"));
    EXPECT_FALSE(Logged("Failed to open AI file DATA\\AI\\AI_03.BIN!\n"));
    bool refused = false;
    for (const std::string& l : Lines())
        refused |= l.find("AI_07.BIN") != std::string::npos && l.find("refused") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(AITest, NoBufferLeavesEveryTable)
{
    aAIData[0].count = 5;
    std::vector<u8> image = MakeArchive({{"C:\\PINVALE\\DATA\\AI\\AI_03.BIN", TableFile(kRecords, 3)}});
    ASSERT_TRUE(OpenImage(&image));
    // Allocation fails only from here until the interface is put back after the load, so the
    // archive itself opens with working memory.
    RwOsGetMemoryInterface()->rwmalloc = [](size_t) -> void* { return nullptr; };
    LoadAIFiles();
    *RwOsGetMemoryInterface() = savedMemory_;
    EXPECT_EQ(aAIData[0].count, 5);
    EXPECT_TRUE(Logged("Failed to allocated 20520 bytes for AI buffer!\n"));
}

// --- the shot choice ------------------------------------------------------------------------

struct Shot {
    float x, vx, speed, spin;
    int ball;
};

Shot Roll(short leave, AIType type, int skill)
{
    Shot s = {};
    BallRollAI(leave, s.x, s.vx, s.speed, s.spin, s.ball, type, skill);
    return s;
}

// Table 0: strike shot first, a split twice, and one leave spanning fewer than three columns.
void FixtureTable(float firstSpin)
{
    AIShotTable& t = aAIData[0];
    // Byte 7 comes out as ball 1 and byte 6 as ball 0, so the ball number tells a table shot from
    // a spare shot.
    t.tableBall = 7;
    t.spareBall = 6;
    t.records[0] = {0x7fe0, 3.0f, 1.5f, 72.0f, firstSpin};
    t.records[1] = {0x0820, 4.0f, 2.0f, 72.0f, -0.5f};  // pins 4 and 10
    t.records[2] = {0x0820, 9.0f, 9.0f, 9.0f, -0.9f};   // the same leave again
    t.records[3] = {0x4000, 1.0f, 1.0f, 1.0f, -1.0f};   // head pin alone: never looked up
    t.count = 4;
    for (int k = 0; k < AI_NUM_SKILLS; k++)
        t.noise[k] = 4000 * k;
}

TEST_F(AITest, ShotsFromTheTableAndTheGenericSpareShot)
{
    FixtureTable(-0.75f);
    // The sideways speed that covers 6.75 while 72 covers 180, which is 2.7. A corner shot starts
    // on the far side, at 2.95 or 7.45, and crosses over; the middle start of 5.2 lies half-way
    // between the two.
    const float v = 6.75f / 180.0f * 72.0f;
    // 0x0120 is wide enough for a lookup but has no record, so it falls back to the spare shot,
    // which takes its speed of 72 from record 0. 0x4000 has a record but is too narrow for a
    // lookup, so that record's 1.0 values do not appear.
    const struct {
        short leave;
        float x, vx, speed, spin;
        int ball;
    } cases[] = {
        {0x7fe0, 3.0f, 1.5f, 72.0f, -0.75f, 1},   {0x0820, 4.0f, 2.0f, 72.0f, -0.5f, 1},  // the first of two records
        {0x0120, 5.2f, 0.0f, 72.0f, -0.0625f, 0},  // 7 and 10: the middle of the lane
        {0x0020, 2.95f, v, 72.0f, -0.0625f, 0},    // 10 pin: across from the left
        {0x0100, 7.45f, -v, 72.0f, -0.0625f, 0},   // 7 pin: across from the right
        {0x4000, 5.2f, 0.0f, 72.0f, -0.0625f, 0},  // one column: the spare shot
    };
    for (const auto& c : cases) {
        Shot s = Roll(c.leave, 1, 0);
        EXPECT_NEAR(s.x, c.x, 2e-6f) << std::hex << c.leave;
        EXPECT_NEAR(s.vx, c.vx, 2e-6f) << std::hex << c.leave;
        EXPECT_EQ(s.speed, c.speed) << std::hex << c.leave;
        EXPECT_EQ(s.spin, c.spin) << std::hex << c.leave;
        EXPECT_EQ(s.ball, c.ball) << std::hex << c.leave;
    }
    // The spin of the spare shot follows record 0's hand.
    FixtureTable(0.75f);
    EXPECT_EQ(Roll(0x0020, 1, 0).spin, 0.0625f);
}

TEST_F(AITest, SkillZeroDrawsNothingAndAmplitudeOneMovesOnlySpeed)
{
    FixtureTable(-0.75f);
    InitRandom(99);
    // The first draw after the seed. If the roll used up a draw, the genrand after it would return
    // a later number.
    unsigned int next = genrand();
    InitRandom(99);
    Shot s = Roll(0x7fe0, 1, 0);
    EXPECT_EQ(genrand(), next);
    EXPECT_EQ(s.x, 3.0f);
    EXPECT_EQ(s.speed, 72.0f);

    // With amplitude 1 the draw limits are 1 / 4 = 0 and 1, and RandNum draws nothing for either
    // and returns 0. The offsets 1 / 8 and 1 / 2 are 0 as well, so only the speed term is left: 10
    // x 0 - 5 x 1 = -5 steps.
    aAIData[0].noise[3] = 1;
    InitRandom(99);
    s = Roll(0x7fe0, 1, 3);
    EXPECT_EQ(genrand(), next);
    EXPECT_EQ(s.x, 3.0f);
    EXPECT_EQ(s.vx, 1.5f);
    EXPECT_EQ(s.speed, 72.0f + AI_ONE_STEP * -5.0f);
    EXPECT_EQ(s.spin, -0.75f);
}

TEST_F(AITest, ErrorsAreDrawnInOrder)
{
    FixtureTable(-0.75f);
    const int a = 4000 * 5;
    InitRandom(7);
    // The same limits in the same order as the roll: x, vx, speed, spin. Another order would hand
    // the numbers to the wrong terms. With a = 20000, x moves by -2500 to 2499 steps, vx and spin
    // by -10000 to 9999, and speed by -100000 to 99990 in tens.
    int r1 = RandNum(a / 4), r2 = RandNum(a), r3 = RandNum(a), r4 = RandNum(a);
    unsigned int next = genrand();
    InitRandom(7);
    Shot s = Roll(0x0820, 1, 5);
    EXPECT_EQ(genrand(), next);
    EXPECT_EQ(s.x, 4.0f + AI_ONE_STEP * static_cast<float>(r1 - a / 8));
    EXPECT_EQ(s.vx, 2.0f + AI_ONE_STEP * static_cast<float>(r2 - a / 2));
    EXPECT_EQ(s.speed, 72.0f + AI_ONE_STEP * static_cast<float>(10 * r3 - 5 * a));
    float spin = -0.5f + AI_ONE_STEP * static_cast<float>(r4 - a / 2);
    EXPECT_EQ(s.spin, spin < 0.0f ? spin : -spin);
}

TEST_F(AITest, AnErrorThatReversesTheHandIsUndone)
{
    // Record 0 spins positive; a shot spin of 0.01 with an error of about -0.02 stays positive.
    FixtureTable(0.75f);
    AIShotTable& t = aAIData[0];
    t.records[1].spin = 0.01f;  // found record; the sign still comes from record 0
    const int a = 1311;         // error = (draw - 655) steps: -0.0199 for a draw of 0
    t.noise[4] = a;
    int seed = 0, r4 = 0;
    // Looks for a seed whose fourth draw is below 10, using the roll's own limits so that the
    // fourth draw is the one for spin. About one seed in 131 will do, so the bound leaves ample
    // room.
    for (seed = 1; seed < 200000; seed++) {
        InitRandom(seed);
        RandNum(a / 4);
        RandNum(a);
        RandNum(a);
        r4 = RandNum(a);
        if (r4 < 10)
            break;
    }
    ASSERT_LT(r4, 10);
    InitRandom(seed);
    Shot s = Roll(0x0820, 1, 4);
    float error = AI_ONE_STEP * static_cast<float>(r4 - a / 2);
    EXPECT_NEAR(error, -0.02f, 0.0005f);
    // A draw of 0 gives about 0.01 - 0.0199 = -0.0099. That goes against the positive spin of
    // record 0, so the sign is flipped and 0.0099 comes out.
    EXPECT_EQ(s.spin, -(0.01f + error));
    EXPECT_NEAR(s.spin, 0.01f, 0.0005f);
}

TEST_F(AITest, TypeAndSkillOutsideTheirRangesAreClamped)
{
    FixtureTable(-0.75f);
    aAIData[5] = aAIData[0];
    // An x of 8 marks the last table, so the shot shows where a type was clamped to: 0 and -100000
    // give the first table, 7 the last.
    aAIData[5].records[0].x = 8.0f;
    EXPECT_EQ(Roll(0x7fe0, 0, 0).x, 3.0f);
    EXPECT_EQ(Roll(0x7fe0, 7, 0).x, 8.0f);
    EXPECT_EQ(Roll(0x7fe0, -100000, 0).x, 3.0f);
    EXPECT_FALSE(Lines().empty());
    // Skill 9 rolls with skill 8's amplitude: the same draws.
    InitRandom(3);
    Shot s8 = Roll(0x7fe0, 1, 8);
    InitRandom(3);
    Shot s9 = Roll(0x7fe0, 1, 9);
    EXPECT_EQ(s9.speed, s8.speed);
    EXPECT_EQ(s9.vx, s8.vx);
    InitRandom(3);
    Shot sNeg = Roll(0x7fe0, 1, -1);
    EXPECT_EQ(sNeg.speed, 72.0f);
}

TEST_F(AITest, LargestAmplitudeFromAFileDoesNotOverflow)
{
    // 10 x RandNum(a) - 5 x a would overflow 32-bit arithmetic for an amplitude like this one.
    FixtureTable(-0.75f);
    aAIData[0].noise[8] = 0x7fffffff;
    aAIData[0].noise[7] = -0x7fffffff;
    for (int skill : {7, 8}) {
        InitRandom(5);
        Shot s = Roll(0x7fe0, 1, skill);
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.vx) && std::isfinite(s.speed) && std::isfinite(s.spin));
        EXPECT_LE(s.spin, 0.0f);
    }
    // A negative amplitude draws nothing: every term is its fixed offset.
    InitRandom(5);
    unsigned int next = genrand();
    InitRandom(5);
    Shot s = Roll(0x7fe0, 1, 7);
    EXPECT_EQ(genrand(), next);
    // RandNum gives 0 for a negative limit, so the speed term is -5 x -0x7fffffff = 10737418235
    // steps. That is more than 32 bits hold, hence the long long constant.
    EXPECT_EQ(s.speed, 72.0f + AI_ONE_STEP * static_cast<float>(5LL * 0x7fffffff));
}

TEST_F(AITest, EmptyTableGivesASpareShotThatEndsWithinTheRecording)
{
    // Never loaded: record 0 is all zero, the ball bytes 0.
    SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
    for (short leave : {static_cast<short>(0x7fe0), static_cast<short>(0x0020), static_cast<short>(0)}) {
        Shot s = Roll(leave, 3, 8);
        EXPECT_EQ(s.speed, 0.0f);
        EXPECT_EQ(s.ball, 0);
        SetupPins(0x7fe0, 0, 0, 0);
        if (StartPhysics(s.x, 0.0f, s.vx, s.speed, s.spin, 0.0f, &aAIBallData[s.ball], GetActiveOilPattern(),
                         THROW_CPU)) {
            InterpolateBallRollFrames();
            int samples = 0;
            // The cap turns a ball that never comes to an end into a failure instead of a hang.
            while (RunPhysics() && samples < 100000)
                samples++;
            EXPECT_LT(samples, 100000);
        }
        EXPECT_LE(NumPhysFrames, MAX_PHYS_FRAMES);
        EXPECT_EQ(GetPhysicsResultMask(), 0x7fe0);
    }
}

TEST_F(AITest, ColumnRule)
{
    // The spare shot is taken when max - min is below 3: pins 4 and 9 give 1 - (-2) = 3 and use
    // the table, pins 2 and 9 give 2 and do not. When no pin is found the bounds come back as 3
    // and -3, a span of -6, so an empty leave counts as a spare shot too.
    const struct {
        short leave;
        int minCol, maxCol, spare;
    } cases[] = {
        {0x7fe0, -3, 3, 0}, {0x0120, -3, 3, 0}, {0x4000, 0, 0, 1},
        {0x0000, 3, -3, 1}, {0x001e, 3, -3, 1},  // slots 10 to 13 are not looked at
        {0x1820, -2, 3, 0},                      // pins 3, 4 and 10
        {0x2400, -1, 0, 1},                      // pins 2 and 5
        {0x0840, -2, 1, 0},                      // pins 4 and 9: exactly three columns apart
        {0x2040, -1, 1, 1},                      // pins 2 and 9
    };
    for (const auto& c : cases) {
        int mn = 99, mx = 99;
        BallRollAIHelper(c.leave, &mn, &mx);
        EXPECT_EQ(mn, c.minCol) << std::hex << c.leave;
        EXPECT_EQ(mx, c.maxCol) << std::hex << c.leave;
        EXPECT_EQ(UseSpareBallAI(mn, mx), c.spare) << std::hex << c.leave;
    }
}

}  // namespace
