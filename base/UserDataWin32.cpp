// The per-user data folder and local time on Windows: %APPDATA%\gyvar, read as UTF-16 so that a
// user name outside the local code page survives.

#include <cstdlib>
#include <ctime>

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

} // namespace gyvar
