#include "os/os.h"
#include "pc/pcconfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Tries the mutex for up to two seconds.
bool TryLockFor(OSMutex* mutex)
{
    for (int i = 0; i < 400; i++) {
        if (OSTryLockMutex(mutex))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

// A waiter that holds its mutex twice lets others take it, stays asleep until signalled,
// and holds the mutex twice again when it wakes.
TEST(OSCond, WaitReleasesTheMutexFullyAndEndsOnlyOnASignal)
{
    if (PCShuttingDown())
        GTEST_SKIP() << "the host is shutting down: waits end at once";
    static OSMutex mutex;  // console mutexes live for the whole program
    static OSCond cond;
    OSInitMutex(&mutex);
    OSInitCond(&cond);
    std::atomic<int> stage{0};
    std::atomic<bool> stillHeld{false};

    std::thread waiter([&] {
        OSLockMutex(&mutex);
        OSLockMutex(&mutex);
        stage = 1;
        OSWaitCond(&cond, &mutex);
        stage = 2;
        OSUnlockMutex(&mutex);
        // One release left: nobody else can have the mutex yet.
        std::thread other([&] { stillHeld = !OSTryLockMutex(&mutex); });
        other.join();
        OSUnlockMutex(&mutex);
    });

    while (stage.load() == 0)
        std::this_thread::yield();
    const bool taken = TryLockFor(&mutex);
    EXPECT_TRUE(taken) << "the waiter kept the mutex";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(stage.load(), 1) << "the wait ended without a signal";
    OSSignalCond(&cond);
    if (taken)
        OSUnlockMutex(&mutex);
    waiter.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_TRUE(stillHeld);
    EXPECT_TRUE(OSTryLockMutex(&mutex));
    OSUnlockMutex(&mutex);
}
