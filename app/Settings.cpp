/*
 * Reads the program's settings from an INI file named after the executable. Each getter asks the
 * file at the moment of the call and falls back to a fixed default when the key is missing.
 */
#include "app/Settings.h"

namespace gyvar {

Settings::Settings(const std::filesystem::path& executable) : ini_(pathFor(executable)) {}

std::filesystem::path Settings::pathFor(const std::filesystem::path& executable)
{
    std::filesystem::path p = executable;
    // replace_extension adds the extension when the name has none, so /opt/gyvar becomes
    // /opt/gyvar.INI.
    p.replace_extension(".INI");
    return p;
}

Settings Settings::AtPath(const std::filesystem::path& file) { return Settings(IniFile(file)); }

std::string Settings::language() const { return ini_.readText("Gui", "Language", "voqhelieng.lng"); }
std::string Settings::port() const { return ini_.readText("Cfg", "Port", ""); }
int Settings::writeDelayMs() const { return ini_.readInt("Cfg", "WriteDelay", 5); }
int Settings::rxTxMode() const { return ini_.readInt("Cfg", "RxTx", 2); }
int Settings::readTimeoutMs() const { return ini_.readInt("Com", "ReadTimeout", 1000); }

} // namespace gyvar
