// CPU cost of the link core alone: the receive thread (a) paused without a cable and (b) connected
// to a virtual RAZO unit streaming at the line rate, each over a fixed wall-clock window. The
// process's whole CPU time is counted, the unit's own thread included, as with --simulate.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "link/SerialPort.h"
#include "link/LinkSetup.h"
#include "link/ReceiveThread.h"
#include "sim/VirtualUnit.h"

using namespace gyvar;

namespace {

double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double measure(double seconds)
{
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (cpuSeconds() - before) / seconds * 100.0;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    {
        SerialPort port;
        ReceiveThread reader(port, [](const LinkSnapshot&) {});
        std::printf("no cable (thread paused): %.3f %% of one core over %.0f s\n", measure(seconds), seconds);
    }
    {
        VirtualUnit unit(UnitType::Razo);
        SerialPort port;
        ReceiveThread reader(port, [](const LinkSnapshot&) {});
        LinkSetup::open(port, 1, unit.devicePath(), 1000);
        reader.setPaused(false);
        unit.waitForRecords(2, std::chrono::seconds(10));
        const auto records = unit.recordsSent();
        const double cpu = measure(seconds);
        std::printf("virtual RAZO unit streaming: %.3f %% of one core over %.0f s (%zu records, link state %d)\n",
                    cpu, seconds, unit.recordsSent() - records, static_cast<int>(reader.linkState()));
    }
    return 0;
}
