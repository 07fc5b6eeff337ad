/*
 * Checks how BowlerAdd fills the four-slot Bowlers array and how BowlerClearAll empties it.
 * BowlerAdd takes the first slot whose inUse is 0 and returns its index, or -1 when it refuses.
 * Some fields are rebuilt from the character table, while others, such as a human's controller,
 * survive from the slot's previous user, so several tests dirty a slot before adding to it. The
 * fixture empties the records before each test, but the numbering of default names runs on, so
 * names are compared relative to each other.
 */
#include "bowler/bowler.h"

#include "rules/unlockables.h"
#include "shell/random.h"

#include <gtest/gtest.h>

#include <string>

static std::u16string Name(const _MYBOWLER& b) { return std::u16string(b.name); }

// The running number of a default name "<prefix> <n>".
static int NumberOf(const _MYBOWLER& b)
{
    const std::u16string name = Name(b);
    // For "Player 12" the space is at index 6 and the digits start at 7. A name without a space
    // gives -1; text that does not begin with a number after the space makes std::stoi throw.
    const size_t space = name.find(u' ');
    return space == std::u16string::npos
               ? -1
               : std::stoi(std::string(name.begin() + static_cast<long>(space) + 1, name.end()));
}

class Roster : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The records are zeroed outright, so a controller, computer style or skill left by one
        // test cannot reach the next.
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        BowlerClearAll();
    }
};

TEST_F(Roster, FillsFirstFreeSlotAndRefusesAFifth)
{
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(BowlerAdd(u"A", BOWLER_BOB, AI_HUMAN, -1, -1), i);
    EXPECT_EQ(BowlerAdd(u"E", BOWLER_BOB, AI_HUMAN, -1, -1), -1);
    EXPECT_EQ(Name(Bowlers[3]), u"A");

    // Clearing inUse is enough to free a slot. The gap at 1 is then filled while 0, 2 and 3 stay
    // taken.
    Bowlers[1].inUse = 0;
    EXPECT_EQ(BowlerAdd(u"B", BOWLER_ZIZI, AI_HUMAN, 0, 2), 1);
    EXPECT_EQ(Bowlers[1].model, BOWLER_ZIZI);
    EXPECT_EQ(Bowlers[1].saveCard, 0);
    EXPECT_EQ(Bowlers[1].saveSlot, 2);

    // A character outside the table is refused.
    Bowlers[2].inUse = 0;
    // Slot 2 is free here, so the refusal can come only from the character value, and the slot
    // must stay unused.
    EXPECT_EQ(BowlerAdd(u"X", static_cast<BowlerModelType>(8), AI_HUMAN, -1, -1), -1);
    EXPECT_EQ(Bowlers[2].inUse, 0);
}

TEST_F(Roster, NewRecordTakesTheCharacterAndClearsItsStatistics)
{
    // Leftovers of a previous bowler, which the new record must not inherit.
    Bowlers[0].stats.counter[STAT_STRIKES] = 55;
    Bowlers[0].profileId = 1234;
    ASSERT_EQ(BowlerAdd(u"Duruz", BOWLER_DURUZ, AI_HUMAN, -1, -1), 0);
    const _MYBOWLER& b = Bowlers[0];
    EXPECT_EQ(b.strength, 6);
    EXPECT_EQ(b.accuracy, 20);
    EXPECT_EQ(b.curve, 13);
    EXPECT_EQ(b.approachType, 2);
    EXPECT_EQ(b.leftHanded, 0);
    EXPECT_EQ(b.spin, 10.0f);
    EXPECT_EQ(b.unlocks, Unlocked);
    EXPECT_EQ(b.profileId, 0);
    for (int i = 0; i < NUM_BOWLER_STATISTICS; i++) {
        // These eight hold a best, worst or similar record, for which 0 could pass as a real
        // result, so 9999 marks that there is none yet.
        const bool noneYet = i == STAT_BEST_TOURNAMENT_FINISH || i == STAT_HIGH_GAME || i == STAT_LOW_GAME ||
                             i == STAT_BEST_GOLF || i == STAT_WORST_GOLF || i == STAT_BEST_CHALLENGE ||
                             i == STAT_WORST_CHALLENGE || i == STAT_FEWEST_SHOTS_FOR_WIN;
        EXPECT_EQ(b.stats.counter[i], noneYet ? 9999 : 0) << "counter " << i;
    }
    for (const BowlerFileEntry& e : aBowlerFiles)
        EXPECT_EQ(e.strength + e.accuracy + e.curve, 39) << e.folder;
}

