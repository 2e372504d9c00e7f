// The POSIX side of Platform: Windows-1252 stands in for the ANSI code page, fsync(2) flushes a
// file, and rename(2) already replaces an existing file.

#include "base/Platform.h"
#include "base/Utf8.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace gyvar {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones keep their C1 code point.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string Platform::ansiToUtf8(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size() + raw.size() / 4);
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) out += ch;
        else if (c < 0xA0) appendUtf8(out, kCp1252High[c - 0x80]);
        else appendUtf8(out, c);
    }
    return out;
}

void Platform::flushToDisk(const std::filesystem::path& path, std::error_code& ec)
{
    ec.clear();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = std::error_code(errno, std::generic_category());
        return;
    }
    int rc = 0;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) ec = std::error_code(errno, std::generic_category());
    ::close(fd);
}

void Platform::moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)
{
    std::filesystem::rename(from, to, ec);
}

} // namespace gyvar
