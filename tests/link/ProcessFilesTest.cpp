// Who holds a device, walked over a process table made up for the test: processes with the device
// open, a simulated unit holding both ends of its pseudo-terminal, folders that cannot be read and
// processes that end while their open files are listed.

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "link/ProcessFiles.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Listings that fail half-way, as /proc/PID/fd does when the process ends during the walk: the
// read after the first entry fails with ENOENT. Which ones: the folder whose path ends with
// gVanishing, or with gVanishingFd set, the fd folder of every process whose id begins with 8.
std::atomic<const char*> gVanishing{nullptr};
std::atomic<bool> gVanishingFd{false};
std::atomic<int> gVanished{0};  // listings made to fail

bool vanishes(const char* path, std::size_t n)
{
    const std::string p(path, n);
    if (const char* suffix = gVanishing.load()) {
        const std::string s = suffix;
        if (p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0) return true;
    }
    if (gVanishingFd.load() && p.size() > 3 && p.compare(p.size() - 3, 3, "/fd") == 0) {
        const auto slash = p.find_last_of('/', p.size() - 4);
        return slash != std::string::npos && p[slash + 1] == '8';
    }
    return false;
}
} // namespace

// Every listing of this program comes through here (the standard library's directory iterator
// included); all but the vanishing ones go straight on to the C library.
extern "C" struct dirent* readdir(DIR* dir)
{
    using Real = struct dirent* (*)(DIR*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "readdir"));
    static DIR* current = nullptr;  // the vanishing listing under way, and entries it gave
    static int given = 0;
    if (gVanishing.load() != nullptr || gVanishingFd.load()) {
        char link[64];
        char path[PATH_MAX] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", ::dirfd(dir));
        const ssize_t n = ::readlink(link, path, sizeof path - 1);
        if (n > 0 && vanishes(path, static_cast<std::size_t>(n))) {
            if (dir != current) {
                current = dir;
                given = 0;
            }
            for (;;) {
                struct dirent* e = real(dir);
                if (e == nullptr) return nullptr;
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) return e;
                if (given++ > 0) {
                    gVanished.fetch_add(1);
                    errno = ENOENT;
                    return nullptr;
                }
                return e;
            }
        }
    }
    return real(dir);
}

