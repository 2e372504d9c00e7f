// The per-user data folder and local time on POSIX systems (XDG base directories).

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "base/UserData.h"

namespace gyvar {

std::filesystem::path UserData::folder()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "gyvar";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || *home == '\0') return {};
    return std::filesystem::path(home) / ".local" / "share" / "gyvar";
}

std::tm UserData::localTime(std::time_t t)
{
    std::tm out{};
    ::localtime_r(&t, &out);
    return out;
}

} // namespace gyvar
