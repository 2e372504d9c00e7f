/*
 * Compares two records and builds a file image, both over only the offsets paramList gives for the
 * mode. The image starts zeroed, with kConfigHeader written first.
 */
#include "config/HeliData.h"

namespace gyvar {

bool RecordsDiffer(const HeliData& a, const HeliData& b, bool razoMode)
{
    for (std::uint8_t off : paramList(razoMode))
        if (a[off] != b[off]) return true;
    return false;
}

HeliData ConfigFileImage(const HeliData& edit, bool razoMode)
{
    HeliData img{};
    for (std::size_t i = 0; i < kConfigHeader.size(); ++i) img[i] = static_cast<std::uint8_t>(kConfigHeader[i]);
    for (std::uint8_t off : paramList(razoMode)) img[off] = edit[off];
    return img;
}

} // namespace gyvar
