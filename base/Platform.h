#pragma once
// The few file and text services of the core that differ between operating systems. One
// implementation file per platform (PlatformPosix.cpp, PlatformWin32.cpp), picked by CMake.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace gyvar {

namespace Platform {

// Text in the system's legacy 8-bit encoding, as UTF-8. Windows reads private-profile files
// without a byte-order mark in the ANSI code page of the machine (GetACP), so a file a pilot
// wrote in Notepad on a Russian system reads as Cyrillic there; elsewhere there is no such code
// page and Windows-1252, the encoding of the western files, is taken.
std::string ansiToUtf8(std::string_view raw);

// Puts what was written to the file at `path` on the disk itself (fsync, FlushFileBuffers)
// before returning: a file renamed over another must hold its bytes when a power cut or a
// pulled USB stick follows the rename, never be found empty.
void flushToDisk(const std::filesystem::path& path, std::error_code& ec);

// Moves `from` onto `to`, replacing a file already there in one step (the old file is never
// removed first, so a failure leaves it as it was).
void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& ec);

} // namespace Platform

} // namespace gyvar
