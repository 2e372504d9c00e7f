#pragma once
// Waiting in widget tests: run the event loop until something holds, never a blind sleep.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace gyvar::testing {

// Runs the event loop until `done` holds or `ms` pass; true when it held.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the event loop run for `ms`, idle passes included.
inline void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace gyvar::testing
