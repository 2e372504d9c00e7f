// The per-user folders and local time on Windows: %APPDATA%\gyvar and %LOCALAPPDATA%\gyvar, read as
// UTF-16 so that a user name outside the local code page survives.

#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>

#include "base/UserData.h"

namespace gyvar {

std::filesystem::path UserData::folder()
{
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    if (appData == nullptr || *appData == L'\0') return {};
    return std::filesystem::path(appData) / L"gyvar";
}

std::tm UserData::localTime(std::time_t t)
{
    std::tm out{};
    ::localtime_s(&out, &t);
    return out;
}

UserData::RuntimeFolder UserData::runtimeFolder()
{
    RuntimeFolder out;
    // The profile's local folder is the user's alone (its access list), as a runtime folder must be.
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') {
        out.note = "LOCALAPPDATA is not set";
        return out;
    }
    const std::filesystem::path folder = std::filesystem::path(local) / L"gyvar";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        const std::u8string utf8 = folder.u8string();
        out.note = std::string(utf8.begin(), utf8.end()) + ": " + ec.message();
        return out;
    }
    out.folder = folder;
    return out;
}

std::string UserData::localSocketName(const std::filesystem::path&, const std::string& name) { return name; }

} // namespace gyvar
