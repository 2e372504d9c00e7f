/*
 * Maps numbers 1 to 31 onto a device list: number n is entry n-1, and longer lists are cut at 31.
 */
#include "link/PortNumbers.h"

#include <cstddef>
#include <utility>

namespace gyvar {

PortNumbers::PortNumbers(std::vector<std::string> devices) : devices_(std::move(devices))
{
    if (devices_.size() > static_cast<std::size_t>(kCount)) devices_.resize(kCount);
}

std::string PortNumbers::device(int n) const
{
    if (n < 1 || n > count()) return {};
    return devices_[static_cast<std::size_t>(n - 1)];
}

} // namespace gyvar