namespace gyvar {
namespace {

const fs::path kDevice = "/dev/ttyUSB7";

// A process table in a temporary folder.
class Table {
public:
    // A process `pid` named `name` with each of `files` open as fd 3, 4, ...
    void process(const std::string& pid, const std::string& name, const std::vector<fs::path>& files)
    {
        fs::create_directories(dir_.path() / pid / "fd");
        fs::create_directories(dir_.path() / pid / "fdinfo");
        if (!name.empty()) dir_.write(pid + "/comm", name + "\n");
        int fd = 3;
        for (const auto& f : files) {
            fs::create_symlink(f, dir_.path() / pid / "fd" / std::to_string(fd));
            ++fd;
        }
    }
    // Details of an open file, as fdinfo shows them.
    void info(const std::string& pid, int fd, const std::string& text)
    {
        dir_.write(pid + "/fdinfo/" + std::to_string(fd), text);
    }
    const fs::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

TEST(ProcessFiles, NamesTheProcessHoldingTheDevice)
{
    Table t;
    t.process("12", "bash", {"/dev/null", "/dev/pts/0"});
    t.process("345", "minicom", {"/dev/null", kDevice});
    t.process("self", "not a process", {kDevice});
    EXPECT_EQ(ProcessFiles::holder(t.path(), kDevice, "1"), "minicom (345)");
    EXPECT_EQ(ProcessFiles::holder(t.path(), "/dev/ttyUSB8", "1"), "");
    // This process itself is nobody.
    EXPECT_EQ(ProcessFiles::holder(t.path(), kDevice, "345"), "");
}

TEST(ProcessFiles, ProcessWithoutANameIsStillNamed)
{
    Table t;
    t.process("77", "", {kDevice});
    EXPECT_EQ(ProcessFiles::holder(t.path(), kDevice, "1"), "process (77)");
}

// A simulated unit holds the slave and the master of its pseudo-terminal: it is the device's far
// end. A terminal program holding only the slave is a holder.
TEST(ProcessFiles, FarEndOfAPseudoTerminalIsNoHolder)
{
    Table t;
    t.process("50", "gyvar-cli", {"/dev/ptmx", "/dev/pts/7"});
    t.info("50", 3, "pos:\t0\nflags:\t02\ntty-index:\t7\n");
    EXPECT_EQ(ProcessFiles::holder(t.path(), "/dev/pts/7", "1"), "");
    // The master of another pseudo-terminal does not make it the far end of this one.
    t.process("60", "screen", {"/dev/ptmx", "/dev/pts/7"});
    t.info("60", 3, "tty-index:\t17\n");
    EXPECT_EQ(ProcessFiles::holder(t.path(), "/dev/pts/7", "1"), "screen (60)");
}

// Folders that are no process, or that cannot be listed, are passed over; a process id too long
// for any number is compared as text.
TEST(ProcessFiles, OddEntriesArePassedOver)
{
    Table t;
    t.process("1", "init", {});
    fs::create_directories(t.path() / "99999999999999999999999999" / "fd");
    fs::create_symlink(kDevice, t.path() / "99999999999999999999999999" / "fd" / "1");
    t.process("400", "held", {kDevice});
    TempDir spare;
    spare.write("fd", "a file where the folder of open files should be");
    fs::create_directories(t.path() / "500");
    fs::copy_file(spare.path() / "fd", t.path() / "500" / "fd");
    fs::create_symlink("/nonexistent", t.path() / "600");
    t.process("700", "locked", {kDevice});
    ::chmod((t.path() / "700" / "fd").c_str(), 0);
    std::string found;
    ASSERT_NO_THROW(found = ProcessFiles::holder(t.path(), kDevice, "1"));
    EXPECT_TRUE(found == "held (400)" || found == "locked (700)" || found == "process (99999999999999999999999999)")
        << found;
    // Without the readable holders, the walk still ends without one, and without throwing.
    fs::remove_all(t.path() / "400");
    fs::remove_all(t.path() / "99999999999999999999999999");
    const bool root = ::geteuid() == 0;  // root reads the locked folder all the same
    ASSERT_NO_THROW(found = ProcessFiles::holder(t.path(), kDevice, "1"));
    EXPECT_EQ(found, root ? "locked (700)" : "");
    ::chmod((t.path() / "700" / "fd").c_str(), 0755);
    EXPECT_EQ(ProcessFiles::holder(t.path() / "no-such-table", kDevice, "1"), "");
}

// Processes that end while their open files are listed: each listing fails half-way. They are
// passed over, and the walk ends without a holder and without throwing.
TEST(ProcessFiles, ProcessesEndingDuringTheWalk)
{
    Table t;
    for (const char* pid : {"800", "801", "802"}) t.process(pid, "ending", {"/dev/null", "/dev/zero", kDevice});
    gVanished = 0;
    gVanishingFd = true;
    std::string found = "unset";
    EXPECT_NO_THROW(found = ProcessFiles::holder(t.path(), kDevice, "1"));
    gVanishingFd = false;
    // Each listing gave one entry before it failed; where that entry was the device, the process
    // was found.
    EXPECT_TRUE(found.empty() || found.rfind("ending (80", 0) == 0) << found;
    EXPECT_GE(gVanished.load(), found.empty() ? 3 : 1);
}

// The process table itself fails half-way (the folder of a process that just ended was next).
TEST(ProcessFiles, TableEndingDuringTheWalk)
{
    Table t;
    for (const char* pid : {"11", "12", "13", "14"}) t.process(pid, "idle", {"/dev/null"});
    gVanished = 0;
    const std::string suffix = "/" + t.path().filename().string();
    gVanishing = suffix.c_str();
    std::string found = "unset";
    EXPECT_NO_THROW(found = ProcessFiles::holder(t.path(), kDevice, "1"));
    gVanishing = nullptr;
    EXPECT_EQ(gVanished.load(), 1);
    EXPECT_EQ(found, "");
}

} // namespace
} // namespace gyvar
