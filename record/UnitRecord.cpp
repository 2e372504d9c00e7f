/*
 * Compares records and builds the configuration-file image, both over only the offsets of the
 * parameter list in force.
 */
#include "record/UnitRecord.h"

namespace gyvar {

bool recordsDiffer(const UnitRecord& a, const UnitRecord& b, bool razoMode)
{
    for (std::uint8_t off : paramList(razoMode))
        if (a[off] != b[off]) return true;
    return false;
}

UnitRecord configFileImage(const UnitRecord& edit, bool razoMode)
{
    // Zero-initialised, so the byte after the header text and every unlisted offset stay zero.
    UnitRecord img{};
    for (std::size_t i = 0; i < kConfigHeader.size(); ++i) img[i] = static_cast<std::uint8_t>(kConfigHeader[i]);
    for (std::uint8_t off : paramList(razoMode)) img[off] = edit[off];
    return img;
}

} // namespace gyvar
