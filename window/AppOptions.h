#pragma once
// Everything the main window takes from outside when it is made, in one place so that a test can
// build a window that sees only its own files and ports: where the program lives (its settings and
// language files are looked for beside it first), the devices to try first when it looks for the
// link cable, and whether it scans on its own.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/SearchFolders.h"

namespace gyvar {

class SerialPort;

struct AppOptions {
    std::filesystem::path executable;
    std::vector<std::string> firstPorts;
    bool autoScan = true;
    bool systemPorts = true;  // also try the system's serial ports after firstPorts
    // Shows the window before the pages' controls are made: they are made as soon as it has been
    // painted once (the pages stay hidden until the pilot loads a record). The program's own start
    // sets it; a window made without it is complete when its constructor returns.
    bool pagesAfterFirstPaint = false;
    // Where settings and language files are looked for after the program's own folder. None unless
    // the program start fills them in from the environment, so a window built by a test sees only
    // the files its test put beside it.
    SearchFolders folders;
    // Sets the link port up on the port that answered the scan, given by its number and device
    // (empty: the unit's own set-up). Tests put a step that fails after the port opened behind it.
    std::function<Error(SerialPort& port, int number, const std::string& device, int readTimeoutMs)> linkSetUp;
};

} // namespace gyvar
