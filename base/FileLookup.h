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

#include "base/Error.h"
#include "base/SearchFolders.h"

namespace gyvar {

namespace FileLookup {

struct Result {
    std::optional<std::filesystem::path> found;
    // Why each file before it was passed over, in order: CannotLookUp, NotPlainFile or CannotOpen,
    // `what` the file as the system names it.
    std::vector<Error> passedOver;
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

// The lines the programs log for the files passed over, one per file:
// "/x/gyvar.INI: Permission denied, passed over".
std::vector<std::string> notes(const Result& result);

} // namespace FileLookup

} // namespace gyvar
