#include "window/Accessibility.h"

#include "window/AccessibleFactory.h"
#include "window/AccessibleNames.h"
#include "window/KeyboardNavigation.h"
#include "window/skin/FocusFrame.h"

namespace gyvar::Accessibility {

void setUp(QWidget& mainWindow)
{
    // Normally done at program start, before any interface is asked for; a window made elsewhere
    // (the tests, the language template) gets it here.
    AccessibleFactory::install();
    // Names first: the shortcuts' tooltips start from them.
    new AccessibleNames(&mainWindow);
    new KeyboardNavigation(&mainWindow);
    new FocusFrame(&mainWindow);
}

} // namespace gyvar::Accessibility
