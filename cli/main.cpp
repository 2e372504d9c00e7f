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
        std::cerr << "gyvar-cli: " << e.what() << "\n";
        return 3;
    }
}
