#pragma once
// The window's two progress strips, drawn from what the scan and the save report: the scan counts
// the ports it tries, the save its steps and the pair bytes it has written.

#include "link/ConfigTransfer.h"

namespace gyvar::ProgressStrips {

// The scan's bar is cut in 32: before port n is probed it shows n/32 of its width.
int scanWidth(int barWidth, int port);
// After the scan, found or not, the bar stops two pixels short of full.
int scanEndWidth(int barWidth);
// The save's strip, 132 pixels at most: 1, 5, 9 and 10 for its first four steps, then from 10
// towards 132 across the pair bytes, the last one leaving it short of full.
int saveWidth(const TransferProgress& progress);

} // namespace gyvar::ProgressStrips
