/*
 * Smoke test of the whole window: against a simulated 3D unit it scans, connects, waits for the
 * load button to enable, loads, and compares the record.
 */
#include "window/WindowFixture.h"

#include "sim/VirtualUnit.h"

using namespace gyvar;
using namespace gyvar::testing;

TEST_F(WindowFixture, ConnectsToTheVirtualUnitAndLoads)
{
    VirtualUnit unit(UnitType::Type3D);
    makeWindow({unit.devicePath()});
    ASSERT_TRUE(scanAndConnect());
    ASSERT_TRUE(pumpUntil([&] { return control<QPushButton>("sbLoad")->isEnabled(); }));
    window->loadFromUnit();
    EXPECT_EQ(window->editRecord(), unit.record());
}
