#include "app/Settings.h"

namespace gyvar {

Settings::Settings(const std::filesystem::path& executable) : ini_(pathFor(executable)) {}

std::filesystem::path Settings::pathFor(const std::filesystem::path& executable)
{
    std::filesystem::path p = executable;
    p.replace_extension(".INI");
    return p;
}

std::string Settings::language() const { return ini_.readText("Gui", "Language", "voqhelieng.lng"); }
std::filesystem::path Settings::languagePath() const
{
    // The name is UTF-8 text; a path made from a plain std::string would read it in the ANSI code
    // page on Windows and miss any file whose name is not pure ASCII.
    const std::string name = language();
    return ini_.path().parent_path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Settings::port() const { return ini_.readText("Cfg", "Port", ""); }
int Settings::writeDelayMs() const { return ini_.readInt("Cfg", "WriteDelay", 5); }
int Settings::rxTxMode() const { return ini_.readInt("Cfg", "RxTx", 2); }
int Settings::readTimeoutMs() const { return ini_.readInt("Com", "ReadTimeout", 1000); }

} // namespace gyvar
