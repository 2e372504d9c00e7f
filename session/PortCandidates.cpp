/*
 * Builds the ordered list of devices to try: the named ports, then the colon-separated environment
 * entries, then system ports sorted with USB adapters first and by natural name order. Entries are
 * deduplicated by canonical path, so a link and its target count once, and the list stops at
 * PortNumbers::kCount entries.
 */
#include "session/PortCandidates.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "link/PortNumbers.h"

namespace gyvar {
namespace {

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isUsbAdapter(const std::string& path)
{
    const std::string name = baseName(path);
    // rfind at position 0 tests for a prefix.
    return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
}

// "ttyUSB2" before "ttyUSB10".
bool naturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i);
            std::string nb = b.substr(j, ej - j);
            // Leading zeros are stripped so "007" equals "7"; an all-zero run becomes empty and
            // equals any other all-zero run.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            // With the zeros gone, the shorter digit run is the smaller number: "2" sorts before
            // "10". Runs of equal length compare digit by digit.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the one with less left over sorts first; equal
    // leftovers give false.
    return a.size() - i < b.size() - j;
}

std::string identity(const std::string& path)
{
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    // When canonicalisation fails, the path as given is its identity.
    return ec ? path : canonical.string();
}

} // namespace

std::vector<std::string> PortCandidates::compose(const std::vector<std::string>& firstPorts, const std::string& environment,
                                           std::vector<std::string> systemPorts)
{
    std::vector<std::string> candidates = firstPorts;
    std::size_t start = 0;
    // Using `<=` makes an empty environment or a trailing colon yield one empty entry, which the
    // empty-entry check below drops.
    while (start <= environment.size()) {
        const auto colon = environment.find(':', start);
        const auto end = colon == std::string::npos ? environment.size() : colon;
        candidates.push_back(environment.substr(start, end - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // stable_sort keeps the system's own order among names that compare equal.
    std::stable_sort(systemPorts.begin(), systemPorts.end(), [](const std::string& a, const std::string& b) {
        const bool ua = isUsbAdapter(a);
        const bool ub = isUsbAdapter(b);
        if (ua != ub) return ua;
        return naturalLess(baseName(a), baseName(b));
    });
    candidates.insert(candidates.end(), systemPorts.begin(), systemPorts.end());

    std::vector<std::string> out;
    std::vector<std::string> seen;
    for (const auto& c : candidates) {
        if (c.empty()) continue;
        const std::string id = identity(c);
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        out.push_back(c);
        if (out.size() == static_cast<std::size_t>(PortNumbers::kCount)) break;
    }
    return out;
}

} // namespace gyvar
