#pragma once
// The few things gyvar-cli needs from the operating system beyond the core: where its own program
// file lies (the settings file is found beside it), a standard output that passes bytes unchanged
// (a configuration file may go to stdout), and a console that shows UTF-8 texts. One file per
// platform, picked by CMake.

#include <filesystem>

namespace gyvar {

namespace CliPlatform {

// The running program's own file; empty when the system cannot tell.
std::filesystem::path executablePath();
// Standard output writes bytes as they are (no line-end translation).
void binaryStdout();
// The console shows UTF-8 text (language files may hold umlauts).
void utf8Console();

} // namespace CliPlatform

} // namespace gyvar
