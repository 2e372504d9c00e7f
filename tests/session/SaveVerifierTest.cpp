// Checking a save against the unit's next record: taken, refused, and never streamed again.

#include <gtest/gtest.h>

#include "link/ConfigTransfer.h"
#include "link/LinkSetup.h"
#include "session/SaveVerifier.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace std::chrono_literals;

namespace {

// How the virtual unit reacts to the save: it takes it, keeps its own value at offset 151, or
// sends records of a length that never decode.
enum class UnitDoes { Takes, RefusesTrim, StopsStreaming };

struct VerifyCase {
    const char* name;
    UnitDoes unit;
    SaveCheck::Status expected;
};

class SaveVerifierTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(SaveVerifierTest, ComparesTheNextRecordWithWhatWasSent)
{
    VirtualUnit unit(UnitType::Type3A);
    // Offset 151 is the trim the verifier must then report as differing.
    if (GetParam().unit == UnitDoes::RefusesTrim) unit.setRefusedOffset(151);
    SerialPort port;
    ReceiveThread reader(port, nullptr);
    LinkSetup::open(port, 1, unit.devicePath(), 200);
    reader.setPaused(false);
    UnitRecord first{};
    // The first record is awaited before anything is changed, so it comes in normally even in the
    // silent case.
    ASSERT_TRUE(reader.waitForRecord(0, 10s, first));

    UnitRecord sent = first;
    // 0xF6 as a signed byte is -10, which is the "-10" expected as the sent text below; 187 is a
    // second change that every case except the silent one sees taken.
    sent[151] = 0xF6;
    sent[187] = 20;
    // Set only after the first record, so every later record carries 511 data bytes and the
    // decoder never completes one.
    if (GetParam().unit == UnitDoes::StopsStreaming) unit.setRecordDataBytes(511);
    std::uint64_t before = 0;
    TransferHooks hooks;
    hooks.pause = [&] { reader.setPaused(true); };
    // The count is read before unpausing, so only records that arrive after the save are compared
    // with it.
    hooks.resume = [&] {
        before = reader.recordCount();
        reader.setPaused(false);
    };
    TransferSettings ts;
    ts.writeDelayMs = 0;
    ConfigTransfer transfer(port, hooks);
    ASSERT_EQ(transfer.run(ConfigTransfer::pairList(sent, false), ts), TransferResult::Done);

    const ParamTexts texts;
    // Enough for a record under load; the no-record case waits it out in full.
    const SaveCheck check = SaveVerifier::verify(reader, before, sent, false, texts, 2s);
    EXPECT_EQ(check.status, GetParam().expected);
    // Only the refused trim differs, because offset 187 was taken; the unit still shows 0 there.
    if (check.status == SaveCheck::Status::Differs) {
        ASSERT_EQ(check.differences.size(), 1u);
        EXPECT_EQ(check.differences[0].caption, "Neutral / Aileron");
        EXPECT_EQ(check.differences[0].shownA, "-10");
        EXPECT_EQ(check.differences[0].shownB, "0");
    }
    if (check.status == SaveCheck::Status::Verified) {
        EXPECT_EQ(check.unit[187], 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, SaveVerifierTest,
                         ::testing::Values(VerifyCase{"Takes", UnitDoes::Takes, SaveCheck::Status::Verified},
                                           VerifyCase{"Refuses", UnitDoes::RefusesTrim, SaveCheck::Status::Differs},
                                           VerifyCase{"Silent", UnitDoes::StopsStreaming, SaveCheck::Status::NoRecord}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
