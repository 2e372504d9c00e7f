/*
 * Turns what the scan and save report into strip widths in pixels.
 */
#include "window/ProgressStrips.h"

namespace gyvar::ProgressStrips {

namespace {
constexpr int kScanSteps = 32;
constexpr int kSavePairsStart = 10;
constexpr int kSavePairsSpan = 122;
} // namespace

// A 200-pixel bar before port 8 shows 200 * 8 / 32 = 50.
int scanWidth(int barWidth, int port) { return barWidth * port / kScanSteps; }

int scanEndWidth(int barWidth) { return barWidth - 2; }

int saveWidth(const TransferProgress& progress)
{
    switch (progress.step) {
    case TransferStep::Started: return 1;
    case TransferStep::Settled: return 5;
    case TransferStep::StreamStopped: return 9;
    case TransferStep::BlockStarted: return kSavePairsStart;
    case TransferStep::PairByteWritten: break;
    }
    // With no total or nothing written yet, the strip stays at 10, and the division below never
    // sees a zero total.
    if (progress.total == 0 || progress.written == 0) return kSavePairsStart;
    // The written count minus one keeps the last byte short of full: 100 of 100 gives 99 * 122 /
    // 100 + 10 = 130.
    return static_cast<int>((progress.written - 1) * kSavePairsSpan / progress.total) + kSavePairsStart;
}

} // namespace gyvar::ProgressStrips
