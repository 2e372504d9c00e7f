#pragma once
// Runs the real gyvar-cli as a child process: arguments, extra environment, standard output and
// error gathered, and a watchdog that kills a run that does not end in time (a hang is a failure,
// never a stuck test).

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace gyvar::test {

struct CliResult {
    int exitCode = -1;     // -1 when killed by the watchdog or a signal
    bool timedOut = false;
    std::string out;
    std::string err;
    std::chrono::milliseconds elapsed{0};
};

class CliProcess {
public:
    static constexpr std::chrono::seconds kWatchdog{60};

    // The gyvar-cli built with these tests.
    static std::string Program();

    // Runs it to its end. `env` entries ("NAME=value") are added to this process's environment.
    static CliResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         std::chrono::milliseconds watchdog = kWatchdog);

    // Starts it in the background with standard output on a pipe (for `simulate`).
    CliProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // The first line it prints (without the line end), empty when none came in time.
    std::string FirstLine(std::chrono::milliseconds timeout);
    // Sends `signal` and waits for the end; the exit code, -1 when it had to be killed.
    int Stop(int signal, std::chrono::milliseconds timeout);

private:
    int pid_ = -1;
    int out_ = -1;
};

} // namespace gyvar::test
