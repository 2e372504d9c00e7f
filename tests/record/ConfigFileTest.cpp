// Configuration files at the file level: only exactly 256 readable bytes are taken, and a write
// either replaces the file whole with the 256 bytes or leaves the old file as it was.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "record/ConfigFile.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"

using namespace gyvar;
using namespace gyvar::testing;
namespace fs = std::filesystem;

namespace {

UnitRecord pattern()
{
    UnitRecord d;
    for (std::size_t i = 0; i < d.bytes.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return d;
}

// A record Read must not touch when it refuses a file.
UnitRecord untouched()
{
    UnitRecord d;
    d.bytes.fill(0x5A);
    return d;
}

bool onlyTheTarget(const fs::path& dir, const std::string& name)
{
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != name) return false;
    return true;
}

// Every path under `dir` with the content of its plain files, sorted.
std::vector<std::pair<fs::path, std::string>> tree(const fs::path& dir)
{
    std::vector<std::pair<fs::path, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.emplace_back(e.path(), e.is_regular_file() ? readAll(e.path()) : std::string("<dir>"));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ConfigFileRead, TakesAnyContentOfExactly256Bytes)
{
    TempDir dir;
    const UnitRecord image = pattern();  // no header at all: the header is not checked
    const fs::path p = dir.write("any.cfg", bytesOf(image));
    UnitRecord out = untouched();
    const Error r = ConfigFile::read(p, out);
    EXPECT_FALSE(r);
    EXPECT_EQ(out, image);
}

TEST(ConfigFileRead, RefusesEveryOtherSizeAndLeavesTheRecord)
{
    TempDir dir;
    for (const std::size_t size : {0, 1, 255, 257, 512, 4096}) {
        SCOPED_TRACE(size);
        const fs::path p = dir.write("size.cfg", std::string(size, '\x11'));
        UnitRecord out = untouched();
        const Error r = ConfigFile::read(p, out);
        EXPECT_EQ(r.kind, ErrorKind::WrongSize);
        EXPECT_EQ(out, untouched());
    }
}

TEST(ConfigFileRead, WhatIsNotAReadableFileIsReportedWithItsReason)
{
    TempDir dir;
    fs::create_directory(dir.file("folder.cfg"));
    dir.write("plain", "x");
    const fs::path cases[] = {dir.file("missing.cfg"), dir.file("folder.cfg"), dir.file("plain") / "under-a-file.cfg"};
    for (const fs::path& p : cases) {
        SCOPED_TRACE(p.string());
        UnitRecord out = untouched();
        const Error r = ConfigFile::read(p, out);
        EXPECT_EQ(r.kind, ErrorKind::CannotOpen);
        EXPECT_FALSE(r.reason().empty());
        EXPECT_EQ(out, untouched());
    }
}

TEST(ConfigFileRead, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    TempDir dir;
    const fs::path fifo = dir.file("pipe.cfg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    UnitRecord out = untouched();
    auto pending = std::async(std::launch::async, [&] { return ConfigFile::read(fifo, out); });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening a pipe for reading waits for a writer: be that writer so the test can end.
        std::ofstream unblock(fifo, std::ios::binary);
        unblock.close();
        pending.wait();
        FAIL() << "reading a named pipe waited for a writer";
    }
    const Error r = pending.get();
    EXPECT_EQ(r.kind, ErrorKind::NotPlainFile);
    EXPECT_EQ(r.reason(), "not a plain file");
    EXPECT_EQ(out, untouched());
}

TEST(ConfigFileWrite, CreatesOrReplacesTheFileWithExactly256Bytes)
{
    TempDir dir;
    const UnitRecord image = pattern();
    for (const std::size_t oldSize : {std::size_t{0}, std::size_t{10}, std::size_t{256}, std::size_t{300}}) {
        SCOPED_TRACE(oldSize);
        const fs::path p = dir.file("out.cfg");
        fs::remove(p);
        if (oldSize > 0) dir.write("out.cfg", std::string(oldSize, '\xEE'));
        const Error r = ConfigFile::write(p, image);
        ASSERT_FALSE(r) << r.reason();
        EXPECT_EQ(readAll(p), bytesOf(image));
        EXPECT_TRUE(onlyTheTarget(dir.path(), "out.cfg"));  // no temporary file left behind
    }
}

TEST(ConfigFileWrite, WritesThroughASymbolicLinkAndKeepsTheFilesPermissions)
{
    TempDir dir;
    const fs::path real = dir.write("real.cfg", std::string(300, '\xEE'));
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = dir.file("link.cfg");
    fs::create_symlink(real, link);
    const Error r = ConfigFile::write(link, pattern());
    ASSERT_FALSE(r) << r.reason();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(real), bytesOf(pattern()));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Failures that stop a write even for the superuser (who passes every permission check): a parent
// that is a plain file, a file marked read-only, a target that is a folder, and a file size limit
// that cuts the write short.
TEST(ConfigFileWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::function<fs::path(const TempDir&)> prepare;  // returns the target
        std::function<void()> during;                     // set up just before the write
        std::function<void()> after;
    };
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const Case cases[] = {
        {"parent is a plain file",
         [](const TempDir& d) {
             d.write("plain", "old");
             return d.file("plain") / "out.cfg";
         },
         [] {}, [] {}},
        {"file nobody may write",
         [](const TempDir& d) {
             const fs::path p = d.write("out.cfg", "old");
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
             return p;
         },
         [] {}, [] {}},
        {"target is a folder",
         [](const TempDir& d) {
             fs::create_directory(d.file("out.cfg"));
             d.write("out.cfg/inside", "old");
             return d.file("out.cfg");
         },
         [] {}, [] {}},
        {"file size limit reached mid-write",
         [](const TempDir& d) { return d.write("out.cfg", "old"); },
         [saved] {
             // The limit makes write() fail with EFBIG; the signal it would raise is ignored.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved;
             small.rlim_cur = 100;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [saved] {
             ::setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = c.prepare(dir);
        const auto before = tree(dir.path());
        c.during();
        const Error r = ConfigFile::write(target, pattern());
        c.after();
        EXPECT_EQ(r.kind, ErrorKind::CannotWrite);
        EXPECT_FALSE(r.reason().empty());
        EXPECT_EQ(tree(dir.path()), before);
    }
}

namespace {

struct stat statOf(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

} // namespace

// A file with a second name is written in place: both names see the new record, still one file.
TEST(ConfigFileWrite, KeepsTheHardLinksOfAnExistingFile)
{
    TempDir dir;
    const fs::path p = dir.write("out.cfg", std::string(300, '\xEE'));
    fs::create_hard_link(p, dir.file("other-name.cfg"));
    const ino_t inode = statOf(p).st_ino;
    const Error r = ConfigFile::write(p, pattern());
    ASSERT_FALSE(r) << r.reason();
    EXPECT_EQ(readAll(p), bytesOf(pattern()));
    EXPECT_EQ(readAll(dir.file("other-name.cfg")), bytesOf(pattern()));
    EXPECT_EQ(statOf(p).st_ino, inode);
    EXPECT_EQ(fs::hard_link_count(p), 2u);
    EXPECT_TRUE(fs::exists(dir.file("other-name.cfg")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Someone else's file that this user may write (the superuser here) keeps its owner and group.
TEST(ConfigFileWrite, KeepsTheOwnerOfAnExistingFile)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs the superuser";
    TempDir dir;
    const fs::path p = dir.write("out.cfg", "old");
    ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Error r = ConfigFile::write(p, pattern());
    ASSERT_FALSE(r) << r.reason();
    EXPECT_EQ(readAll(p), bytesOf(pattern()));
    const struct stat st = statOf(p);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(onlyTheTarget(dir.path(), "out.cfg"));
}

// A folder that takes no temporary file beside the target (the name is taken, or the folder may not
// be written by this user) still lets a writable file be written: in place, cut to 256 bytes.
TEST(ConfigFileWrite, WritesInPlaceWhenTheFolderTakesNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::size_t oldSize;
        bool readOnlyFolder;
    };
    const Case cases[] = {
        {"temporary name taken, shorter file", 10, false},
        {"temporary name taken, longer file", 300, false},
        {"read-only folder", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnlyFolder && ::geteuid() == 0) continue;  // the superuser writes any folder
        TempDir dir;
        const fs::path p = dir.write("out.cfg", std::string(c.oldSize, '\xEE'));
        if (!c.readOnlyFolder) fs::create_directory(dir.file("out.cfg.gyvar-tmp"));
        const ino_t inode = statOf(p).st_ino;
        if (c.readOnlyFolder) fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        const Error r = ConfigFile::write(p, pattern());
        fs::permissions(dir.path(), fs::perms::owner_all);
        ASSERT_FALSE(r) << r.reason();
        EXPECT_EQ(readAll(p), bytesOf(pattern()));
        EXPECT_EQ(statOf(p).st_ino, inode);
    }
}

// Write permission is this user's, not anybody's: a file whose group may write it but whose owner
// (this user) may not is left alone.
TEST(ConfigFileWrite, AFileThisUserMayNotWriteIsLeftAlone)
{
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
    TempDir dir;
    const fs::path p = dir.write("out.cfg", "old");
    fs::permissions(p, fs::perms::group_read | fs::perms::group_write);
    const Error r = ConfigFile::write(p, pattern());
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.kind, ErrorKind::CannotWrite);
    EXPECT_EQ(readAll(p), "old");
    EXPECT_TRUE(onlyTheTarget(dir.path(), "out.cfg"));
}
