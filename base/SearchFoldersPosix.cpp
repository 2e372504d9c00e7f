/*
 * Gives fromXdg a lookup over the process environment through getenv, where an unset variable
 * becomes nullopt.
 */
#include <cstdlib>

#include "base/SearchFolders.h"

namespace gyvar {

SearchFolders SearchFolders::fromEnvironment()
{
    return fromXdg([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    });
}

} // namespace gyvar
