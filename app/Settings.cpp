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
std::filesystem::path Settings::languageFile() const
{
    const std::string name = language();
    // Joined as text and parsed once: appending a path with separators to a path (+=) leaves
    // libstdc++'s parts of it wrong, and lexically_normal() then drops a folder.
    std::filesystem::path::string_type joined = ini_.path().parent_path().native();
    joined += std::filesystem::path::preferred_separator;
    joined += std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size())).native();
    return std::filesystem::path(joined);
}

std::string Settings::port() const { return ini_.readText("Cfg", "Port", ""); }
int Settings::writeDelayMs() const { return ini_.readInt("Cfg", "WriteDelay", 5); }
int Settings::rxTxMode() const { return ini_.readInt("Cfg", "RxTx", 2); }
int Settings::readTimeoutMs() const { return ini_.readInt("Com", "ReadTimeout", 1000); }

} // namespace gyvar
