/*
 * Decides whether each parameter byte fits its controls and, when it does not, what the controls
 * write back. holds tests the fit by kind. limited maps a misfit to the clamped track position,
 * the masked switch bits or the button the read rule picks. check walks the list in force and
 * collects those changes, which limit then applies to a copy; reading and the text functions
 * render values and ranges for messages.
 */
#include "record/RecordLimits.h"

#include <cstdio>

#include "record/ParamCodec.h"

namespace gyvar::RecordLimits {

namespace {

std::uint8_t bitMask(const ParamSpec& p)
{
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < p.controlCount(); ++i) mask = static_cast<std::uint8_t>(mask | p.masks[i]);
    return mask;
}

std::uint8_t radioShown(const ParamSpec& p, std::uint8_t byte, std::uint8_t before)
{
    if (const std::optional<int> index = radioIndexFromByte(p, byte)) return static_cast<std::uint8_t>(*index);
    // The group stays as it was. A group always has a button checked once the window has shown its
    // first record, so an undefined byte from before cannot stay; the factory button stands in.
    if (holds(p, before)) return before;
    return p.factory;
}

} // namespace

bool holds(const ParamSpec& p, std::uint8_t byte)
{
    switch (p.kind) {
    case Kind::Track:
    case Kind::Reversed: {
        const int position = positionFromByte(p, byte);
        return position >= p.min && position <= p.max;
    }
    case Kind::Bits: return (byte & ~bitMask(p)) == 0;
    case Kind::Radio: return byte < p.controlCount();
    }
    return false;
}

std::uint8_t limited(const ParamSpec& p, std::uint8_t byte, std::uint8_t before)
{
    if (holds(p, byte)) return byte;
    switch (p.kind) {
    case Kind::Track:
    // The byte is read as signed before clamping: TravelAil (30..125) with byte 200 reads -56 and
    // becomes 30, not 125.
    case Kind::Reversed: return byteFromPosition(p, clampPosition(p, positionFromByte(p, byte)));
    // Bits that no switch stands for are dropped: ServoReverse covers 0x2F, so byte 0x41 becomes
    // 0x01.
    case Kind::Bits: return static_cast<std::uint8_t>(byte & bitMask(p));
    case Kind::Radio: return radioShown(p, byte, before);
    }
    return byte;
}

std::vector<Change> check(const UnitRecord& record, bool razoMode, const UnitRecord& before)
{
    std::vector<Change> out;
    for (const std::uint8_t offset : paramList(razoMode)) {
        const ParamSpec& p = *findParamByOffset(offset);
        const std::uint8_t found = record[offset];
        if (holds(p, found)) continue;
        // `before` is indexed at the same offset, so a radio group that keeps its state falls back
        // to its own earlier byte.
        out.push_back({&p, found, limited(p, found, before[offset])});
    }
    return out;
}

UnitRecord limit(const UnitRecord& record, bool razoMode, const UnitRecord& before)
{
    UnitRecord out = record;
    // Only the offsets check reported are overwritten; every other byte, including any outside the
    // list, is copied as it was.
    for (const Change& c : check(record, razoMode, before)) out[c.param->offset] = c.result;
    return out;
}

int reading(const ParamSpec& p, std::uint8_t byte)
{
    switch (p.kind) {
    case Kind::Track:
    case Kind::Reversed: return positionFromByte(p, byte);
    case Kind::Bits:
    case Kind::Radio: break;
    }
    return byte;
}

std::string allowedText(const ParamSpec& p)
{
    if (p.kind != Kind::Bits) return std::to_string(p.min) + ".." + std::to_string(p.max);
    std::string out = "bits";
    for (std::size_t i = 0; i < p.controlCount(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02X", p.masks[i]);
        out += hex;
    }
    return out;
}

std::string valueText(const ParamSpec& p, std::uint8_t byte)
{
    const int value = reading(p, byte);
    // The reading differs from the byte for negative or reversed positions: HaltDelay byte 4 reads
    // 8, giving "8 (byte 4)".
    if (value == byte) return std::to_string(value);
    return std::to_string(value) + " (byte " + std::to_string(byte) + ")";
}

} // namespace gyvar::RecordLimits
