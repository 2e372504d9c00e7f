// gyvar-cli: the unit from a terminal, a script or a test rig.

#include <exception>
#include <iostream>

#include "cli/CliApp.h"
#include "cli/CliPlatform.h"

int main(int argc, char** argv)
{
    try {
        gyvar::CliApp app(gyvar::CliPlatform::executablePath(), std::cout, std::cerr);
        return app.run(argc, argv);
    } catch (const std::exception& e) {
        // Every failure the program knows of has its own message and code; this is none of them.
        std::cerr << "gyvar-cli: unexpected error: " << e.what() << "\n";
        return gyvar::CliApp::kUnexpected;
    } catch (...) {
        std::cerr << "gyvar-cli: unexpected error\n";
        return gyvar::CliApp::kUnexpected;
    }
}
