/*
 * Compares the owner and group of two files with stat(2); a file that cannot be looked up counts
 * as different.
 */
#include "base/FileOwner.h"

#include <sys/stat.h>

namespace gyvar {

bool FileOwner::same(const std::filesystem::path& existing, const std::filesystem::path& fresh)
{
    struct stat a {};
    struct stat b {};
    if (::stat(existing.c_str(), &a) != 0 || ::stat(fresh.c_str(), &b) != 0) return false;
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

} // namespace gyvar
