/*
 * Builds file errors named in UTF-8 and words an error's reason from its system code or, lacking
 * one, its kind.
 */
#include "base/Error.h"

namespace gyvar {

Error Error::ofFile(ErrorKind k, std::error_code c, const std::filesystem::path& file)
{
    // The UTF-8 bytes are copied unchanged into a plain std::string for `what`.
    const std::u8string name = file.generic_u8string();
    return {k, c, std::string(name.begin(), name.end())};
}

std::string Error::reason() const
{
    if (code) return code.message();
    switch (kind) {
    case ErrorKind::NotPlainFile: return "not a plain file";
    case ErrorKind::CannotOpen: return "cannot be read";
    case ErrorKind::NoDataFolder: return "no per-user data folder";
    default: return {};
    }
}

} // namespace gyvar
