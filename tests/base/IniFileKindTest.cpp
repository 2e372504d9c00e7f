// Odd files in the settings file's place: named pipes, folders, devices and oversized files are
// never read (a pipe or /dev/zero would hang the start). Pipes need POSIX, so this file is not in
// the Windows build.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "base/FileLookup.h"
#include "base/IniFile.h"
#include "base/SearchFolders.h"
#include "base/Settings.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace FileLookup = gyvar::FileLookup;
using gyvar::SearchFolders;
using gyvar::Settings;

namespace {

// Only a plain file of at most 1 MiB is read; anything else gives the defaults at once. A device
// that never ends, a named pipe without a writer or a folder must not hold the program up.
struct OddIni {
    const char* name;
    std::function<void(const TempDir&, const std::filesystem::path&)> make;
    bool readable;
};

class IniFileKind : public ::testing::TestWithParam<OddIni> {};

TEST_P(IniFileKind, OnlyPlainFilesUpToOneMebibyteAreRead)
{
    TempDir dir;
    const std::filesystem::path ini = dir.file("gyvar.INI");
    GetParam().make(dir, ini);
    const gyvar::testing::Watchdog watch("reading an odd settings file", std::chrono::seconds(30));
    const Settings s(dir.file("gyvar"), SearchFolders::none());
    EXPECT_EQ(s.writeDelayMs(), GetParam().readable ? 9 : 5);
    EXPECT_EQ(s.language(), GetParam().readable ? "deu.lng" : "voqhelieng.lng");
}

const std::string kSettings = "[Gui]\nLanguage=deu.lng\n[Cfg]\nWriteDelay=9\n";
constexpr std::size_t kMiB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Files, IniFileKind,
    ::testing::Values(
        OddIni{"Plain", [](const TempDir& d, const auto&) { d.write("gyvar.INI", kSettings); }, true},
        OddIni{"ExactlyOneMebibyte",
               [](const TempDir& d, const auto&) {
                   d.write("gyvar.INI", kSettings + std::string(kMiB - kSettings.size(), '\n'));
               },
               true},
        OddIni{"OneByteOverOneMebibyte",
               [](const TempDir& d, const auto&) {
                   d.write("gyvar.INI", kSettings + std::string(kMiB - kSettings.size() + 1, '\n'));
               },
               false},
        OddIni{"LinkToAPlainFile",
               [](const TempDir& d, const std::filesystem::path& p) {
                   std::filesystem::create_symlink(d.write("real.ini", kSettings), p);
               },
               true},
        OddIni{"DevZero", [](const TempDir&, const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, false},
        OddIni{"NamedPipe", [](const TempDir&, const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        OddIni{"Folder", [](const TempDir&, const auto& p) { std::filesystem::create_directory(p); }, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The language name is taken in the program's folder as written, even when it looks absolute.
TEST(Settings, LanguageFileLiesInTheProgramsFolder)
{
    struct Case {
        const char* language;
        const char* expected;  // relative to the folder
    };
    const Case cases[] = {
        {"voqhelieng.lng", "voqhelieng.lng"},
        {"sub/deu.lng", "sub/deu.lng"},
        {"/etc/deu.lng", "etc/deu.lng"},
        {"//abs.lng", "abs.lng"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("gyvar.INI", std::string("[Gui]\nLanguage=") + c.language + "\n");
        const Settings s(dir.file("gyvar"), SearchFolders::none());
        EXPECT_EQ(FileLookup::languageCandidates(dir.file("gyvar"), s.language(), SearchFolders::none()).front().lexically_normal(), (dir.path() / c.expected).lexically_normal()) << c.language;
    }
    TempDir empty;
    const Settings defaults(empty.file("gyvar"), SearchFolders::none());
    EXPECT_EQ(FileLookup::languageCandidates(empty.file("gyvar"), defaults.language(), SearchFolders::none()).front(),
              (empty.path() / "voqhelieng.lng").lexically_normal());
}

} // namespace
