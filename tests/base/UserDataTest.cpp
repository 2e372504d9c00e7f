// The runtime folder, where the instance lock and socket lie: the session's XDG_RUNTIME_DIR, else a
// folder of the user's own in the temporary folder, and never a folder another user can enter or
// owns. Permissions and owners need POSIX, so this file is not in the Windows build.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "base/UserData.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace UserData = gyvar::UserData;
namespace fs = std::filesystem;

namespace {

// Gives the permission bits, setuid, setgid and sticky included. lstat makes a symlink report its
// own mode and not its target's; a path that cannot be examined gives 0.
unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

// Parents are created too. chmod follows because create_directories applies the umask, which could
// leave the folder with a mode other than the one asked for.
void makeFolder(const fs::path& p, unsigned mode)
{
    fs::create_directories(p);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
}

// Xdg: XDG_RUNTIME_DIR is taken; Own: the private folder in TMPDIR is taken; None: no folder at
// all.
enum class Expect { Xdg, Own, None };

struct RuntimeCase {
    const char* name;
    // Prepares the folders in `dir` and says what XDG_RUNTIME_DIR is (nullopt: unset).
    std::function<std::optional<std::string>(const TempDir& dir)> setUp;
    Expect expect;
    const char* note;  // a part of the note, or "" for none
    // Set on the cases that hand a folder to another user with chown, which are skipped without
    // root.
    bool needsRoot = false;
};

class RuntimeFolder : public ::testing::TestWithParam<RuntimeCase> {};

TEST_P(RuntimeFolder, OnlyAFolderTheUserAloneCanEnter)
{
    const auto& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    TempDir dir;
    // The temporary folder itself is open to all, as /tmp is.
    makeFolder(dir.file("tmp"), 01777);
    // TMPDIR points into the test's own directory, so the private folder is made there and not in
    // the machine's temporary folder.
    const ScopedEnv tmp("TMPDIR", dir.file("tmp").string());
    // setUp runs after TMPDIR is set, so it can prepare the private folder; its result, nullopt
    // included, goes to ScopedEnv.
    const std::optional<std::string> xdg = c.setUp(dir);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", xdg);

    const UserData::RuntimeFolder r = UserData::runtimeFolder();
    // The private folder is named after the effective user id, such as gyvar-1000 for uid 1000.
    const fs::path own = dir.file("tmp") / ("gyvar-" + std::to_string(::geteuid()));
    switch (c.expect) {
    case Expect::Xdg: EXPECT_EQ(r.folder, fs::path(*xdg)); break;
    case Expect::Own:
        EXPECT_EQ(r.folder, own);
        // Whether made now or found, the private folder must have mode 0700.
        EXPECT_EQ(modeOf(own), 0700u);
        break;
    case Expect::None: EXPECT_TRUE(r.folder.empty()) << r.folder; break;
    }
    // An empty expected note means no note at all; otherwise only a part of the note is matched,
    // so the words around it may change.
    if (*c.note == '\0') {
        EXPECT_EQ(r.note, "");
    } else {
        EXPECT_NE(r.note.find(c.note), std::string::npos) << r.note;
    }
    // A socket there is reached by its path.
    if (!r.folder.empty()) {
        // A socket name in the runtime folder is the folder joined with the name, as a path
        // string.
        EXPECT_EQ(UserData::localSocketName(r.folder, "x"), (r.folder / "x").string());
    }
}

std::string ownName() { return "gyvar-" + std::to_string(::geteuid()); }

INSTANTIATE_TEST_SUITE_P(
    Folders, RuntimeFolder,
    ::testing::Values(
        RuntimeCase{"session_folder",
                    [](const TempDir& d) {
                        makeFolder(d.file("run"), 0700);
                        return std::optional<std::string>(d.file("run").string());
                    },
                    Expect::Xdg, ""},
        RuntimeCase{"no_session_folder_makes_a_private_one", [](const TempDir&) { return std::optional<std::string>(); },
                    Expect::Own, ""},
        RuntimeCase{"private_one_made_before_is_taken",
                    [](const TempDir& d) {
                        makeFolder(d.file("tmp") / ownName(), 0700);
                        return std::optional<std::string>();
                    },
                    Expect::Own, ""},
        RuntimeCase{"relative_session_folder_ignored", [](const TempDir&) { return std::optional<std::string>("run"); },
                    Expect::Own, ""},
        RuntimeCase{"session_folder_open_to_all_passed_over",
                    [](const TempDir& d) {
                        makeFolder(d.file("run"), 0777);
                        return std::optional<std::string>(d.file("run").string());
                    },
                    Expect::Own, "XDG_RUNTIME_DIR passed over"},
        RuntimeCase{"session_folder_open_to_the_group_passed_over",
                    [](const TempDir& d) {
                        makeFolder(d.file("run"), 0750);
                        return std::optional<std::string>(d.file("run").string());
                    },
                    Expect::Own, "mode 0750"},
        RuntimeCase{"own_folder_open_to_all_refused",
                    [](const TempDir& d) {
                        makeFolder(d.file("tmp") / ownName(), 0777);
                        return std::optional<std::string>();
                    },
                    Expect::None, "open to other users (mode 0777)"},
        RuntimeCase{"own_folder_as_a_link_refused",
                    [](const TempDir& d) {
                        makeFolder(d.file("elsewhere"), 0700);
                        // A symlink at the private name counts as "not a folder", even though it
                        // points at a folder of mode 0700.
                        fs::create_directory_symlink(d.file("elsewhere"), d.file("tmp") / ownName());
                        return std::optional<std::string>();
                    },
                    Expect::None, "not a folder"},
        RuntimeCase{"own_name_taken_by_a_file_refused",
                    [](const TempDir& d) {
                        d.write("tmp/" + ownName(), "squatter");
                        return std::optional<std::string>();
                    },
                    Expect::None, "not a folder"},
        RuntimeCase{"own_folder_of_another_user_refused",
                    [](const TempDir& d) {
                        makeFolder(d.file("tmp") / ownName(), 0700);
                        // Hands the private folder to another user and group, which only root may
                        // do.
                        EXPECT_EQ(::chown((d.file("tmp") / ownName()).c_str(), 65534, 65534), 0);
                        return std::optional<std::string>();
                    },
                    Expect::None, "owned by another user", true},
        RuntimeCase{"session_folder_of_another_user_passed_over",
                    [](const TempDir& d) {
                        makeFolder(d.file("run"), 0700);
                        EXPECT_EQ(::chown(d.file("run").c_str(), 65534, 65534), 0);
                        return std::optional<std::string>(d.file("run").string());
                    },
                    Expect::Own, "owned by another user", true}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
