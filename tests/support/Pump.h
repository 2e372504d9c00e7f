#pragma once
// Waiting in widget tests: run the event loop until something holds, never a blind sleep. The loop
// really waits between events, so the window's idle pass (run when the loop is about to block)
// takes place as it does for a pilot.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace gyvar::testing {

// Runs the event loop, waiting for events, for `ms`.
inline void pumpFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `ms` pass; true when it held. Used as
// ASSERT_TRUE(pumpUntil(...)): QTest's QTRY_* macros report to Qt's test logger and leave a
// GoogleTest test passing.
[[nodiscard]] inline bool pumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        pumpFor(10);
    }
    return true;
}

} // namespace gyvar::testing
