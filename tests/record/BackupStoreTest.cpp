// Backups of the unit's record: where they go, how they are named, kept only when changed, whole
// or not at all, and the newest hundred.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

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
    ASSERT_EQ(first.status, BackupResult::Status::Written) << first.reason;
    EXPECT_EQ(first.file.filename(), "unit-20240131-235958-RAZO.cfg");
    UnitRecord onDisk{};
    ASSERT_TRUE(ConfigFile::read(first.file, onDisk).ok());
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
    ASSERT_TRUE(ConfigFile::read(kept.front(), oldest).ok());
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
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(BackupStore(std::filesystem::path()).keep(unitRecord(1), false).status, BackupResult::Status::Failed);
}

} // namespace