TEST_F(Roster, HumansKeepTheirControllerComputersDrawAStyleByHand)
{
    Bowlers[0].pad = 2;
    Bowlers[0].aiType = AI_HUMAN;
    ASSERT_EQ(BowlerAdd(u"H", BOWLER_MARYANNE, AI_HUMAN, -1, -1), 0);
    EXPECT_EQ(Bowlers[0].pad, 2);
    EXPECT_EQ(Bowlers[0].aiType, AI_HUMAN);

    // A human added into a slot a computer left is a human.
    Bowlers[1].aiType = 4;
    Bowlers[1].cpuSkill = 6;
    ASSERT_EQ(BowlerAdd(nullptr, BOWLER_BOB, AI_HUMAN, -1, -1), 1);
    EXPECT_EQ(Bowlers[1].aiType, AI_HUMAN);
    // The skill is left as it was for a human, so the 6 set above remains.
    EXPECT_EQ(Bowlers[1].cpuSkill, 6);

    // The style is drawn at random, so a fixed seed and 20 rounds per character try the limits
    // repeatedly and repeatably.
    InitRandom(99);
    for (int round = 0; round < 20; round++) {
        for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
            Bowlers[1].inUse = 0;
            ASSERT_EQ(BowlerAdd(nullptr, static_cast<BowlerModelType>(m), 1, -1, -1), 1);
            const _MYBOWLER& cpu = Bowlers[1];
            const bool left = m == BOWLER_BONES || m == BOWLER_SUNGMI;
            EXPECT_EQ(cpu.leftHanded, left ? 1 : 0);
            // The style has to match the hand: 5 or 6 for the two left-handed characters, 1 to 4
            // for the rest.
            if (left) {
                EXPECT_TRUE(cpu.aiType == 5 || cpu.aiType == 6) << cpu.aiType;
            } else {
                EXPECT_GE(cpu.aiType, 1);
                EXPECT_LE(cpu.aiType, 4);
            }
            EXPECT_EQ(cpu.cpuSkill, 1);
            EXPECT_EQ(cpu.pad, PAD_ANY);
        }
    }
}

TEST_F(Roster, DefaultNamesCountOnAndStayInTheRecord)
{
    ASSERT_EQ(BowlerAdd(nullptr, BOWLER_BOB, AI_HUMAN, -1, -1), 0);
    ASSERT_EQ(BowlerAdd(nullptr, BOWLER_BOB, AI_HUMAN, -1, -1), 1);
    ASSERT_EQ(BowlerAdd(nullptr, BOWLER_BOB, 2, -1, -1), 2);
    EXPECT_EQ(Name(Bowlers[0]).rfind(u"Player ", 0), 0u);
    // The start of the count depends on names given out earlier, so only the step of one is
    // checked.
    EXPECT_EQ(NumberOf(Bowlers[1]), NumberOf(Bowlers[0]) + 1);
    EXPECT_EQ(Name(Bowlers[2]).rfind(u"CPU ", 0), 0u);

    // Numbers keep growing over removals; the name is cut to nine units and terminated.
    for (int i = 0; i < 120; i++) {
        BowlerClearAll();
        ASSERT_EQ(BowlerAdd(nullptr, BOWLER_BOB, AI_HUMAN, -1, -1), 0);
        EXPECT_LE(Name(Bowlers[0]).size(), 9u);
        // The name holds nine units plus a terminator at index 9. "Player 123" has ten, so it
        // becomes "Player 12".
        EXPECT_EQ(Bowlers[0].name[9], 0);
    }
    EXPECT_EQ(Name(Bowlers[0]).substr(0, 8), u"Player 1");  // "Player 1xx" cut to nine units

    // A long given name is cut the same way.
    BowlerClearAll();
    ASSERT_EQ(BowlerAdd(u"ABCDEFGHIJKLMNOP", BOWLER_BOB, AI_HUMAN, -1, -1), 0);
    EXPECT_EQ(Name(Bowlers[0]), u"ABCDEFGHI");
}

TEST_F(Roster, ClearAllFreesSlotsAndModels)
{
    BowlerAdd(u"A", BOWLER_BOB, AI_HUMAN, -1, -1);
    // Both pointers aim at the record merely to be non-null; no clump or animation lies behind
    // them.
    Bowlers[0].clump = reinterpret_cast<RpClump*>(&Bowlers[0]);
    Bowlers[0].animations[1] = reinterpret_cast<RtAnimAnimation*>(&Bowlers[0]);
    // Entry 3 is marked by hand, independently of the bowler added, to show that the model table
    // is cleared as well as the slots.
    aBowlerModels[3].loaded = 1;
    BowlerClearAll();
    EXPECT_EQ(Bowlers[0].inUse, 0);
    EXPECT_EQ(Bowlers[0].clump, nullptr);
    EXPECT_EQ(Bowlers[0].animations[1], nullptr);
    EXPECT_EQ(aBowlerModels[3].loaded, 0);
}
