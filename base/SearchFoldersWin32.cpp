#include <cstdlib>

#include "base/SearchFolders.h"

namespace gyvar {
namespace {

void add(std::vector<std::filesystem::path>& out, const char* variable)
{
    const char* v = std::getenv(variable);
    if (v != nullptr && *v != '\0') out.emplace_back(v);
}

} // namespace

// Windows has no XDG folders: the roaming profile for the user, ProgramData for everyone.
SearchFolders SearchFolders::fromEnvironment()
{
    SearchFolders f;
    add(f.config, "APPDATA");
    add(f.config, "PROGRAMDATA");
    add(f.data, "APPDATA");
    add(f.data, "PROGRAMDATA");
    return f;
}

} // namespace gyvar
