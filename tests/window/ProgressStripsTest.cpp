/*
 * Checks the pixel widths ProgressStrips gives its strips. The scan strip grows in 32nds of the
 * bar per port, rounded down: a 320 bar at port 31 gives 310, a 100 bar at port 1 gives 3, and a
 * 31 bar at port 1 gives 0. The scan strip ends two pixels short of the bar. The save strip takes
 * fixed widths for the early steps, then climbs from 10 to 130 while pair bytes are written,
 * whatever the list's length.
 */
#include <gtest/gtest.h>

#include <string>

#include "window/ProgressStrips.h"

using namespace gyvar;

namespace {

// One row of the table: a bar width, a port number and the strip width expected for them.
struct ScanCase {
    int barWidth;
    int port;
    int width;
};

class ScanStripTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanStripTest, IsThePortNumberIn32ndsOfTheBar)
{
    EXPECT_EQ(ProgressStrips::scanWidth(GetParam().barWidth, GetParam().port), GetParam().width);
}

// The name generator builds each name from bar and port, so every row must differ in one of them.
INSTANTIATE_TEST_SUITE_P(Widths, ScanStripTest,
                         ::testing::Values(ScanCase{320, 1, 10}, ScanCase{320, 31, 310}, ScanCase{100, 1, 3},
                                           ScanCase{100, 16, 50}, ScanCase{31, 1, 0}),
                         [](const ::testing::TestParamInfo<ScanCase>& i) {
                             return "Bar" + std::to_string(i.param.barWidth) + "Port" + std::to_string(i.param.port);
                         });

TEST(ScanStripTest, EndsTwoPixelsShortOfTheBar)
{
    EXPECT_EQ(ProgressStrips::scanEndWidth(320), 318);
}

// In the rows here the progress gives the step, the pair bytes written so far and the list's
// total; for the early steps both counts are zero.
struct SaveCase {
    const char* name;
    TransferProgress progress;
    int width;
};

class SaveStripTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveStripTest, WidthForEachStep)
{
    EXPECT_EQ(ProgressStrips::saveWidth(GetParam().progress), GetParam().width);
}

// The list of the five-page unit has 66 pair bytes, the six-page one 78.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveStripTest,
    ::testing::Values(SaveCase{"Started", {TransferStep::Started, 0, 0}, 1},
                      SaveCase{"Settled", {TransferStep::Settled, 0, 0}, 5},
                      SaveCase{"StreamStopped", {TransferStep::StreamStopped, 0, 0}, 9},
                      SaveCase{"BlockStarted", {TransferStep::BlockStarted, 0, 0}, 10},
                      SaveCase{"FirstPairByte", {TransferStep::PairByteWritten, 1, 66}, 10},
                      SaveCase{"SecondPairByte", {TransferStep::PairByteWritten, 2, 66}, 11},
                      SaveCase{"HalfWay", {TransferStep::PairByteWritten, 34, 66}, 71},
                      SaveCase{"LastOfFivePages", {TransferStep::PairByteWritten, 66, 66}, 130},
                      SaveCase{"LastOfSixPages", {TransferStep::PairByteWritten, 78, 78}, 130},
                      SaveCase{"EmptyList", {TransferStep::PairByteWritten, 0, 0}, 10}),
    [](const ::testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.name); });

} // namespace
