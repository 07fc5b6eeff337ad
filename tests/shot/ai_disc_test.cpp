// The computer shot tables on the generated disc: loaded the way the game loads them, every
// leave once, one style per table, records that clear their leaves, and error amplitudes whose
// strike rates over the search's seeded set fall with skill near the tournament's rates.
#include "GCN/dlfs.h"
#include "aisearch.h"
#include "archive/fucuse.h"
#include "dvd/dvd.h"
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "shot/ai.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Strike rates over the seeded set lie this close to the targets (per mille).
const int kRateTolerance = 40;

struct DiscTables {
    // True only when the archive opened and every table's header could be read in full.
    bool loaded = false;
    AIShotTable tables[AI_NUM_TABLES];
    std::vector<u8> headers[AI_NUM_TABLES];  // the first 52 bytes of each file
};

const DiscTables& Disc()
{
    // Built on the first call and kept for the rest of the program. The file interface and the
    // disc directory are saved first and put back at the end, so later tests do not run on this
    // setup.
    static DiscTables* disc = [] {
        DiscTables* d = new DiscTables;
        RwFileFunctions saved = *RwOsGetFileInterface();
        std::string savedDisc = PCGetConfig().discDir;
        if (const char* dir = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = dir;
        DVDTestSetSynchronous(TRUE);
        static int instance;
        _rwDolphinFSOpen(&instance, 0, 48);
        // Cleared before the load, so a table whose file is missing or refused stays empty instead
        // of keeping old contents.
        std::memset(aAIData, 0, sizeof aAIData);
        if (FUCOpen(const_cast<char*>("GCNFUCS/AI.FUC"), 0, 0)) {
            LoadAIFiles();
            d->loaded = true;
            for (int t = 0; t < AI_NUM_TABLES; t++) {
                std::string name = std::string("DATA\\AI\\") + aAIFiles[t].fileName;
                RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name.c_str());
                // Filled with 0xFF in advance, so a header that could not be read cannot pass the
                // check for zero bytes.
                d->headers[t].assign(AI_FILE_RECORDS_AT, 0xFF);
                if (!s || RwStreamRead(s, d->headers[t].data(), AI_FILE_RECORDS_AT) != AI_FILE_RECORDS_AT)
                    d->loaded = false;
                if (s)
                    RwStreamClose(s, nullptr);
            }
            FUCClose();
        }
        std::memcpy(d->tables, aAIData, sizeof aAIData);
        std::memset(aAIData, 0, sizeof aAIData);
        _rwDolphinFSClose(nullptr, 0, 48);
        *RwOsGetFileInterface() = saved;
        PCGetConfig().discDir = savedDisc;
        DVDTestUseDefaultMode();
        return d;
    }();
    return *disc;
}

// The leaves aisearch could not convert, by table, from its report in the build tree.
std::set<short> Unconverted(int table)
{
    std::ifstream in(std::string(PINVALE_AI_CACHE) + "/ai_tables.txt");
    std::string line;
    int t = -1;
    std::set<short> leaves;
    while (std::getline(in, line)) {
        // A line that begins with the table's file name opens its part of the report, and the next
        // unindented line without that name closes it. In that part, "unconverted leaves: 0820
        // 0120" yields 0x0820 and 0x0120. A report that cannot be opened yields an empty set.
        if (line.rfind(aAIFiles[table].fileName, 0) == 0)
            t = table;
        else if (!line.empty() && line[0] != ' ')
            t = -1;
        size_t colon = line.find("unconverted leaves");
        if (t == table && colon != std::string::npos) {
            std::istringstream words(line.substr(line.find(':', colon) + 1));
            std::string w;
            while (words >> w)
                leaves.insert(static_cast<short>(std::stoi(w, nullptr, 16)));
        }
    }
    return leaves;
}

// Counts the pins standing in a mask: 0x0820 gives 2.
int PinCount(int mask)
{
    int n = 0;
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        n += (mask & PinSlotBit(i)) ? 1 : 0;
    return n;
}

class AIDiscFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Disc().loaded) << "GCNFUCS/AI.FUC not on the generated disc";
        // A fresh copy for each test, so a change that one test makes to the shared tables does
        // not reach the next.
        std::memcpy(aAIData, Disc().tables, sizeof aAIData);
        AISetupLane();
    }
    void TearDown() override { std::memset(aAIData, 0, sizeof aAIData); }
};

// The parameter is a table index from 0, while BallRollAI takes a type that counts from 1.
class AIDiscTest : public AIDiscFixture, public ::testing::WithParamInterface<int> {};

