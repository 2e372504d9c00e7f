#pragma once
// The pages come in from the right when the first record is shown: 600 pixels in 30 steps of 2 ms,
// the window answering the pilot between steps.

class QWidget;

namespace gyvar::PageSlideIn {

// Shows `pages` and slides them from 600 pixels to the right of where they stand now.
void run(QWidget& pages);

} // namespace gyvar::PageSlideIn
