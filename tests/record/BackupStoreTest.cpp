// Backups of the unit's record: where they go, how they are named, kept only when changed, whole
// or not at all, and the newest hundred.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "record/BackupStore.h"
#include "record/ConfigFile.h"
#include "support/TempDir.h"

using namespace gyvar;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;

UnitRecord unitRecord(std::uint8_t trim)
{
    UnitRecord r = kFactoryRecord;
    r[kUnitTypeOffset] = 4;
    r[151] = trim;
    return r;
}

// A moment whose local time is 2024-01-31 23:59:58, wherever the test runs.
Clock::time_point localMoment()
{
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    t.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&t));
}

TEST(BackupStore, FileNameInLocalTimeWithTheType)
{
    EXPECT_EQ(BackupStore::fileName(localMoment(), 4), "unit-20240131-235958-RAZO.cfg");
    EXPECT_EQ(BackupStore::fileName(localMoment(), 2), "unit-20240131-235958-3A.cfg");
    EXPECT_EQ(BackupStore::fileName(localMoment(), 0), "unit-20240131-235958-unknown.cfg");
}

TEST(BackupStore, KeptAsAnExportOnlyWhenChanged)
{
    TempDir dir;
    const BackupStore store(dir.path() / "a" / "backups");
    const auto t0 = localMoment();
    const BackupResult first = store.keep(unitRecord(1), true, t0);
    ASSERT_EQ(first.status, BackupResult::Status::Written) << first.error.reason();
    EXPECT_EQ(first.file.filename(), "unit-20240131-235958-RAZO.cfg");
    UnitRecord onDisk{};
    ASSERT_FALSE(ConfigFile::read(first.file, onDisk));
    EXPECT_EQ(onDisk, configFileImage(unitRecord(1), true));

    // The same record later: nothing new. Bytes outside the list in force do not count.
    UnitRecord same = unitRecord(1);
    same[20] = 0x55;
    const BackupResult again = store.keep(same, true, t0 + 5s);
    EXPECT_EQ(again.status, BackupResult::Status::Unchanged);
    EXPECT_EQ(again.file, first.file);

    // A changed one in the same second gets a name of its own and is the newest.
    const BackupResult changed = store.keep(unitRecord(2), true, t0);
    ASSERT_EQ(changed.status, BackupResult::Status::Written);
    EXPECT_EQ(changed.file.filename(), "unit-20240131-235958-RAZO-2.cfg");
    EXPECT_EQ(store.backups().back(), changed.file);
    EXPECT_EQ(store.keep(unitRecord(2), true, t0 + 1s).status, BackupResult::Status::Unchanged);
}

