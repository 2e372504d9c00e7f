// The Windows side of Platform: the ANSI code page of the machine, FlushFileBuffers for flushing a
// file, and MoveFileExW for replacing a file (the MinGW runtime's std::filesystem::rename goes
// through _wrename, which refuses an existing target).

#include "base/Platform.h"

#include <climits>

#include <windows.h>

namespace gyvar {

std::string Platform::ansiToUtf8(std::string_view raw)
{
    if (raw.empty()) return {};
    if (raw.size() > static_cast<std::size_t>(INT_MAX / 2)) return {};
    const int size = static_cast<int>(raw.size());
    // CP_ACP as the private-profile functions read it; bytes the code page leaves undefined come
    // out as the system's replacement, never as an error.
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, raw.data(), size, nullptr, 0);
    if (wide <= 0) return {};
    std::wstring w(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, raw.data(), size, w.data(), wide);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

void Platform::flushToDisk(const std::filesystem::path& path, std::error_code& ec)
{
    ec.clear();
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
        return;
    }
    if (!::FlushFileBuffers(h)) ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
    ::CloseHandle(h);
}

void Platform::moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)
{
    ec.clear();
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

} // namespace gyvar
