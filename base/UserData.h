#pragma once
// The per-user folders of Gyvar and the local time. One implementation file per platform, picked
// by CMake:
// - the data folder (backups): on Linux and other POSIX systems $XDG_DATA_HOME/gyvar when that is
//   an absolute path, else $HOME/.local/share/gyvar (the folder Qt's AppDataLocation names for an
//   application "gyvar"); on Windows %APPDATA%\gyvar;
// - the runtime folder (the instance lock and socket, which decide which start of the program
//   runs): a folder no other user can enter, so that nobody else can hold the lock or take the
//   "come to the front" message. On POSIX $XDG_RUNTIME_DIR, else <temp>/gyvar-<uid>, made with
//   mode 0700 when missing; either must be a folder itself (not a link), owned by the user, with no
//   access for group or others, and one that is not is passed over. On Windows
//   %LOCALAPPDATA%\gyvar, which the profile keeps to the user; the socket is a named pipe there,
//   which the server restricts to the user.

#include <ctime>
#include <filesystem>
#include <string>

namespace gyvar {

namespace UserData {

// The folder; empty when the system names no home for the user. Nothing is created.
std::filesystem::path folder();
// `t` broken down in the local time zone (thread-safe).
std::tm localTime(std::time_t t);

struct RuntimeFolder {
    std::filesystem::path folder;  // empty when there is none the user alone can enter
    std::string note;              // why a folder was passed over or refused, else empty
};
// The runtime folder, made when missing and checked (see above).
RuntimeFolder runtimeFolder();
// The name by which the local socket `name` in `folder` is listened on and reached: its path
// on POSIX, the name alone on Windows (pipes have a namespace of their own).
std::string localSocketName(const std::filesystem::path& folder, const std::string& name);

} // namespace UserData

} // namespace gyvar
