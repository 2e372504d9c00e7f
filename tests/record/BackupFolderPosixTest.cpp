// Where backups go on Linux: the per-user data folder of the XDG base directories.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/UserData.h"
#include "record/BackupStore.h"

using namespace gyvar;

namespace {

TEST(BackupStore, FolderFollowsXdgDataHome)
{
    // Both variables are saved first and restored at the end, so later tests in the process see
    // the environment they started with; one that was missing is unset again rather than set
    // empty.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(BackupStore::defaultFolder(), std::filesystem::path("/data/home/gyvar/backups"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/pilot", 1);
    EXPECT_EQ(UserData::folder(), std::filesystem::path("/home/pilot/.local/share/gyvar"));
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

} // namespace
