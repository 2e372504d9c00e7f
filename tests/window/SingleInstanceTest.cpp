#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <QFile>
#include <QLocalServer>
#include <atomic>
#include <functional>
#include <thread>

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "window/SingleInstance.h"
#include "support/Pump.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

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
        ASSERT_TRUE(leftover.listen(SingleInstance::serverName(name)));
        const QString path = leftover.fullServerName();
        leftover.close();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // a plain file where the socket was
    }
    SingleInstance fresh(name);
    EXPECT_FALSE(fresh.notifyRunning(200));
    EXPECT_TRUE(fresh.listen([](int) {}));
}

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The lock and the socket lie in the session's runtime folder, and the second start finds them.
TEST(SingleInstanceFolder, LockAndSocketLieInTheSessionsRuntimeFolder)
{
    TempDir dir;
    const auto run = dir.file("run");
    std::filesystem::create_directory(run);
    ASSERT_EQ(::chmod(run.c_str(), 0700), 0);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", run.string());
    const QString name = uniqueName();

    SingleInstance first(name);
    ASSERT_EQ(first.start([](int) {}, 0), SingleInstance::Outcome::First);
    EXPECT_EQ(SingleInstance::lockPath(name), qpath(run / (name.toStdString() + ".lock")));
    EXPECT_EQ(SingleInstance::serverName(name), qpath(run / name.toStdString()));
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::lockPath(name)));
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::serverName(name)));
    std::atomic<bool> answered{false};
    std::thread second([&] { answered = SingleInstance(name).notifyRunning(5000); });
    ASSERT_TRUE(gyvar::testing::pumpUntil([&] { return answered.load(); }));
    second.join();
}

// Without a session folder: a folder of the user's own in the temporary folder, made 0700.
TEST(SingleInstanceFolder, WithoutASessionFolderAPrivateOneIsMade)
{
    TempDir dir;
    const ScopedEnv tmp("TMPDIR", dir.path().string());
    const ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_EQ(first.start([](int) {}, 0), SingleInstance::Outcome::First);
    const auto own = dir.file("gyvar-" + std::to_string(::geteuid()));
    EXPECT_EQ(SingleInstance::lockPath(name), qpath(own / (name.toStdString() + ".lock")));
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// A folder of that name that others can enter is no place for the lock: the program runs without
// the one-instance rule and leaves nothing in it.
TEST(SingleInstanceFolder, AFolderOthersCanEnterIsRefused)
{
    TempDir dir;
    const auto own = dir.file("gyvar-" + std::to_string(::geteuid()));
    std::filesystem::create_directory(own);
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    const ScopedEnv tmp("TMPDIR", dir.path().string());
    const ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    const QString name = uniqueName();
    SingleInstance first(name);
    EXPECT_TRUE(SingleInstance::lockPath(name).isEmpty());
    EXPECT_TRUE(SingleInstance::serverName(name).isEmpty());
    EXPECT_EQ(first.start([](int) {}, 0), SingleInstance::Outcome::Unguarded);
    EXPECT_FALSE(first.notifyRunning(100));
    EXPECT_TRUE(std::filesystem::is_empty(own));
}

} // namespace
