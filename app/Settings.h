#pragma once
// The settings file beside the program: the executable's path with its extension replaced by
// ".INI" (on Linux the program has no extension, so `gyvar` reads `gyvar.INI`). Read at the moment
// of use, never written.

#include <filesystem>
#include <string>

#include "app/IniFile.h"

namespace gyvar {

class Settings {
public:
    explicit Settings(const std::filesystem::path& executable);

    static std::filesystem::path pathFor(const std::filesystem::path& executable);
    // The settings of the file at `file` itself (a program that shares another's settings file).
    static Settings AtPath(const std::filesystem::path& file);

    const IniFile& file() const { return ini_; }

    std::string language() const;   // "Gui"/"Language", default "voqhelieng.lng"
    std::string port() const;       // "Cfg"/"Port", read and not used: the scan finds the cable
    int writeDelayMs() const;       // "Cfg"/"WriteDelay", default 5
    int rxTxMode() const;           // "Cfg"/"RxTx", default 2
    int readTimeoutMs() const;      // "Com"/"ReadTimeout", default 1000

private:
    explicit Settings(IniFile ini) : ini_(std::move(ini)) {}
    IniFile ini_;
};

} // namespace gyvar
