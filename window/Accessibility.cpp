#include "window/Accessibility.h"

#include "window/AccessibleFactory.h"
#include "window/AccessibleNames.h"
#include "window/KeyboardNavigation.h"
#include "window/skin/FocusFrame.h"

namespace gyvar::Accessibility {

void setUp(QWidget& mainWindow)
{
    // Done before the window's controls were made; again here for a window built without it.
    AccessibleFactory::install();
    // Names first: the shortcuts' tooltips start from them.
    new AccessibleNames(&mainWindow);
    new KeyboardNavigation(&mainWindow);
    new FocusFrame(&mainWindow);
}

} // namespace gyvar::Accessibility
