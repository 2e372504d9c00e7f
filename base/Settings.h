#pragma once
// The settings file. The one beside the program comes first: the executable's path with its
// extension replaced by ".INI" (on Linux the program has no extension, so `gyvar` reads
// `gyvar.INI`). Without it, gyvar/gyvar.INI in the per-user and then the system config folders
// (FileLookup). Read at the moment of use, never written: each read takes the first readable file
// of the list anew, so a file created or changed while the program runs counts at the next read.

#include <filesystem>
#include <string>
#include <vector>

#include "base/IniFile.h"
#include "base/SearchFolders.h"

namespace gyvar {

class Settings {
public:
    // `folders`: SearchFolders::fromEnvironment() for the program, none() for a copy that stands alone.
    Settings(const std::filesystem::path& executable, const SearchFolders& folders);

    static std::filesystem::path pathFor(const std::filesystem::path& executable);
    // The settings of the file at `file` itself (a program that shares another's settings file).
    static Settings atPath(const std::filesystem::path& file);

    // The file the next read goes to (the one beside the program when none is there: all defaults).
    IniFile file() const;
    // Files passed over when the program started because they could not be read, one line each.
    const std::vector<std::string>& notes() const { return notes_; }

    std::string language() const;   // "Gui"/"Language", default "voqhelieng.lng"
    std::string port() const;       // "Cfg"/"Port", read and not used: the scan finds the cable
    int writeDelayMs() const;       // "Cfg"/"WriteDelay", default 5
    int rxTxMode() const;           // "Cfg"/"RxTx", default 2
    int readTimeoutMs() const;      // "Com"/"ReadTimeout", default 1000

private:
    explicit Settings(std::vector<std::filesystem::path> candidates);

    std::vector<std::filesystem::path> candidates_;
    std::vector<std::string> notes_;
};

} // namespace gyvar
