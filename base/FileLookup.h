#pragma once
// Where the settings file and the language file are found. The program's own folder comes first,
// so a copy that stands alone with its files keeps working as it always did; then the per-user and
// the system folders (SearchFolders). The first file that can be read wins.
//
// A file that is there but cannot be read (no permission, or not a plain file) is passed over with a
// note saying why: a settings file the program cannot open is better skipped with a word to the
// pilot than taken as "all defaults" while a readable one waits further down the list.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/SearchFolders.h"

namespace gyvar {

namespace FileLookup {

struct Result {
    std::optional<std::filesystem::path> found;
    std::vector<std::string> notes;  // one line per file passed over, e.g. "/x/gyvar.INI: permission denied"
};

// The executable's path with ".INI" for its extension, then gyvar/gyvar.INI in each config folder.
std::vector<std::filesystem::path> settingsCandidates(const std::filesystem::path& executable,
                                                      const SearchFolders& folders);

// `fileName` in the program's folder, then in gyvar/lang/ of each data folder. A name with a
// folder part is taken relative to each place, and so is one that looks absolute: it is joined
// to each place as written ("/x.lng" names x.lng there), never taken as a path of its own.
std::vector<std::filesystem::path> languageCandidates(const std::filesystem::path& executable,
                                                      const std::string& fileName,
                                                      const SearchFolders& folders);

// The first candidate that is a plain file and opens for reading. Missing files pass quietly.
Result firstReadable(const std::vector<std::filesystem::path>& candidates);

} // namespace FileLookup

} // namespace gyvar
