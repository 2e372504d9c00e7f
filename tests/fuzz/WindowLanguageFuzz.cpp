// Any bytes as the language file of the real main window: the window is built from a fresh
// program folder holding only that file (no scan, no system ports), shown, given a few turns of
// the event loop and closed. Only faults are looked for here; what a valid file does is tested
// by the language tests.

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <string>

#include "window/MainWindow.h"
#include "fuzz/FuzzApp.h"
#include "support/TempDir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gyvar::fuzz::app();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TempDir dir;
    dir.write("voqhelieng.lng", std::string(reinterpret_cast<const char*>(data), size));
    gyvar::AppOptions options;
    options.executable = dir.file("gyvar");
    options.autoScan = false;
    options.systemPorts = false;
    {
        gyvar::MainWindow window(options);
        window.show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        window.onIdle();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
