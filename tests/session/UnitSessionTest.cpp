// The session with the unit against the virtual unit: the ports to try, the search and set-up,
// the first record, the backup of each unit put on the cable, the save and the check after it.

#include <gtest/gtest.h>

#include <cerrno>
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

namespace {

// What the set-up of the answering port reports, and what the search then tells its caller: the
// port's own text for a failure (with the port closed and the receive thread left paused), a cut
// open command for a pulled cable (the thread runs on and finds the cable gone), nothing for success.
struct SetUpCase {
    const char* name;
    Error failure;
    const char* setUpError;
    bool openCommandCut;
    bool leftOpen;
};

class UnitSessionSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(UnitSessionSetUp, TellsWhatTheSetUpReported)
{
    const SetUpCase& c = GetParam();
    TempDir data;
    VirtualUnit unit(UnitType::Type3D);
    UnitSession session({}, data.path());
    const FindResult r = session.find({unit.devicePath()}, {}, quickScan(),
                                      [&](SerialPort& port, int number, const std::string& device, int) {
                                          port.setPort(number, device);
                                          return c.failure;
                                      });
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.setUpError, c.setUpError);
    EXPECT_EQ(r.openCommandCut, c.openCommandCut);
    EXPECT_EQ(session.port().isOpen(), c.leftOpen);
    EXPECT_EQ(session.receiveThread().isPaused(), !c.leftOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UnitSessionSetUp,
    ::testing::Values(
        SetUpCase{"Done", Error(), "", false, true},
        SetUpCase{"CablePulled", Error(ErrorKind::DeviceRemoved, {}, "Write"), "", true, true},
        SetUpCase{"SettingRefused", Error::fromErrno(ErrorKind::SetLineFailed, EINVAL, "SetBaudrate"),
                  "CComPort:SetBaudrate.SetCommState failed!", false, false},
        SetUpCase{"PurgeFailed", Error::fromErrno(ErrorKind::PurgeFailed, EIO, "Purge"),
                  "CComPort:Purge.PurgeComm failed!", false, false},
        SetUpCase{"ReadFailed", Error::fromErrno(ErrorKind::ReadFailed, EIO, "Read"),
                  "CComPort:Read.ReadFile failed!", false, false}),
    [](const ::testing::TestParamInfo<SetUpCase>& i) { return std::string(i.param.name); });

// A port that fails under the save ends it with the port's own text, after the receive thread
// was given the port back.
TEST(UnitSession, ASaveOnAPortThatFailsEndsWithThePortsText)
{
    TempDir data;
    VirtualUnit unit(UnitType::Type3D);
    UnitSession session({}, data.path());
    ASSERT_TRUE(session.find({unit.devicePath()}, {}, quickScan()).found);
    TransferHooks ui;
    ui.progress = [&](const TransferProgress& p) {
        // The port goes away once the receive thread is off it.
        if (p.step == TransferStep::Started) session.port().setOpen(false);
    };
    TransferSettings fast;
    fast.writeDelayMs = 1;
    fast.settle = 0ms;
    const SaveOutcome saved = session.save(kFactoryRecord, false, fast, ui);
    EXPECT_FALSE(saved.done());
    EXPECT_EQ(saved.result, TransferResult::PortFailed);
    EXPECT_EQ(saved.error, "CComPort:not active,Purge failed!");
    EXPECT_FALSE(session.receiveThread().isPaused());
}

} // namespace