TEST_P(AIDiscTest, EveryLeaveOnceInOneStyle)
{
    const int t = GetParam();
    const AIShotTable& table = aAIData[t];
    const std::vector<u8>& header = Disc().headers[t];
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(header[i], 0) << "header byte " << i;
    EXPECT_EQ(table.noise[0], 0);
    EXPECT_TRUE(table.tableBall == 6 || table.tableBall == 7);
    EXPECT_TRUE(table.spareBall == 6 || table.spareBall == 7);
    ASSERT_EQ(table.count, AI_FILE_RECORDS);
    // The full rack has to come first: record 0 gives the spin sign for the table's shots and the
    // speed of the generic spare shot.
    EXPECT_EQ(table.records[0].leave, PINMASK_TENPINS);
    std::vector<short> expected = AILeaves();
    std::set<int> seen;
    for (int i = 0; i < table.count; i++) {
        const AIShotRecord& r = table.records[i];
        EXPECT_TRUE(seen.insert(r.leave).second) << "leave " << std::hex << r.leave << " twice";
        int mn, mx;
        BallRollAIHelper(static_cast<short>(r.leave), &mn, &mx);
        // A leave that spans fewer than three columns gets the generic spare shot without a look
        // at the table, so a record for one could never be used.
        EXPECT_EQ(UseSpareBallAI(mn, mx), 0) << std::hex << r.leave;
        // One style: the table's speed and spin, its hand's sign.
        EXPECT_EQ(r.speed, table.records[0].speed);
        EXPECT_EQ(r.spin, table.records[0].spin);
    }
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(expected.size(), 912u);
    if (t < 4) {
        EXPECT_LT(table.records[0].spin, 0.0f);
    } else {
        EXPECT_GT(table.records[0].spin, 0.0f);
    }
}

TEST_P(AIDiscTest, EachRecordClearsItsLeave)
{
    const int t = GetParam();
    const std::set<short> listed = Unconverted(t);
    std::set<short> failed;
    for (int i = 0; i < aAIData[t].count; i++) {
        short leave = static_cast<short>(aAIData[t].records[i].leave);
        float x, vx, speed, spin;
        int ball;
        // Skill 0 adds no error, so this rolls the record itself.
        BallRollAI(leave, x, vx, speed, spin, ball, t + 1, 0);
        short left = AIRollShot(leave, x, vx, speed, spin, ball);
        if (left == 0)
            continue;
        // A shot that does not clear its leave must still take at least one pin, and it may not
        // leave a pin standing that was not there before the roll.
        failed.insert(leave);
        EXPECT_LT(PinCount(left), PinCount(leave)) << std::hex << leave;
        EXPECT_EQ(left & ~leave, 0) << std::hex << leave;
    }
    // The sets must match both ways: a failing leave that is not listed is an error, and so is a
    // listed one that clears.
    EXPECT_EQ(failed, listed);
    EXPECT_EQ(failed.count(static_cast<short>(PINMASK_TENPINS)), 0u) << "record 0 must strike";
}

TEST_P(AIDiscTest, StrikeRatesFallWithSkillNearTheTournamentRates)
{
    const int t = GetParam();
    // Rates are per mille, so 1001 lets any first rate count as lower.
    int previous = 1001;
    for (int skill = 0; skill < AI_NUM_SKILLS; skill++) {
        int rate = skill == 0 ? AIStrikeRate(t, 0) : AIStrikeRate(t, aAIData[t].noise[skill]);
        EXPECT_LT(rate, previous) << "skill " << skill;
        EXPECT_NEAR(rate, kAIStrikeTarget[skill], kRateTolerance) << "skill " << skill;
        if (skill > 1) {
            EXPECT_GT(aAIData[t].noise[skill], aAIData[t].noise[skill - 1]);
        }
        previous = rate;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, AIDiscTest, ::testing::Range(0, static_cast<int>(AI_NUM_TABLES)));

// A sample of leaves searched again, in one process and in three: the same records as the
// disc's, so the result depends neither on the worker count nor on the job order. One table of
// each hand.
TEST_F(AIDiscFixture, SearchRepeatsWhateverTheWorkerCount)
{
    for (int t : {2, 5}) {
        std::vector<int> index;
        std::vector<short> leaves;
        // Skipping the strike record and taking one leave in 61 gives 15 of the 912: records 1, 62
        // and so on up to 855.
        for (int i = 1; i < aAIData[t].count; i += 61) {
            index.push_back(i);
            leaves.push_back(static_cast<short>(aAIData[t].records[i].leave));
        }
        for (int workers : {1, 3}) {
            std::vector<AIShotRecord> records;
            std::string error;
            ASSERT_TRUE(AISearchLeaves(t, leaves, workers, PINVALE_AI_CACHE, &records, &error)) << error;
            ASSERT_EQ(records.size(), leaves.size());
            for (size_t i = 0; i < leaves.size(); i++) {
                const AIShotRecord& disc = aAIData[t].records[index[i]];
                EXPECT_EQ(records[i].leave, disc.leave);
                // The disc's values have been through the file's fixed point, so both sides are
                // compared in it and the rounding done by the file does not count as a difference.
                EXPECT_EQ(AIToFixed(records[i].x), AIToFixed(disc.x)) << std::hex << disc.leave;
                EXPECT_EQ(AIToFixed(records[i].vx), AIToFixed(disc.vx)) << std::hex << disc.leave;
                EXPECT_EQ(AIToFixed(records[i].speed), AIToFixed(disc.speed));
                EXPECT_EQ(AIToFixed(records[i].spin), AIToFixed(disc.spin));
            }
        }
    }
}

TEST(AISearchCache, UnchangedPhysicsRunsNoSearch)
{
    std::string command = std::string(AISEARCH_EXE) + " --cache " + PINVALE_AI_CACHE + " --workers 1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    // Reads to the end before pclose, so the program cannot block on a full pipe. The value from
    // pclose is its exit status, and 0 means success.
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("tables up to date"), std::string::npos) << out;
}

}  // namespace
