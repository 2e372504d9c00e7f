#include "base/Error.h"

namespace gyvar {

std::string Error::reason() const
{
    if (code) return code.message();
    switch (kind) {
    case ErrorKind::NotPlainFile: return "not a plain file";
    case ErrorKind::NoDataFolder: return "no per-user data folder";
    default: return {};
    }
}

} // namespace gyvar
