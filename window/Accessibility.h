#pragma once
// The main window for pilots who work with the keyboard alone or with a screen reader: the
// accessibility interfaces, the controls' names (AccessibleNames), the Tab order, page keys and
// shortcuts (KeyboardNavigation) and the focus mark (FocusFrame). One call, once the window is built
// and its language applied.

class QWidget;

namespace gyvar::Accessibility {

void setUp(QWidget& mainWindow);

} // namespace gyvar::Accessibility
