/*
 * Checks the base DataLock through its lowercase lock and unlock: lock with a limit reports
 * whether it got in, a second taker is kept out, unlock wakes a thread waiting without limit, and
 * a repeated unlock adds no second holder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/DataLock.h"

using namespace std::chrono_literals;

TEST(DataLock, StartsFreeAndIsExclusive)
{
    gyvar::DataLock lock;
    EXPECT_TRUE(lock.lock(0ms));
    EXPECT_FALSE(lock.lock(20ms));  // held: the second taker times out
    lock.unlock();
    EXPECT_TRUE(lock.lock(0ms));
    lock.unlock();
}

TEST(DataLock, ReleaseWakesAWaiterWithoutLimit)
{
    gyvar::DataLock lock;
    lock.lock();
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        lock.lock();
        got = true;
        lock.unlock();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(got.load());
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
}

TEST(DataLock, DoubleUnlockDoesNotLetTwoHoldersIn)
{
    // Signalling an already signalled event changes nothing.
    gyvar::DataLock lock;
    lock.unlock();
    EXPECT_TRUE(lock.lock(0ms));
    // A zero limit makes lock return at once, so false here shows the earlier unlock did not count
    // twice.
    EXPECT_FALSE(lock.lock(0ms));
    lock.unlock();
}
