#pragma once
// The search for the link cable: port numbers 1 to 31 in turn, each probed on its own (PortProbe)
// until one answers; that port becomes the link for the rest of the run. The window shows the
// search with a progress bar and keeps answering the pilot between ports; gyvar-cli runs it plainly.
// Each caller gives its part through ScanHooks, as the save does through TransferHooks, so the
// search itself knows nothing of widgets and is tried against pseudo-terminals alone.
//
// The list of devices is handed in with every run (PortNumbers), never looked up behind the
// caller's back. Numbers past the list's end hold nothing: they are passed like the others (the
// progress still counts them) but cost no probe.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "link/PortNumbers.h"
#include "link/PortProbe.h"

namespace gyvar {

struct ScanHooks {
    std::function<bool()> stopRequested;  // asked before each port and after the pump: true ends the scan
    std::function<void()> pump;           // process pending window messages, before each port
    std::function<void(int)> progress;    // the port number about to be probed, 1 to 31 in order
};

struct ScanSettings {
    int readTimeoutMs = 1000;             // "ReadTimeout": each probe read waits up to it for a byte
    std::chrono::milliseconds pause{10};  // after the progress, before each probe: the bar is seen to move
};

struct ScanResult {
    int port = 0;          // the number that answered, 0 when none did
    std::string device;    // the device behind it
    bool stopped = false;  // the stop hook ended the scan before every number was tried
    // Numbers holding a device that could not be opened or used, in number order. A port that
    // works but does not answer is not among them.
    std::vector<ProbeResult> failures;

    bool found() const { return port != 0; }
    // The failures the pilot can do something about: no permission (EACCES) or held by another
    // program (EBUSY).
    std::vector<ProbeResult> refused() const;
};

class CableScan {
public:
    explicit CableScan(ScanHooks hooks);

    ScanResult run(const PortNumbers& ports, const ScanSettings& settings) const;

private:
    bool stopRequested() const { return hooks_.stopRequested && hooks_.stopRequested(); }

    ScanHooks hooks_;
};

} // namespace gyvar
