#include <gtest/gtest.h>

#include <QString>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "window/InstanceLock.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using gyvar::InstanceLock;
using gyvar::testing::readAll;

namespace {

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Two starts in one process stand for two processes: each lock opens the file on its own.
TEST(InstanceLock, SecondIsKeptOutUntilTheFirstLetsGoAndTheFileGoesWithIt)
{
    TempDir dir;
    const auto path = dir.file("gyvar.lock");
    auto first = std::make_unique<InstanceLock>(qpath(path));
    ASSERT_EQ(first->tryLock(), InstanceLock::Result::Taken);
    EXPECT_TRUE(first->isLocked());
    EXPECT_EQ(first->tryLock(), InstanceLock::Result::Taken);  // again: still ours
    EXPECT_EQ(readAll(path), std::to_string(::getpid()) + "\n");

    InstanceLock second(qpath(path));
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(second.holderPid(), ::getpid());

    first.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::Taken);
}

// A crash must never keep the program from starting: the lock ends with its holder, however it
// ends, and the file it leaves behind is taken over.
TEST(InstanceLock, AKilledHolderLeavesNoLockBehind)
{
    TempDir dir;
    const auto path = dir.file("gyvar.lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        InstanceLock lock(qpath(path));
        const char taken = lock.tryLock() == InstanceLock::Result::Taken ? 'y' : 'n';
        [[maybe_unused]] const auto n = ::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(taken, 'y');

    InstanceLock later(qpath(path));
    EXPECT_EQ(later.tryLock(), InstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(later.holderPid(), holder);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(path));  // nobody removed it
    EXPECT_EQ(later.tryLock(), InstanceLock::Result::Taken);
    EXPECT_EQ(later.holderPid(), ::getpid());
}

// A file some earlier run left (an older version's lock file names its holder over three lines).
TEST(InstanceLock, AFileLeftBehindIsTakenAndRenamesItsHolder)
{
    TempDir dir;
    const auto path = dir.write("gyvar.lock", "999999\ngyvar\nsomehost\n");
    InstanceLock lock(qpath(path));
    EXPECT_EQ(lock.holderPid(), 999999);
    ASSERT_EQ(lock.tryLock(), InstanceLock::Result::Taken);
    EXPECT_EQ(readAll(path), std::to_string(::getpid()) + "\n");
}

// Where no lock can be made the caller runs without the one-instance rule; a link at the lock's
// name is not followed (the folder is private, so a link there was not made by the program).
TEST(InstanceLock, NoLockWhereNoneCanBeMade)
{
    TempDir dir;
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("link.lock"));
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"no path", QString()},
        {"a folder that is not there", qpath(dir.file("missing") / "gyvar.lock")},
        {"a folder at the name", qpath(dir.path())},
        {"a link at the name", qpath(dir.file("link.lock"))},
    };
    for (const auto& c : cases) {
        InstanceLock lock(c.path);
        EXPECT_EQ(lock.tryLock(), InstanceLock::Result::Unavailable) << c.what;
        EXPECT_FALSE(lock.isLocked()) << c.what;
        EXPECT_EQ(lock.holderPid(), 0) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

} // namespace
