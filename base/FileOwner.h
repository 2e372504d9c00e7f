#pragma once
// Who a file belongs to, as far as replacing it by a new file could change it. The one platform
// file chosen by CMake answers it (POSIX: owner and group; Windows: nothing to compare).

#include <filesystem>

namespace gyvar {

namespace FileOwner {

// True when `fresh` (a file this process has just made beside `existing`) has the owner and
// group of `existing`, so that renaming it over `existing` would not give the file away.
// False when it differs or cannot be told.
bool same(const std::filesystem::path& existing, const std::filesystem::path& fresh);

} // namespace FileOwner

} // namespace gyvar
