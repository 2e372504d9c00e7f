#pragma once
// The program's own accessibility interfaces, handed to Qt before any window exists: image controls
// (buttons or graphics), containers that leave their illustrative pictures out of the tree, the
// message popup as an alert, and the status bar's link state and unit type as a status bar, so that
// a screen reader reads and announces them.

namespace gyvar::AccessibleFactory {

// Registers the factory with Qt; later calls do nothing.
void install();

} // namespace gyvar::AccessibleFactory