TEST(BackupStore, KeepsTheNewestHundredAndLeavesOtherFiles)
{
    TempDir dir;
    const BackupStore store(dir.path());
    dir.write("edits-20200101-000000.cfg", std::string(256, '\0'));
    dir.write("notes.txt", "mine");
    const auto t0 = localMoment();
    for (int i = 0; i < 103; ++i)
        ASSERT_EQ(store.keep(unitRecord(static_cast<std::uint8_t>(i)), false, t0 + std::chrono::seconds(i)).status,
                  BackupResult::Status::Written);
    const auto kept = store.backups();
    ASSERT_EQ(kept.size(), BackupStore::kKeep);
    // The three oldest went.
    UnitRecord oldest{};
    ASSERT_FALSE(ConfigFile::read(kept.front(), oldest));
    EXPECT_EQ(oldest[151], 3);
    EXPECT_TRUE(std::filesystem::exists(dir.file("edits-20200101-000000.cfg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("notes.txt")));
}

TEST(BackupStore, UnwritableFolderIsReportedAndLeavesNothing)
{
    TempDir dir;
    dir.write("blocker", "a file where the folder should be");
    const BackupStore store(dir.file("blocker") / "backups");
    const BackupResult r = store.keep(unitRecord(1), false, localMoment());
    EXPECT_EQ(r.status, BackupResult::Status::Failed);
    EXPECT_FALSE(r.error.reason().empty());
    const BackupResult nowhere = BackupStore(std::filesystem::path()).keep(unitRecord(1), false);
    EXPECT_EQ(nowhere.status, BackupResult::Status::Failed);
    EXPECT_EQ(nowhere.error.kind, ErrorKind::NoDataFolder);
    EXPECT_EQ(nowhere.error.reason(), "no per-user data folder");
}

// ---- Which backup is newest: the file's own time and its sequence, never the name's stamp -------

struct CraftedBackup {
    const char* name;
    int ageSeconds;      // how long before the test's moment the file was last written
    std::uint8_t trim;   // byte 151 of the record it holds
};

// A folder of backups with the names and modification times given.
void craft(const TempDir& dir, const std::vector<CraftedBackup>& files)
{
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& f : files) {
        ASSERT_FALSE(ConfigFile::write(dir.file(f.name), configFileImage(unitRecord(f.trim), true)));
        std::filesystem::last_write_time(dir.file(f.name), now - std::chrono::seconds(f.ageSeconds));
    }
}

std::vector<std::string> names(const std::vector<std::filesystem::path>& paths)
{
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    return out;
}

struct OrderCase {
    const char* name;
    std::vector<CraftedBackup> files;
    std::vector<std::string> oldestFirst;
};

class BackupOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BackupOrder, ByTheFilesOwnTimeThenSequence)
{
    TempDir dir;
    craft(dir, GetParam().files);
    EXPECT_EQ(names(BackupStore(dir.path()).backups()), GetParam().oldestFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BackupOrder,
    ::testing::Values(
        OrderCase{"name_from_a_clock_ahead_is_not_newer",
                  {{"unit-20300101-000000-RAZO.cfg", 100, 1}, {"unit-20240101-120000-RAZO.cfg", 10, 2}},
                  {"unit-20300101-000000-RAZO.cfg", "unit-20240101-120000-RAZO.cfg"}},
        OrderCase{"same_second_follows_the_sequence",
                  {{"unit-20240101-120000-RAZO-10.cfg", 5, 3},
                   {"unit-20240101-120000-RAZO-2.cfg", 5, 2},
                   {"unit-20240101-120000-RAZO.cfg", 5, 1}},
                  {"unit-20240101-120000-RAZO.cfg", "unit-20240101-120000-RAZO-2.cfg",
                   "unit-20240101-120000-RAZO-10.cfg"}},
        OrderCase{"same_time_then_the_stamp",
                  {{"unit-20240101-120001-3D.cfg", 5, 2}, {"unit-20240101-120000-3D.cfg", 5, 1}},
                  {"unit-20240101-120000-3D.cfg", "unit-20240101-120001-3D.cfg"}},
        OrderCase{"time_before_sequence",
                  {{"unit-20240101-120000-RAZO.cfg", 5, 1}, {"unit-20240101-120000-RAZO-2.cfg", 50, 2}},
                  {"unit-20240101-120000-RAZO-2.cfg", "unit-20240101-120000-RAZO.cfg"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BackupStore, NewestForTheUnchangedCheckIsTheLatestWritten)
{
    TempDir dir;
    // Written while the clock ran a few years ahead, then one written with the right time.
    craft(dir, {{"unit-20300101-000000-RAZO.cfg", 100, 1}, {"unit-20240101-120000-RAZO.cfg", 10, 2}});
    const BackupStore store(dir.path());
    EXPECT_EQ(store.keep(unitRecord(2), true, localMoment()).status, BackupResult::Status::Unchanged);
    const BackupResult r = store.keep(unitRecord(1), true, localMoment());
    ASSERT_EQ(r.status, BackupResult::Status::Written) << r.error.reason();
    EXPECT_EQ(store.backups().back(), r.file);
}

TEST(BackupStore, FullFolderFromAClockAheadNeverLosesTheBackupJustWritten)
{
    TempDir dir;
    // A hundred backups named and dated years ahead (the clock was wrong), the oldest first.
    std::vector<CraftedBackup> ahead;
    std::vector<std::string> aheadNames;
    aheadNames.reserve(BackupStore::kKeep);
    for (int i = 0; i < static_cast<int>(BackupStore::kKeep); ++i) {
        aheadNames.push_back("unit-20300101-00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "00-RAZO.cfg");
        ahead.push_back({aheadNames.back().c_str(), -100000000 + 100 - i, static_cast<std::uint8_t>(i)});
    }
    craft(dir, ahead);
    const BackupStore store(dir.path());

    std::vector<std::filesystem::path> written;
    for (const std::uint8_t trim : std::initializer_list<std::uint8_t>{200, 201, 202}) {
        const BackupResult r = store.keep(unitRecord(trim), true, localMoment() + std::chrono::seconds(trim));
        ASSERT_EQ(r.status, BackupResult::Status::Written) << r.error.reason();
        written.push_back(r.file);
        // Reported written, and there: the newest, and every one written since the clock was right.
        const auto kept = store.backups();
        EXPECT_EQ(kept.size(), BackupStore::kKeep);
        EXPECT_EQ(kept.back(), r.file);
        for (const auto& w : written) EXPECT_TRUE(std::filesystem::exists(w)) << w;
        UnitRecord onDisk{};
        ASSERT_FALSE(ConfigFile::read(r.file, onDisk));
        EXPECT_EQ(onDisk[151], trim);
    }
    // What went were the oldest of the hundred.
    EXPECT_FALSE(std::filesystem::exists(dir.file(aheadNames[0])));
    EXPECT_FALSE(std::filesystem::exists(dir.file(aheadNames[2])));
    EXPECT_TRUE(std::filesystem::exists(dir.file(aheadNames[3])));
}

} // namespace
