// gyvar-cli on Windows: the program's file as UTF-16, binary standard output, UTF-8 console.

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

#include "cli/CliPlatform.h"

namespace gyvar {

// GetModuleFileNameW returns the buffer size when the path was cut short, so only a count below
// the size means the whole path fits. Otherwise the buffer doubles (260, 520, ...) and the call is
// repeated.
std::filesystem::path CliPlatform::executablePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void CliPlatform::binaryStdout()
{
    // Flushes first so bytes already buffered in text mode go out before the mode switches to
    // binary.
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

void CliPlatform::utf8Console() { ::SetConsoleOutputCP(CP_UTF8); }

} // namespace gyvar
