#pragma once
// Bytes as they travel between the Windows tests and gyvar-wine-unit over the control socket: two
// upper-case hex digits a byte, "-" for none. Both sides include this one header, so they cannot
// drift apart.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace gyvar::wine {

inline std::string hex(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out.empty() ? "-" : out;
}

// Nothing when the text is not whole hex bytes.
inline std::optional<std::vector<std::uint8_t>> unhex(const std::string& text)
{
    if (text == "-") return std::vector<std::uint8_t>{};
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &v) != 1) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

} // namespace gyvar::wine
