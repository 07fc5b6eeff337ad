/*
 * Drives the per-frame work by hand: heartbeats that watch the controllers for the reset
 * combination, the call that ends a rendered frame, and the pause of game time. The fixture clears
 * the reset flag and the counts and loads an idle script, so a test starts counting from nothing.
 * A test then loads its own script, runs a known number of heartbeats or frames and reads the
 * globals they change. The heap tests at the end need none of that setup.
 */
#include "GCN/gcn.h"
#include "menu/menu.h"
#include "shell/input.h"
#include "GCN/pad.h"
#include "os/os.h"
#include "pad/pad.h"
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "shell/main.h"
#include "standin/standin.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

int gResets = 0;
void CountReset(int, u32, BOOL) { gResets++; }

// Scripted controllers: every line holds from presented frame 0, and heartbeats outside a
// presented frame keep reading the same state.
void Script(const char* text)
{
    ASSERT_TRUE(PADLoadScript(text, "test"));
    PadCycle();
}

struct FrameHub : ::testing::Test {
    void SetUp() override
    {
        OSSetResetHook(CountReset);
        gResets = 0;
        GCNResetNeeded = 0;
        for (int c = 0; c < 4; c++)
            PadResetCycles[c] = 0;
        Script("0 0 -\n");
    }
    void TearDown() override
    {
        GCNResetNeeded = 0;
        OSSetResetHook(nullptr);
        PADShutdown();
    }
};

}  // namespace

TEST_F(FrameHub, ResetCombinationFiresOnThe31stHeartbeat)
{
    // Controller 2 holds all three buttons, so the combination is not tied to the first
    // controller. The heartbeat that raises the flag also runs the hook.
    Script("0 2 start x b\n");
    for (int i = 0; i < 30; i++)
        PlatformHeartBeat();
    EXPECT_EQ(GCNResetNeeded, 0);
    EXPECT_EQ(gResets, 0);
    PlatformHeartBeat();
    EXPECT_EQ(GCNResetNeeded, 1);
    EXPECT_EQ(gResets, 1);
}

TEST_F(FrameHub, ReleasingOneButtonRestartsTheCount)
{
    Script("0 0 start x b\n");
    for (int i = 0; i < 30; i++)
        PlatformHeartBeat();
    // One heartbeat without x sets the count back to 0. The 30 that follow make 60 held heartbeats
    // in all, but never 31 in a row.
    Script("0 0 start b\n");
    PlatformHeartBeat();
    EXPECT_EQ(PadResetCycles[0], 0);
    Script("0 0 start x b\n");
    for (int i = 0; i < 30; i++)
        PlatformHeartBeat();
    EXPECT_EQ(GCNResetNeeded, 0);
}

TEST_F(FrameHub, CombinationSplitAcrossControllersNeverCounts)
{
    // Between them the two controllers hold start, x and b, but each has its own count and neither
    // holds the full set.
    Script("0 0 start\n0 1 x b\n");
    for (int i = 0; i < 100; i++)
        PlatformHeartBeat();
    EXPECT_EQ(GCNResetNeeded, 0);
    EXPECT_EQ(gResets, 0);
}

