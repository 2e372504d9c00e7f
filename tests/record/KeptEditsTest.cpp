// Kept edits: written whole as a configuration file that Import takes, never over an earlier one,
// and announced once through the notice.

#include <gtest/gtest.h>


#include "record/ConfigFile.h"
#include "record/KeptEdits.h"
#include "base/UserData.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace gyvar;
using namespace gyvar::testing;
namespace fs = std::filesystem;

namespace {

UnitRecord edited()
{
    UnitRecord d = kFactoryRecord;
    d[110] = 77;
    // Three changes of different reach: 110 is in both lists, 233 only in the RAZO list, and 40 in
    // neither list and past the header, so the file image keeps the first two and zeroes the
    // third.
    d[233] = 2;   // a RAZO byte
    d[40] = 0x5A; // outside the table: not in a file
    return d;
}

std::chrono::system_clock::time_point at(int hour, int minute, int second)
{
    // Builds a local-time point from calendar fields through mktime, so the hour, minute and
    // second come back unchanged when the point is shown in local time, as in the expected file
    // name and notice text.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies instead of shifting the hour by a
    // guess.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

} // namespace

TEST(KeptEdits, WritesAnImportableFileAndAnnouncesItOnce)
{
    TempDir dir;
    // A nested path below a fresh temporary folder, and keep() is still expected to succeed there.
    const KeptEdits kept(dir.file("data") / "backups");
    EXPECT_FALSE(kept.pending());

    // The second argument selects the RAZO list, so the file must equal configFileImage(edited(),
    // true); 23:59:07 appears as 235907 in the name, while the notice's time drops the seconds.
    const KeptEditsResult r = kept.keep(edited(), true, at(23, 59, 7));
    ASSERT_TRUE(r.ok()) << r.error.reason();
    EXPECT_EQ(r.file, kept.folder() / "edits-20260131-235907.cfg");
    UnitRecord read{};
    // read() signals success by returning a false value.
    ASSERT_FALSE(ConfigFile::read(r.file, read));
    EXPECT_EQ(read, configFileImage(edited(), true));

    const auto notice = kept.pending();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->file, r.file);
    EXPECT_EQ(notice->when, "2026-01-31 23:59");
    kept.dismiss();
    EXPECT_FALSE(kept.pending());
    EXPECT_TRUE(fs::exists(r.file));  // dismissing keeps the edits
}

TEST(KeptEdits, ASecondKeepInTheSameSecondGetsItsOwnFile)
{
    TempDir dir;
    const KeptEdits kept(dir.path());
    const auto first = kept.keep(kFactoryRecord, false, at(10, 0, 0));
    UnitRecord other = kFactoryRecord;
    other[191] = 4;
    // Same second as the first keep: the first file keeps the plain name, and this one gets a "-2"
    // suffix instead of replacing it.
    const auto second = kept.keep(other, false, at(10, 0, 0));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.file, second.file);
    EXPECT_EQ(second.file.filename(), "edits-20260131-100000-2.cfg");
    // The first file still holds its own image after the second keep, so nothing was written over
    // it.
    EXPECT_EQ(readAll(first.file), bytesOf(configFileImage(kFactoryRecord, false)));
    EXPECT_EQ(kept.pending()->file, second.file);  // the newest is announced
}

TEST(KeptEdits, NoticesThatNameNothingOfOursAreIgnored)
{
    struct Case {
        const char* name;
        std::string notice;
    };
    // The notice names a file that is absent, a name with a directory part, an existing file
    // without the edits prefix, or nothing at all; pending() must reject every one of them.
    const Case cases[] = {
        {"file gone", "edits-20260131-100000.cfg\n"},
        {"a path", "../edits-20260131-100000.cfg\n"},
        {"not an edits file", "unit-20260131-100000-RAZO.cfg\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The unit file really exists, so the third case is refused for its name alone.
        dir.write("unit-20260131-100000-RAZO.cfg", bytesOf(kFactoryRecord));
        dir.write(std::string(KeptEdits::kNoticeName), c.notice);
        EXPECT_FALSE(KeptEdits(dir.path()).pending());
    }
}

TEST(KeptEdits, AFolderThatCannotBeWrittenSaysWhy)
{
    TempDir dir;
    // A plain file occupies the place of a folder on the path, so the folder cannot be created and
    // the result must be CannotWrite with a non-empty reason.
    dir.write("blocker", "a file where the folder should be");
    const auto r = KeptEdits(dir.file("blocker") / "backups").keep(kFactoryRecord, false);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.kind, ErrorKind::CannotWrite);
    EXPECT_FALSE(r.error.reason().empty());
    // An empty folder path is a different failure from an unwritable one.
    EXPECT_EQ(KeptEdits("").keep(kFactoryRecord, false).error.kind, ErrorKind::NoDataFolder);
}
