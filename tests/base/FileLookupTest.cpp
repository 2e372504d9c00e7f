/*
 * Tests how files are found. SearchFolders::fromXdg builds the per-user-then-system config and
 * data lists from an environment read through a callback. Settings reads the first readable
 * gyvar.INI, and languageCandidates with firstReadable do the same for language files.
 * FileLookup::notes turns each passed-over file into one log line. Filesystem cases work in a
 * fresh TempDir.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>

#include "base/FileLookup.h"
#include "base/SearchFolders.h"
#include "base/Settings.h"
#include "support/TempDir.h"

namespace FileLookup = gyvar::FileLookup;
using gyvar::SearchFolders;
using gyvar::Settings;
namespace fs = std::filesystem;

namespace {

// ---- the XDG rule --------------------------------------------------------------------------------

struct XdgCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<fs::path> config;
    std::vector<fs::path> data;
};

class XdgFolders : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgFolders, PerUserFirstThenSystem)
{
    const auto& c = GetParam();
    // The lambda stands in for the environment: a name missing from the case's map reads as unset
    // (nullopt), which is not the same as a variable set to the empty string.
    const SearchFolders f = SearchFolders::fromXdg([&](const char* name) -> std::optional<std::string> {
        const auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    });
    EXPECT_EQ(f.config, c.config);
    EXPECT_EQ(f.data, c.data);
}

// Unset or empty variables fall back to HOME-based per-user folders and fixed system folders. List
// variables are split on ':' and empty or relative entries are dropped, so "x::/a:y" leaves only
// /a. Without HOME there is no per-user entry.
INSTANTIATE_TEST_SUITE_P(
    Environment, XdgFolders,
    ::testing::Values(
        XdgCase{"defaults_under_home", {{"HOME", "/home/pilot"}},
                {"/home/pilot/.config", "/etc/xdg"},
                {"/home/pilot/.local/share", "/usr/local/share", "/usr/share"}},
        XdgCase{"variables_set",
                {{"HOME", "/home/pilot"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CONFIG_DIRS", "/a:/b"},
                 {"XDG_DATA_HOME", "/dat"}, {"XDG_DATA_DIRS", "/c:/d"}},
                {"/cfg", "/a", "/b"}, {"/dat", "/c", "/d"}},
        XdgCase{"empty_variables_take_defaults",
                {{"HOME", "/h"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CONFIG_DIRS", ""}, {"XDG_DATA_HOME", ""},
                 {"XDG_DATA_DIRS", ""}},
                {"/h/.config", "/etc/xdg"}, {"/h/.local/share", "/usr/local/share", "/usr/share"}},
        XdgCase{"relative_entries_ignored",
                {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel"}, {"XDG_CONFIG_DIRS", "x::/a:y"},
                 {"XDG_DATA_DIRS", ":/c:"}},
                {"/h/.config", "/a"}, {"/h/.local/share", "/c"}},
        XdgCase{"no_home_no_per_user_folder", {}, {"/etc/xdg"}, {"/usr/local/share", "/usr/share"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- which settings file is read -----------------------------------------------------------------

// The places, each holding a settings file whose WriteDelay names it.
enum Place { Beside = 1, PerUser = 2, System1 = 3, System2 = 4 };
// How the faulty place is spoiled: a file with no permissions, a folder, or a named pipe standing
// where the settings file would be.
enum class Fault { None, NoPermission, Folder, Pipe };

struct SettingsCase {
    const char* name;
    std::vector<Place> present;
    Place faulty;           // meaningful when fault != None
    Fault fault;
    int expectedDelay;      // the WriteDelay read: the winning place's number, 5 (default) for none
    // How many notes Settings should log, one for each passed-over file; the first must name the
    // faulty place's path.
    std::size_t notes;
};

class SettingsLookup : public ::testing::TestWithParam<SettingsCase> {
protected:
    TempDir dir;
    fs::path exe = dir.file("prog") / "gyvar";
    SearchFolders folders{{dir.file("user"), dir.file("sys1"), dir.file("sys2")}, {}};

    fs::path fileAt(Place p) const
    {
        switch (p) {
        case Beside: return dir.file("prog") / "gyvar.INI";
        // In a config folder the file sits in a gyvar subfolder, while beside the program its name
        // is the executable's name with .INI.
        case PerUser: return dir.file("user") / "gyvar" / "gyvar.INI";
        case System1: return dir.file("sys1") / "gyvar" / "gyvar.INI";
        case System2: return dir.file("sys2") / "gyvar" / "gyvar.INI";
        }
        return {};
    }
    void put(Place p) const
    {
        fs::create_directories(fileAt(p).parent_path());
        // The WriteDelay written equals the place's number, from 1 to 4, so the value read tells
        // which file won; PerUser, for example, writes WriteDelay=2.
        std::ofstream(fileAt(p)) << "[Cfg]\nWriteDelay=" << static_cast<int>(p) << "\n";
    }
};

TEST_P(SettingsLookup, FirstReadableFileWins)
{
    const auto& c = GetParam();
    fs::create_directories(dir.file("prog"));
    for (Place p : c.present) put(p);
    if (c.fault != Fault::None) {
        const fs::path f = fileAt(c.faulty);
        fs::create_directories(f.parent_path());
        fs::remove(f);
        switch (c.fault) {
        case Fault::NoPermission:
            std::ofstream(f) << "[Cfg]\nWriteDelay=99\n";
            fs::permissions(f, fs::perms::none);
            // A process that can still open a mode-000 file, as root can, cannot test this row, so
            // the row is skipped rather than failed.
            if (std::ifstream(f).is_open()) {
                GTEST_SKIP() << "running with the right to read any file (root): a file without read permission "
                                "is readable here; the folder and pipe rows cover passing over as root";
            }
            break;
        case Fault::Folder: fs::create_directory(f); break;
        // Opening a pipe that has no writer blocks, so this row finishing at all shows that
        // Settings passed over the pipe without opening it for reading.
        case Fault::Pipe: ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); break;
        case Fault::None: break;
        }
    }

    const Settings s(exe, folders);
    EXPECT_EQ(s.writeDelayMs(), c.expectedDelay);
    ASSERT_EQ(s.notes().size(), c.notes);
    if (c.notes > 0) {
        EXPECT_NE(s.notes().front().find(fileAt(c.faulty).string()), std::string::npos) << s.notes().front();
    }
}

// Present places are listed in search order and never include the faulty one, so the first listed
// is the expected winner; with none, the default of 5 is read. In rows without a fault, faulty is
// set to Beside but is not used.
INSTANTIATE_TEST_SUITE_P(
    Order, SettingsLookup,
    ::testing::Values(
        SettingsCase{"beside_the_program_wins", {Beside, PerUser, System1}, Beside, Fault::None, Beside, 0},
        SettingsCase{"per_user", {PerUser, System1, System2}, Beside, Fault::None, PerUser, 0},
        SettingsCase{"system", {System1, System2}, Beside, Fault::None, System1, 0},
        SettingsCase{"second_system_folder", {System2}, Beside, Fault::None, System2, 0},
        SettingsCase{"none_gives_defaults", {}, Beside, Fault::None, 5, 0},
        SettingsCase{"unreadable_per_user_passed_over", {System1}, PerUser, Fault::NoPermission, System1, 1},
        SettingsCase{"unreadable_beside_passed_over", {PerUser}, Beside, Fault::NoPermission, PerUser, 1},
        SettingsCase{"unreadable_alone_gives_defaults", {}, PerUser, Fault::NoPermission, 5, 1},
        SettingsCase{"folder_in_its_place_passed_over", {System2}, System1, Fault::Folder, System2, 1},
        SettingsCase{"pipe_in_its_place_passed_without_waiting", {PerUser}, Beside, Fault::Pipe, PerUser, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Settings reads again on each accessor call: a file that appears later is used, and a file beside
// the program, searched first, then overrides the per-user one.
TEST(SettingsLookupOverTime, AFileThatAppearsCountsAtTheNextRead)
{
    TempDir dir;
    const SearchFolders folders{{dir.file("user")}, {}};
    const Settings s(dir.file("gyvar"), folders);
    EXPECT_EQ(s.readTimeoutMs(), 1000);
    fs::create_directories(dir.file("user") / "gyvar");
    dir.write("user/gyvar/gyvar.INI", "[Com]\nReadTimeout=300\n");
    EXPECT_EQ(s.readTimeoutMs(), 300);
    // gyvar.INI directly in the test folder is the file beside the executable dir/gyvar, which
    // comes ahead of user/gyvar in the search.
    dir.write("gyvar.INI", "[Com]\nReadTimeout=40\n");
    EXPECT_EQ(s.readTimeoutMs(), 40);
}

// ---- which language file is read -----------------------------------------------------------------

struct LanguageCase {
    const char* name;
    std::vector<const char*> present;  // relative to the test folder
    const char* languageName;          // as written in the settings
    const char* expected;              // relative to the test folder; nullptr: none found
};

class LanguageLookup : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageLookup, BesideTheProgramThenDataFolders)
{
    const auto& c = GetParam();
    TempDir dir;
    for (const char* f : c.present) {
        fs::create_directories(dir.file(f).parent_path());
        dir.write(f, "[CommonString]\n1=x\n");
    }
    // Only data folders are given; a language file is looked for beside the program, then in each
    // data folder's gyvar/lang subfolder.
    const SearchFolders folders{{}, {dir.file("data-user"), dir.file("data-sys")}};
    std::string name = c.languageName;
    // An "ABS/" prefix in the case is replaced by the test folder, which gives a truly absolute
    // name that only exists at run time.
    if (name.rfind("ABS/", 0) == 0) name = (dir.path() / name.substr(4)).string();
    const auto r = FileLookup::firstReadable(FileLookup::languageCandidates(dir.file("prog") / "gyvar", name, folders));
    if (c.expected == nullptr) {
        EXPECT_FALSE(r.found.has_value()) << *r.found;
    } else {
        ASSERT_TRUE(r.found.has_value());
        EXPECT_EQ(*r.found, dir.file(c.expected));
    }
}

// An absolute-looking name is joined under each searched folder rather than used as it is:
// "/deu.lng" finds prog/deu.lng and the data-folder copy, while the ABS row's real file outside
// the folders is never found.
INSTANTIATE_TEST_SUITE_P(
    Order, LanguageLookup,
    ::testing::Values(
        LanguageCase{"beside_the_program",
                     {"prog/deu.lng", "data-user/gyvar/lang/deu.lng", "data-sys/gyvar/lang/deu.lng"},
                     "deu.lng", "prog/deu.lng"},
        LanguageCase{"per_user_data",
                     {"data-user/gyvar/lang/deu.lng", "data-sys/gyvar/lang/deu.lng"}, "deu.lng",
                     "data-user/gyvar/lang/deu.lng"},
        LanguageCase{"system_data", {"data-sys/gyvar/lang/deu.lng"}, "deu.lng", "data-sys/gyvar/lang/deu.lng"},
        LanguageCase{"other_name_not_taken", {"data-sys/gyvar/lang/fra.lng"}, "deu.lng", nullptr},
        LanguageCase{"none", {}, "voqhelieng.lng", nullptr},
        // A name that looks absolute stays inside the folders: it never reaches a file elsewhere.
        LanguageCase{"absolute_name_stays_in_the_folders", {"elsewhere/deu.lng"}, "ABS/elsewhere/deu.lng", nullptr},
        LanguageCase{"absolute_name_beside_the_program", {"prog/deu.lng"}, "/deu.lng", "prog/deu.lng"},
        LanguageCase{"absolute_name_in_data_folder", {"data-sys/gyvar/lang/deu.lng"}, "/deu.lng",
                     "data-sys/gyvar/lang/deu.lng"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace

namespace {

// The line logged for each way a file is passed over, as the programs have always written it.
struct NoteCase {
    const char* name;
    // The Error recorded for the passed-over file; its path begins the note.
    gyvar::Error passedOver;
    const char* note;
};

class FileLookupNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(FileLookupNote, SaysWhichFileAndWhy)
{
    FileLookup::Result r;
    r.passedOver.push_back(GetParam().passedOver);
    EXPECT_EQ(FileLookup::notes(r), std::vector<std::string>{GetParam().note});
}

// A note is the path, a colon, then the reason: the system's words for the errno, or the kind's
// fixed words. ", passed over" follows in each row except CannotLookUp.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileLookupNote,
    ::testing::Values(
        NoteCase{"FolderNotSearchable",
                 gyvar::Error::fromErrno(gyvar::ErrorKind::CannotLookUp, EACCES, "/x/gyvar.INI"),
                 "/x/gyvar.INI: Permission denied"},
        NoteCase{"NotPlainFile", gyvar::Error(gyvar::ErrorKind::NotPlainFile, {}, "/x/gyvar.INI"),
                 "/x/gyvar.INI: not a plain file, passed over"},
        NoteCase{"Unreadable", gyvar::Error::fromErrno(gyvar::ErrorKind::CannotOpen, EACCES, "/x/gyvar.INI"),
                 "/x/gyvar.INI: Permission denied, passed over"},
        NoteCase{"UnreadableWithoutReason", gyvar::Error(gyvar::ErrorKind::CannotOpen, {}, "/x/gyvar.INI"),
                 "/x/gyvar.INI: cannot be read, passed over"}),
    [](const ::testing::TestParamInfo<NoteCase>& i) { return std::string(i.param.name); });

} // namespace
