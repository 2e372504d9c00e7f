/*
 * Builds the candidate list once and notes unreadable files only at construction, so notes()
 * reflects start-up. Each getter goes through file(), which picks the first readable candidate
 * anew on every call.
 */
#include "base/Settings.h"

#include "base/FileLookup.h"

namespace gyvar {

Settings::Settings(const std::filesystem::path& executable, const SearchFolders& folders)
    : candidates_(FileLookup::settingsCandidates(executable, folders)),
      notes_(FileLookup::notes(FileLookup::firstReadable(candidates_)))
{
}

std::filesystem::path Settings::pathFor(const std::filesystem::path& executable)
{
    std::filesystem::path p = executable;
    // Only the extension changes: "/opt/gyvar" becomes "/opt/gyvar.INI", and "gyvar.exe" becomes
    // "gyvar.INI".
    p.replace_extension(".INI");
    return p;
}

Settings::Settings(std::vector<std::filesystem::path> candidates)
    : candidates_(std::move(candidates)), notes_(FileLookup::notes(FileLookup::firstReadable(candidates_)))
{
}

Settings Settings::atPath(const std::filesystem::path& file) { return Settings(std::vector{file}); }

IniFile Settings::file() const
{
    const auto found = FileLookup::firstReadable(candidates_).found;
    // With nothing readable it falls back to the first candidate, so front() needs a non-empty
    // list; atPath always gives one.
    return IniFile(found ? *found : candidates_.front());
}

std::string Settings::language() const { return file().readText("Gui", "Language", "voqhelieng.lng"); }
std::string Settings::port() const { return file().readText("Cfg", "Port", ""); }
int Settings::writeDelayMs() const { return file().readInt("Cfg", "WriteDelay", 5); }
int Settings::rxTxMode() const { return file().readInt("Cfg", "RxTx", 2); }
int Settings::readTimeoutMs() const { return file().readInt("Com", "ReadTimeout", 1000); }

} // namespace gyvar
