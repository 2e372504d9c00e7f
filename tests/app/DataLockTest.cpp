/*
 * Checks DataLock, whose Lock takes an optional wait limit and returns whether the lock was taken:
 * one holder at a time, Unlock wakes a blocked taker, and an extra Unlock on a free lock still
 * lets only one in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/DataLock.h"

using namespace std::chrono_literals;

TEST(DataLock, StartsFreeAndIsExclusive)
{
    gyvar::DataLock lock;
    EXPECT_TRUE(lock.Lock(0ms));
    EXPECT_FALSE(lock.Lock(20ms));  // held: the second taker times out
    lock.Unlock();
    EXPECT_TRUE(lock.Lock(0ms));
    lock.Unlock();
}

TEST(DataLock, ReleaseWakesAWaiterWithoutLimit)
{
    gyvar::DataLock lock;
    lock.Lock();
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        lock.Lock();
        got = true;
        lock.Unlock();
    });
    // The pause lets the waiter reach its blocking Lock before got is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(got.load());
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
}

TEST(DataLock, DoubleUnlockDoesNotLetTwoHoldersIn)
{
    // Signalling an already signalled event changes nothing.
    gyvar::DataLock lock;
    lock.Unlock();
    EXPECT_TRUE(lock.Lock(0ms));
    EXPECT_FALSE(lock.Lock(0ms));
    lock.Unlock();
}
