// The per-user folders and local time on POSIX systems (XDG base directories).

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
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

namespace {

// A folder this user alone can enter: the folder itself (lstat: a link to one is not), owned by the
// user, no permission for group or others. Otherwise false, with the reason.
bool isPrivateFolder(const std::filesystem::path& p, std::string& why)
{
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        why = p.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = p.string() + ": not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = p.string() + ": owned by another user";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = p.string() + ": open to other users (mode " + mode + ")";
        return false;
    }
    return true;
}

} // namespace

UserData::RuntimeFolder UserData::runtimeFolder()
{
    RuntimeFolder out;
    // The session's own folder, as the base directory rules describe it; a relative one is invalid.
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
        std::string why;
        if (isPrivateFolder(xdg, why)) {
            out.folder = xdg;
            return out;
        }
        out.note = "XDG_RUNTIME_DIR passed over: " + why;
    }
    // Without one (a login without a session manager, a service, sudo): a folder of the user's own
    // in the temporary folder. Made here with 0700; one found there must pass the same check, since
    // anybody could have made it first.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        out.note += (out.note.empty() ? "" : "; ") + std::string("no temporary folder: ") + ec.message();
        return out;
    }
    const std::filesystem::path own = temp / ("gyvar-" + std::to_string(::geteuid()));
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        out.note += (out.note.empty() ? "" : "; ") + own.string() + ": " + std::strerror(errno);
        return out;
    }
    std::string why;
    if (!isPrivateFolder(own, why)) {
        out.note += (out.note.empty() ? "" : "; ") + why;
        return out;
    }
    out.folder = own;
    return out;
}

std::string UserData::localSocketName(const std::filesystem::path& folder, const std::string& name)
{
    return (folder / name).string();
}

} // namespace gyvar
