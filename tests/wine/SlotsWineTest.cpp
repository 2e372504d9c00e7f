// Port numbers on Windows are COM1..COM31. Runs alone: it probes every slot, so no other test may
// have a unit linked meanwhile.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "link/ComPortText.h"
#include "link/PortNumbers.h"
#include "link/PortProbe.h"
#include "link/SystemPorts.h"
#include "wine/RemoteUnit.h"

using namespace gyvar;
using gyvar::test::RemoteUnit;

namespace {

TEST(ComSlots, NumbersStandForCom1ToCom31)
{
    const PortNumbers ports(SystemPorts::numbered());
    ASSERT_EQ(ports.count(), 31);
    EXPECT_EQ(ports.device(1), "COM1");
    EXPECT_EQ(ports.device(12), "COM12");
    EXPECT_EQ(ports.device(31), "COM31");
    EXPECT_EQ(ports.device(0), "");
    EXPECT_EQ(ports.device(32), "");
}

TEST(ComSlots, CableOnCom31IsFoundAfterThirtyEmptyPorts)
{
    RemoteUnit unit(UnitType::Razo, 31);
    ASSERT_EQ(unit.portName(), "COM31");
    const PortNumbers ports(SystemPorts::numbered());
    // The scan's order: every port from COM1 on; the empty ones fail, quietly. Windows refuses to
    // open a COM name with no port behind it (file not found). Wine opens the placeholder device
    // it keeps for every configured COM name and refuses its line settings instead; the port
    // still counts as failed, only the reason differs.
    for (int slot = 1; slot <= 30; ++slot) {
        const ProbeResult r = PortProbe::probe(slot, ports.device(slot), 200);
        EXPECT_EQ(r.outcome, ProbeOutcome::Failed) << "COM" << slot << ": " << comPortText(r.error);
        EXPECT_EQ(r.device, "COM" + std::to_string(slot));
        if (!RemoteUnit::underWine()) {
            EXPECT_EQ(r.error.errnoValue(), ENOENT) << "COM" << slot << ": " << comPortText(r.error);
        }
    }
    const ProbeResult found = PortProbe::probe(31, ports.device(31), 200);
    EXPECT_EQ(found.outcome, ProbeOutcome::Answered) << comPortText(found.error);
    EXPECT_EQ(found.device, "COM31");
}

} // namespace
