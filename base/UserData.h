#pragma once
// The per-user data folder of Gyvar and the local time, the two things about the user's system a
// backup needs. One implementation file per platform, picked by CMake:
// - Linux and other POSIX systems: $XDG_DATA_HOME/gyvar when that is an absolute path, else
//   $HOME/.local/share/gyvar (the folder Qt's AppDataLocation names for an application "gyvar");
// - Windows: %APPDATA%\gyvar.

#include <ctime>
#include <filesystem>

namespace gyvar {

class UserData {
public:
    // The folder; empty when the system names no home for the user. Nothing is created.
    static std::filesystem::path folder();
    // `t` broken down in the local time zone (thread-safe).
    static std::tm localTime(std::time_t t);
};

} // namespace gyvar
