#pragma once
// Reading the system's font configuration is the largest single piece of the start (on Linux,
// fontconfig parses its XML files before the first text can be measured, about as long as a bare
// Qt window takes to appear). It needs nothing of the program, so it can run on a thread of its own
// while the application connects to the display and the window is built; the window's first text
// then finds it done. One implementation file per platform: on Windows the system's fonts are
// at hand and nothing is done.

namespace gyvar::FontWarmUp {

// Starts reading the font configuration in the background and returns at once. Whoever needs the
// fonts first waits for the reading or makes its own, so nothing depends on this having run.
void start();

} // namespace gyvar::FontWarmUp
