// The session with the unit against the virtual unit: the ports to try, the search and set-up,
// the first record, the backup of each unit put on the cable, the save and the check after it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "session/UnitSession.h"
#include "sim/VirtualUnit.h"
#include "support/TempDir.h"

using namespace gyvar;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::size_t backupsIn(const fs::path& folder)
{
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("unit-", 0) == 0) ++n;
    return n;
}

ScanSettings quickScan()
{
    ScanSettings s;
    s.readTimeoutMs = 200;
    s.pause = 0ms;
    return s;
}

} // namespace

TEST(UnitSession, PortsToTryReadGyvarPortsUnlessOnlyTheNamedOnesCount)
{
    ::setenv("GYVAR_PORTS", "/dev/gyvar-env-a:/dev/gyvar-env-b", 1);
    EXPECT_EQ(UnitSession::portsToTry({"/dev/gyvar-named"}, false, {"/dev/gyvar-sys"}),
              (std::vector<std::string>{"/dev/gyvar-named", "/dev/gyvar-env-a", "/dev/gyvar-env-b", "/dev/gyvar-sys"}));
    EXPECT_EQ(UnitSession::portsToTry({"/dev/gyvar-named"}, true, {"/dev/gyvar-sys"}),
              std::vector<std::string>{"/dev/gyvar-named"});
    ::unsetenv("GYVAR_PORTS");
    EXPECT_EQ(UnitSession::portsToTry({}, false, {}), std::vector<std::string>{});
}

TEST(UnitSession, AMissingPortIsReportedWithItsErrorAndNothingIsFound)
{
    TempDir data;
    UnitSession session({}, data.path());
    const FindResult r = session.find({data.file("no-such-device").string()}, {}, quickScan());
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.portCount, 1);
    ASSERT_TRUE(r.firstFailure);
    EXPECT_EQ(r.firstFailure->device, data.file("no-such-device").string());
    EXPECT_NE(r.firstFailure->error, 0);
    EXPECT_FALSE(r.refused);  // nothing the pilot could be told to fix
    const auto trouble = UnitSession::tryOpen(data.file("no-such-device").string());
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->error, ENOENT);
}

TEST(UnitSession, FindsTheUnitSavesAndChecksTheSaveAndBacksUpEachUnitOnce)
{
    TempDir data;
    VirtualUnit unit(UnitType::Type3D);
    UnitRecord record = kFactoryRecord;
    record[kUnitTypeOffset] = static_cast<std::uint8_t>(UnitType::Type3D);
    unit.setRecord(record);
    int firstRecords = 0;
    UnitSession session([&](const LinkSnapshot&) { ++firstRecords; }, data.path());
    const FindResult found = session.find({unit.devicePath()}, {}, quickScan());
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.device, unit.devicePath());
    EXPECT_TRUE(found.setUpError.empty());
    LinkSnapshot first;
    ASSERT_TRUE(session.waitForFirstRecord(5s, first));
    EXPECT_EQ(first.record, record);
    EXPECT_EQ(first.state, LinkState::Connected);

    // The first record of the unit is kept once.
    ASSERT_TRUE(session.backUpNewUnit(first, false, false));
    EXPECT_FALSE(session.backUpNewUnit(session.snapshot(), false, false));
    EXPECT_EQ(backupsIn(data.path()), 1u);

    UnitRecord edit = record;
    edit[110] = 77;
    TransferSettings fast;
    fast.writeDelayMs = 1;
    const SaveOutcome saved = session.save(edit, false, fast, {});
    ASSERT_TRUE(saved.done()) << saved.error;
    const ParamTexts texts;
    const SaveCheck check = session.waitForAnswerToSave(saved.recordsBefore, edit, false, texts, 5s);
    EXPECT_EQ(check.status, SaveCheck::Status::Verified);
    EXPECT_EQ(unit.record()[110], 77);
    // The stream that answered the save is the same unit: no backup of what was just saved.
    EXPECT_FALSE(session.backUpNewUnit(session.snapshot(), false, false));
    EXPECT_EQ(backupsIn(data.path()), 1u);
}
