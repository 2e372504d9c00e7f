#include "record/ParamTexts.h"

#include <array>

#include "record/ParamCodec.h"
#include "base/LanguageFile.h"

namespace gyvar {

namespace {

const ParamCaption& captionOf(const ParamSpec& p)
{
    // Every row of the parameter table has a caption row (checked at compile time).
    return *findCaption(p.offset);
}

// One line of plain text: line breaks and tabs as spaces (a break after a hyphen joins the word
// again), blanks collapsed, "&" marks of accelerators removed ("&&" stays one "&"), trimmed.
std::string plain(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') ++i;
            else continue;
        }
        if ((c == '\r' || c == '\n') && !blank && !out.empty() && out.back() == '-') continue;
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

std::string ParamTexts::text(const UiText& component) const
{
    if (component.empty()) return {};
    std::string text(component.text);
    if (language_ != nullptr) {
        const std::string key = "." + std::string(component.object) + ".Text";
        text = LanguageFile::replaceEscapes(language_->readTextIn(kSection, key, component.text));
    }
    return plain(text);
}

std::string ParamTexts::Page(const ParamSpec& p) const { return text(captionOf(p).page); }

std::string ParamTexts::caption(const ParamSpec& p) const
{
    const ParamCaption& c = captionOf(p);
    std::string row = text(c.label[0]);
    const std::string second = text(c.label[1]);
    // A row label in two parts reads as one; a first part ending in a hyphen joins the word.
    if (!second.empty()) row += (row.empty() || row.back() == '-' ? "" : " ") + second;
    const std::string group = text(c.group);
    if (group.empty()) return row;
    if (row.empty()) return group;
    return group + std::string(kSeparator) + row;
}

std::optional<int> ParamTexts::number(const ParamSpec& p, std::uint8_t byte)
{
    switch (p.kind) {
    case Kind::Track:
    case Kind::Reversed: return clampPosition(p, positionFromByte(p, byte));
    case Kind::Radio: return radioIndexFromByte(p, byte);
    case Kind::Bits: {
        std::array<int, kMaxControls> positions{};
        for (std::size_t i = 0; i < p.controlCount(); ++i) positions[i] = bitPosition(p, i, byte);
        return byteFromBits(p, positions.data());
    }
    }
    return std::nullopt;
}

std::string ParamTexts::value(const ParamSpec& p, std::uint8_t byte) const
{
    const ParamCaption& c = captionOf(p);
    switch (p.kind) {
    case Kind::Track:
    case Kind::Reversed: return std::to_string(*number(p, byte));
    case Kind::Radio: {
        const std::optional<int> index = number(p, byte);
        // The window keeps whatever button was checked before; on its own the byte names none.
        if (!index) return "? (" + std::to_string(byte) + ")";
        return text(c.choices[static_cast<std::size_t>(*index)]);
    }
    case Kind::Bits: {
        std::string out;
        for (std::size_t i = 0; i < p.controlCount(); ++i) {
            if (!out.empty()) out += ", ";
            out += text(c.choices[i]) + " " + text(bitPosition(p, i, byte) != 0 ? c.on[i] : c.off[i]);
        }
        return out;
    }
    }
    return {};
}

std::string ParamTexts::ownValue(const ParamSpec& p, std::uint8_t byte) const
{
    const auto outside = [&p](int own) {
        return std::to_string(own) + " (outside " + std::to_string(p.min) + ".." + std::to_string(p.max) + ")";
    };
    switch (p.kind) {
    case Kind::Track:
    case Kind::Reversed: {
        const int own = positionFromByte(p, byte);
        return own == clampPosition(p, own) ? std::to_string(own) : outside(own);
    }
    case Kind::Radio:
        // The byte is the number of the chosen button, whatever the page makes of it.
        if (byte > p.max) return outside(byte);
        return text(captionOf(p).choices[byte]);
    case Kind::Bits: {
        std::uint8_t covered = 0;
        for (std::size_t i = 0; i < p.controlCount(); ++i) covered = static_cast<std::uint8_t>(covered | p.masks[i]);
        const std::string rows = value(p, byte);
        if ((byte & ~covered) == 0) return rows;
        return rows + " (byte " + std::to_string(byte) + ", bits outside the switches)";
    }
    }
    return {};
}

} // namespace gyvar
