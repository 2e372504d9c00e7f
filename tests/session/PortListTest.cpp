/*
 * Checks how PortCandidates::compose orders the device names to try: names given by the caller
 * come first, then the colon-separated entries of the environment string, then the system's
 * devices. Among system devices, ttyACM and ttyUSB come before the rest, and numeric suffixes sort
 * as numbers. Repeats and empty entries are dropped, the list stops at 31, and one file reached
 * under two names counts once. PortList::forScan builds the numbered list from the GYVAR_PORTS
 * variable, with slots counted from 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "session/PortCandidates.h"
#include "session/PortList.h"
#include "support/TempDir.h"

using namespace gyvar;
using Strings = std::vector<std::string>;

namespace {

// One row of the table: `environment` is the raw colon-separated string, and `name` becomes the
// test's suffix.
struct ComposeCase {
    const char* name;
    Strings first;
    std::string environment;
    Strings system;
    Strings expected;
};

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, Orders)
{
    const auto& c = GetParam();
    EXPECT_EQ(PortCandidates::compose(c.first, c.environment, c.system), c.expected);
}

// In "RepeatsAndEmptyEntriesDropped", "::/dev/ttyUSB0:" splits into empty entries and a second
// ttyUSB0, so four inputs give two names.
INSTANTIATE_TEST_SUITE_P(
    Rules, ComposeTest,
    ::testing::Values(
        ComposeCase{"Nothing", {}, "", {}, {}},
        ComposeCase{"NamedFirstThenEnvironmentThenSystem",
                    {"/dev/pts/7"}, "/dev/pts/8:/dev/pts/9", {"/dev/ttyS0"},
                    {"/dev/pts/7", "/dev/pts/8", "/dev/pts/9", "/dev/ttyS0"}},
        ComposeCase{"AdaptersBeforeTheRest",
                    {}, "", {"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyUSB0"},
                    {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyS1"}},
        ComposeCase{"NumbersCountAsNumbers",
                    {}, "", {"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyS10", "/dev/ttyS9"},
                    {"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS9", "/dev/ttyS10"}},
        ComposeCase{"RepeatsAndEmptyEntriesDropped",
                    {"/dev/ttyUSB0"}, "::/dev/ttyUSB0:", {"/dev/ttyUSB0", "/dev/ttyS0"},
                    {"/dev/ttyUSB0", "/dev/ttyS0"}}),
    [](const ::testing::TestParamInfo<ComposeCase>& i) { return std::string(i.param.name); });

// 40 devices go in and the first 31 in numeric order come out: ttyS0 through ttyS30, with
// ttyS31..ttyS39 dropped.
TEST(PortListTest, AtMostThirtyOneSlots)
{
    Strings system;
    for (int i = 0; i < 40; ++i) system.push_back("/dev/ttyS" + std::to_string(i));
    const auto list = PortCandidates::compose({}, "", system);
    ASSERT_EQ(list.size(), 31u);
    EXPECT_EQ(list.front(), "/dev/ttyS0");
    EXPECT_EQ(list.back(), "/dev/ttyS30");
}

// The link is named first and the real path comes from the system list. Both resolve to one file,
// so only the first name, the link, is kept.
TEST(PortListTest, SameFileUnderTwoNamesCountsOnce)
{
    TempDir dir;
    const auto real = dir.write("ttyUSB0", "");
    const auto link = dir.file("by-id-adapter");
    std::filesystem::create_symlink(real, link);
    EXPECT_EQ(PortCandidates::compose({link.string()}, "", {real.string()}), Strings{link.string()});
}

// The variable is set just for this call and removed at once, so no other test sees it.
TEST(PortListTest, ForScanNumbersTheNamedDevicesFirst)
{
    ::setenv("GYVAR_PORTS", "/dev/gyvar-env-a:/dev/gyvar-env-b", 1);
    const PortNumbers ports = PortList::forScan({"/dev/gyvar-first"});
    ::unsetenv("GYVAR_PORTS");
    // At least three, because the machine's own system devices may follow the named and
    // environment entries.
    ASSERT_GE(ports.count(), 3);
    EXPECT_EQ(ports.device(1), "/dev/gyvar-first");
    EXPECT_EQ(ports.device(2), "/dev/gyvar-env-a");
    EXPECT_EQ(ports.device(3), "/dev/gyvar-env-b");
    EXPECT_EQ(ports.devices().front(), "/dev/gyvar-first");
}

} // namespace
