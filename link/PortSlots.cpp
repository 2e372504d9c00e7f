/*
 * Keeps the slot list in a function-local static, built from numberedPorts() on first use and
 * guarded by one mutex that every accessor takes, so a set() never lets a reader see a
 * half-replaced list.
 */
#include "link/PortSlots.h"

#include <mutex>

#include "link/SerialBackend.h"

namespace gyvar {
namespace {

std::mutex& slotMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& slotList()
{
    static std::vector<std::string> list = numberedPorts();
    return list;
}

} // namespace

void PortSlots::set(std::vector<std::string> devices)
{
    if (devices.size() > static_cast<std::size_t>(kMaxSlots)) devices.resize(kMaxSlots);
    const std::lock_guard lock(slotMutex());
    slotList() = std::move(devices);
}

std::string PortSlots::device(int n)
{
    const std::lock_guard lock(slotMutex());
    const auto& list = slotList();
    // Slot n is index n - 1; n of 0 or 32, or one past a shorter list, gives empty.
    if (n < 1 || n > kMaxSlots || static_cast<std::size_t>(n) > list.size()) return {};
    return list[static_cast<std::size_t>(n - 1)];
}

std::vector<std::string> PortSlots::devices()
{
    const std::lock_guard lock(slotMutex());
    return slotList();
}

int PortSlots::count()
{
    const std::lock_guard lock(slotMutex());
    return static_cast<int>(slotList().size());
}

} // namespace gyvar
