#pragma once
// gyvar-cli: the unit from a terminal, a script or a test rig. Parses the command line (CLI11),
// runs one command and gives its exit code:
//   0 success, 1 differences found (diff) or verification failed (write), 2 usage error,
//   3 no cable or no answer, 4 file error (a --settings file that cannot be read among them),
//   5 unexpected error (an exception no command expects; main() gives it).

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace gyvar {

class CliApp {
public:
    enum Exit : int { kOk = 0, kDiffers = 1, kUsage = 2, kNoUnit = 3, kFileError = 4, kUnexpected = 5 };

    // `executable`: the program's own file (its folder holds the settings file gyvar.INI).
    CliApp(std::filesystem::path executable, std::ostream& out, std::ostream& err);

    int run(int argc, const char* const* argv);

private:
    std::filesystem::path executable_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace gyvar
