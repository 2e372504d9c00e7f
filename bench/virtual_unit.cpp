// A virtual unit in a process of its own: the program can then be measured attached to it, as to a
// real cable, without the unit's own thread counted as the program's (with --simulate it is).
// Prints the device path to open on one line, then serves until it is ended (SIGTERM).
//
// Usage: virtual_unit [3A|3D|RAZO]   (default RAZO)

#include <unistd.h>

#include <cstdio>
#include <string>

#include "sim/VirtualUnit.h"

using namespace gyvar;

int main(int argc, char** argv)
{
    const std::string name = argc > 1 ? argv[1] : "RAZO";
    UnitType type = UnitType::Razo;
    if (name == "3A") {
        type = UnitType::Type3A;
    } else if (name == "3D") {
        type = UnitType::Type3D;
    } else if (name != "RAZO") {
        std::fprintf(stderr, "unknown unit type '%s': use 3A, 3D or RAZO\n", name.c_str());
        return 2;
    }
    VirtualUnit unit(type);
    std::printf("%s\n", unit.devicePath().c_str());
    std::fflush(stdout);
    for (;;) ::pause();
}