TEST_F(FrameHub, ResetButtonActsOnReleaseAtTheNextHeartbeat)
{
    if (PCShuttingDown())
        GTEST_SKIP() << "the host is shutting down: the button thread has ended";
    GCNResetButtonThreadBegin();
    PCSetResetButtonState(TRUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PlatformHeartBeat();
    EXPECT_EQ(GCNResetNeeded, 0);
    EXPECT_EQ(gResets, 0);
    PCSetResetButtonState(FALSE);
    // Another thread raises the flag, so it is polled for up to 400 x 5 ms, two seconds. A
    // heartbeat in this loop could already run the hook, which must still be at 0 below.
    for (int i = 0; i < 400 && !GCNResetNeeded; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(GCNResetNeeded, 1);
    EXPECT_EQ(gResets, 0);
    PlatformHeartBeat();
    EXPECT_EQ(gResets, 1);
}

TEST_F(FrameHub, OffscreenPassOnlyCountsTheSeed)
{
    // InputBlocked is a countdown that a presented frame lowers. With 0 as its second argument
    // RenderEnd leaves it, the clock and the present count alone.
    InputBlocked = 5;
    int seed = RandomSeed;
    float time = totalTime;
    u32 presents = VIGetPresentCount();
    RenderEnd(nullptr, 0);
    EXPECT_EQ(RandomSeed, seed + 1);
    EXPECT_EQ(InputBlocked, 5);
    EXPECT_EQ(totalTime, time);
    EXPECT_EQ(VIGetPresentCount(), presents);

    RenderEnd(nullptr, 1);
    EXPECT_EQ(RandomSeed, seed + 2);
    EXPECT_EQ(InputBlocked, 4);
    EXPECT_EQ(totalTime, time + 1.0f);
    EXPECT_EQ(VIGetPresentCount(), presents + 1);
    InputBlocked = 0;
}

TEST_F(FrameHub, TimedErrorMessageClosesItselfAfterItsFrames)
{
    GameErrorDisplay = 1;
    GameErrorTimeOut = 90.0f;
    // After 89 presented frames the message is still up; the 90th uses up the time-out of 90 and
    // closes it.
    for (int i = 0; i < 89; i++)
        RenderEnd(nullptr, 1);
    EXPECT_EQ(GameErrorDisplay, 1);
    RenderEnd(nullptr, 1);
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(GameErrorTimeOut, 0.0f);

    GameErrorDisplay = 1;  // time-out 0 stays until answered
    for (int i = 0; i < 200; i++)
        RenderEnd(nullptr, 1);
    EXPECT_EQ(GameErrorDisplay, 1);
    GameErrorDisplay = 0;
}

TEST_F(FrameHub, PauseTimeDoesNotNestAndStopsTheClock)
{
    // If the second pause saved the step again it would save 0, and the resume would leave the
    // clock stopped.
    deltaTime = 1.0f;
    PlatformPauseTime();
    PlatformPauseTime();  // a second pause keeps the first saved step
    EXPECT_EQ(deltaTime, 0.0f);
    float time = totalTime;
    PlatformHeartBeat();
    EXPECT_EQ(totalTime, time);
    PlatformResumeTime();
    EXPECT_EQ(deltaTime, 1.0f);
}

TEST(Heap, SecondStartReusesTheHeap)
{
    RwMemoryFunctions table = {};
    ASSERT_EQ(DolphinInitMemorySystem(&table), 1);
    void* first = table.rwmalloc(64);
    ASSERT_NE(first, nullptr);
    // The first block must outlive the second start: both blocks are freed through the table as
    // this call leaves it.
    ASSERT_EQ(DolphinInitMemorySystem(&table), 1);
    void* second = table.rwmalloc(64);
    EXPECT_NE(second, nullptr);
    table.rwfree(first);
    table.rwfree(second);
    EXPECT_GT(DolphinReportFreeMemory(), 0);
}

TEST(Heap, ReallocKeepsContentsAndRefusesSizeZero)
{
    ASSERT_EQ(DolphinInitMemorySystem(nullptr), 1);
    EXPECT_EQ(_rwDolphinHeapAlloc(0), nullptr);
    unsigned char* p = static_cast<unsigned char*>(_rwDolphinHeapAlloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; i++)
        p[i] = static_cast<unsigned char>(i);

    unsigned char* bigger = static_cast<unsigned char*>(_rwDolphinHeapRealloc(p, 256));
    ASSERT_NE(bigger, nullptr);
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(bigger[i], i);

    unsigned char* smaller = static_cast<unsigned char*>(_rwDolphinHeapRealloc(bigger, 16));
    ASSERT_NE(smaller, nullptr);
    for (int i = 0; i < 16; i++)
        ASSERT_EQ(smaller[i], i);

    // Size 0 does not act as a free: the result is null and the caller still owns the block, so it
    // is freed further down.
    EXPECT_EQ(_rwDolphinHeapRealloc(smaller, 0), nullptr);
    EXPECT_EQ(smaller[15], 15);  // the old block is untouched

    unsigned char* fresh = static_cast<unsigned char*>(_rwDolphinHeapRealloc(nullptr, 8));
    EXPECT_NE(fresh, nullptr);

    unsigned* zeroed = static_cast<unsigned*>(_rwDolphinHeapCalloc(4, 4));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed[0] | zeroed[1] | zeroed[2] | zeroed[3], 0u);
    EXPECT_EQ(_rwDolphinHeapCalloc(0x10000, 0x10000), nullptr);  // count x size overflows

    _rwDolphinHeapFree(smaller);
    _rwDolphinHeapFree(fresh);
    _rwDolphinHeapFree(zeroed);
    _rwDolphinHeapFree(nullptr);
    EXPECT_GT(DolphinReportFreeMemory(), 0);
}

TEST(Heap, ExhaustedBudgetGivesNull)
{
    // The bounds are made-up addresses that only give the heap its size, and the blocks are never
    // written to. Two blocks of 2100 need 4200 of the 4096, so the second has to wait until the
    // first is freed.
    OSHeapHandle heap = OSCreateHeap(reinterpret_cast<void*>(0x1000), reinterpret_cast<void*>(0x1000 + 4096));
    ASSERT_GE(heap, 0);
    void* a = OSAllocFromHeap(heap, 2100);
    void* b = OSAllocFromHeap(heap, 2100);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    OSFreeToHeap(heap, a);
    b = OSAllocFromHeap(heap, 2100);
    EXPECT_NE(b, nullptr);
    OSFreeToHeap(heap, b);
    EXPECT_EQ(OSCheckHeap(heap), 4096);
}
