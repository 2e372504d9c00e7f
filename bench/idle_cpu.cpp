// CPU time of the idle main window: the real window, linked to a virtual RAZO unit that streams
// its record at the line rate, the record loaded and the pages shown, then left alone while the
// event loop runs. Counts the whole process (window thread, receive thread and the unit's own
// thread) and the window thread alone, with getrusage, plus how often the event loop wakes.
//
// Usage: idle_cpu [seconds]   (default 10; QT_QPA_PLATFORM defaults to offscreen)

#include <sys/resource.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "support/Pump.h"
#include "window/MainWindow.h"
#include "link/ReceiveThread.h"
#include "sim/VirtualUnit.h"
#include "window/MessagePopup.h"

using namespace gyvar;

namespace {

double cpuSeconds(int who)
{
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;

    VirtualUnit unit(UnitType::Razo);
    QTemporaryDir dir;  // program folder without settings or language file: the defaults
    AppOptions o;
    o.executable = std::filesystem::path(dir.path().toStdString()) / "gyvar";
    o.firstPorts = {unit.devicePath()};
    o.autoScan = false;
    o.systemPorts = false;
    MainWindow window(o);
    MessagePopup msgBox;
    window.setMessagePopup(&msgBox);
    window.show();

    window.scanForCable();
    if (!gyvar::testing::pumpUntil([&] { return window.receiveThread().linkState() == LinkState::Connected; }, 20000)) {
        std::fprintf(stderr, "idle_cpu: the virtual unit was not connected\n");
        return 1;
    }
    auto* configs = window.findChild<QWidget*>(QStringLiteral("Configs"));
    // The link timer has seen the unit type.
    if (!gyvar::testing::pumpUntil([&] { return window.razoMode(); }, 5000)) {
        std::fprintf(stderr, "idle_cpu: the unit was not taken for a RAZO unit\n");
        return 1;
    }
    window.loadFromUnit();
    if (!gyvar::testing::pumpUntil([&] { return configs && configs->isVisible(); }, 10000)) {
        std::fprintf(stderr, "idle_cpu: the pages did not show after Load\n");
        return 1;
    }
    gyvar::testing::pumpFor(2000);  // settle: the slide-in and the first paints are not idle time

    long wakes = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] { ++wakes; });
    const std::size_t records = unit.recordsSent();
    const double process0 = cpuSeconds(RUSAGE_SELF);
    const double thread0 = cpuSeconds(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    gyvar::testing::pumpFor(static_cast<int>(seconds * 1000));
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double process = (cpuSeconds(RUSAGE_SELF) - process0) / elapsed * 100.0;
    const double thread = (cpuSeconds(RUSAGE_THREAD) - thread0) / elapsed * 100.0;

    std::printf("idle window, connected to a virtual RAZO unit, pages shown, %.1f s:\n", elapsed);
    std::printf("  whole process:       %.3f %% of one core (target < 1 %%) %s\n", process, process < 1.0 ? "ok" : "OVER");
    std::printf("  window thread alone: %.3f %% of one core\n", thread);
    std::printf("  event loop wakes:    %.1f per second; %zu records streamed; link state %d\n",
                static_cast<double>(wakes) / elapsed, unit.recordsSent() - records, static_cast<int>(window.receiveThread().linkState()));
    return process < 1.0 ? 0 : 2;
}
