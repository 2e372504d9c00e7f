// A configuration file is on the disk before it takes its name: the temporary file is flushed
// (fsync) before the rename, so a power cut or a pulled USB stick right after the rename finds the
// old record or the new one, never an empty file. This program defines fsync itself, in front of
// the C library's, to see which file is flushed, when, and to make a flush fail. POSIX only.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "record/ConfigFile.h"
#include "support/TempDir.h"

using namespace gyvar;

namespace {

struct Flush {
    std::string file;          // the file flushed
    std::string targetBefore;  // what the target held at that moment ("" when missing)
};

std::vector<Flush> gFlushes;
std::filesystem::path gTarget;
int gFailWith = 0;

std::string contentOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int fsync(int fd)
{
    char link[4096] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
    gFlushes.push_back({n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string(), contentOf(gTarget)});
    if (gFailWith != 0) {
        errno = gFailWith;
        return -1;
    }
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

UnitRecord recordOf(std::uint8_t b)
{
    UnitRecord r{};
    r.bytes.fill(b);
    return r;
}

class ConfigFileFlush : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFlushes.clear();
        gFailWith = 0;
        gTarget = dir.file("my.cfg");
    }
    TempDir dir;
};

TEST_F(ConfigFileFlush, TheNewFileIsOnTheDiskBeforeItTakesTheName)
{
    ASSERT_FALSE(ConfigFile::write(gTarget, recordOf(1)));
    ASSERT_FALSE(ConfigFile::write(gTarget, recordOf(2)));
    ASSERT_EQ(gFlushes.size(), 2u);
    for (const Flush& f : gFlushes) EXPECT_NE(f.file.find(".gyvar-tmp"), std::string::npos) << f.file;
    // Flushed while the name still held what was there before.
    EXPECT_EQ(gFlushes[0].targetBefore, "");
    EXPECT_EQ(gFlushes[1].targetBefore, std::string(256, '\1'));
    EXPECT_EQ(contentOf(gTarget), std::string(256, '\2'));
}

TEST_F(ConfigFileFlush, AFailedFlushIsReportedAndLeavesTheOldFile)
{
    ASSERT_FALSE(ConfigFile::write(gTarget, recordOf(1)));
    gFailWith = EIO;
    const Error r = ConfigFile::write(gTarget, recordOf(2));
    EXPECT_EQ(r.kind, ErrorKind::CannotWrite);
    EXPECT_FALSE(r.reason().empty());
    EXPECT_EQ(contentOf(gTarget), std::string(256, '\1'));
    EXPECT_FALSE(std::filesystem::exists(dir.file("my.cfg.gyvar-tmp")));
}

TEST_F(ConfigFileFlush, AFileWrittenInPlaceIsFlushedToo)
{
    // A second name makes the write go in place (a rename would part the two names).
    ASSERT_FALSE(ConfigFile::write(gTarget, recordOf(1)));
    std::filesystem::create_hard_link(gTarget, dir.file("other-name.cfg"));
    gFlushes.clear();
    ASSERT_FALSE(ConfigFile::write(gTarget, recordOf(3)));
    ASSERT_EQ(gFlushes.size(), 1u);
    EXPECT_EQ(std::filesystem::path(gFlushes[0].file).filename(), "my.cfg");
    EXPECT_EQ(contentOf(dir.file("other-name.cfg")), std::string(256, '\3'));
}

} // namespace
