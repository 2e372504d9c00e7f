#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <QFile>
#include <QLocalServer>
#include <atomic>
#include <functional>
#include <thread>

#include "window/SingleInstance.h"
#include "support/Pump.h"

using gyvar::SingleInstance;

namespace {

QString uniqueName() { return QStringLiteral("gyvar-test-") + QUuid::createUuid().toString(QUuid::Id128); }

TEST(SingleInstance, NobodyRunningMeansNoAnswer)
{
    SingleInstance second(uniqueName());
    EXPECT_FALSE(second.notifyRunning(200));
}

TEST(SingleInstance, SecondStartSendsTheRestoreMessage)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    std::vector<int> received;
    ASSERT_TRUE(first.listen([&](int m) { received.push_back(m); }));

    // The second start runs in another process in real life; a thread of its own is enough here
    // for the blocking client calls not to starve the server's event loop.
    std::atomic<bool> answered{false};
    std::thread second([&] { answered = SingleInstance(name).notifyRunning(5000); });
    ASSERT_TRUE(gyvar::testing::pumpUntil([&] { return !received.empty(); }));
    second.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(received, std::vector<int>{SingleInstance::kRestoreMessage});
}

TEST(SingleInstance, StaleSocketOfACrashedRunDoesNotBlockTheStart)
{
    const QString name = uniqueName();
    {
        // Leave the socket file behind the way a killed process does: listen, then drop the
        // server without closing it cleanly is not possible in-process, so make the file by hand.
        QLocalServer leftover;
        ASSERT_TRUE(leftover.listen(name));
        const QString path = leftover.fullServerName();
        leftover.close();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // a plain file where the socket was
    }
    SingleInstance fresh(name);
    EXPECT_FALSE(fresh.notifyRunning(200));
    EXPECT_TRUE(fresh.listen([](int) {}));
}

} // namespace
