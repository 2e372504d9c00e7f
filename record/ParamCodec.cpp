/*
 * Converts one parameter byte into the positions of its controls and back, chosen by the row's
 * Kind. Track bars read the byte as a signed 8-bit value, and the reversed kind mirrors it around
 * 12. Switch blocks give each control one mask bit, and radio groups follow the row's read rule
 * and its rule for when no button is checked. The functions keep no state, so each pair of reader
 * and writer can be applied in either order.
 */
#include "record/ParamCodec.h"

#include <algorithm>

namespace gyvar {

namespace {
int asSigned(std::uint8_t b) { return static_cast<std::int8_t>(b); }
} // namespace

int positionFromByte(const ParamSpec& p, std::uint8_t byte)
{
    if (p.kind == Kind::Reversed) {
        // 12 - byte is computed in eight bits and then read as signed, so a byte far out of range may
        // come out on either side of the scale; the track bar's clamp holds it at an end.
        return asSigned(static_cast<std::uint8_t>(12 - byte));
    }
    return asSigned(byte);
}

std::uint8_t byteFromPosition(const ParamSpec& p, int position)
{
    // This is the inverse of the reversed read: position 10 stores byte 2 and position 2 stores
    // byte 10, so the lowest position holds the highest byte.
    if (p.kind == Kind::Reversed) return static_cast<std::uint8_t>(12 - position);
    // A negative position is kept in two's complement: -1 becomes 255, which positionFromByte
    // reads back as -1.
    return static_cast<std::uint8_t>(position & 0xFF);
}

int clampPosition(const ParamSpec& p, int position) { return std::clamp(position, p.min, p.max); }

int bitPosition(const ParamSpec& p, std::size_t index, std::uint8_t byte)
{
    return (byte & p.masks[index]) != 0 ? 1 : 0;
}

std::uint8_t byteFromBits(const ParamSpec& p, const int* positions)
{
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < p.controlCount(); ++i)
        if (positions[i] != 0) b = static_cast<std::uint8_t>(b | p.masks[i]);
    return b;
}

std::optional<int> radioIndexFromByte(const ParamSpec& p, std::uint8_t byte)
{
    const int n = static_cast<int>(p.controlCount());
    switch (p.radioRead) {
    case RadioRead::ExactOrKeep:
        // The byte is unsigned, so only 0..n-1 qualify; in a four-button group, byte 7 yields
        // nothing and the caller leaves the group as it was.
        if (byte < n) return byte;
        return std::nullopt;
    case RadioRead::ZeroOrLast:
        return byte == 0 ? 0 : n - 1;
    case RadioRead::ElseFirst:
        if (byte >= 1 && byte < n) return byte;
        return 0;
    case RadioRead::AlwaysFirst:
        return 0;
    case RadioRead::None:
        break;
    }
    return std::nullopt;
}

std::uint8_t radioByte(const ParamSpec& p, std::optional<int> checked, std::uint8_t current)
{
    // A checked button always wins; only an empty group falls back to the row's RadioNone rule,
    // and Keep returns `current` unchanged.
    if (checked) return static_cast<std::uint8_t>(*checked);
    switch (p.radioNone) {
    case RadioNone::Last:
        return static_cast<std::uint8_t>(p.controlCount() - 1);
    case RadioNone::Zero:
        return 0;
    case RadioNone::Keep:
    case RadioNone::NotRadio:
        break;
    }
    return current;
}

} // namespace gyvar
