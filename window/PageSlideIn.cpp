/*
 * Shows the pages and slides them in from the right, pumping the event loop between steps.
 */
#include "window/PageSlideIn.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <thread>

namespace gyvar::PageSlideIn {

void run(QWidget& pages)
{
    const auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    const QPoint home = pages.pos();
    pages.move(home.x() + 600, home.y());
    pages.setVisible(true);
    pages.raise();
    pump();
    for (int i = 0; i < 30; ++i) {
        // 30 steps of 20 pixels cover the 600 and leave the pages exactly at home.
        pages.move(pages.x() - 20, home.y());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pump();
    }
}

} // namespace gyvar::PageSlideIn
