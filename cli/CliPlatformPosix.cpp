// gyvar-cli on POSIX systems: the program's file from /proc; output is bytes and UTF-8 already.

#include <system_error>

#include "cli/CliPlatform.h"

namespace gyvar {

std::filesystem::path CliPlatform::executablePath()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

void CliPlatform::binaryStdout() {}

void CliPlatform::utf8Console() {}

} // namespace gyvar
