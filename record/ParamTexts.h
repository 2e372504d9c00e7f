#pragma once
// A parameter as the window shows it, in words: its page, its caption and its value (ranges
// applied, signed positions, choices by their captions), in the language of a language file or in
// the built-in English. Standard C++ only, so programs and tooltips without the window's widgets
// say exactly what the pages say.

#include <cstdint>
#include <optional>
#include <string>

#include "base/LanguageFile.h"
#include "record/ParamCaptions.h"
#include "record/ParamTable.h"

namespace gyvar {

class ParamTexts {
public:
    // The section of the main window's texts in a language file.
    static constexpr std::string_view kSection = "Main";
    // Between group and row in a caption ("Neutral / Aileron").
    static constexpr std::string_view kSeparator = " / ";

    // Without a language (nullptr) every text is the built-in English one. The language object
    // must outlive this. The file is read once for all the texts asked of one ParamTexts: make a
    // new one to see a later edit.
    explicit ParamTexts(const LanguageFile* language = nullptr) : language_(language)
    {
        if (language_ != nullptr) batch_.emplace(*language_);
    }

    // The text of a window component: ".Object.Text" of section "Main", escapes replaced, line
    // breaks and runs of blanks made single spaces, accelerator marks removed, trimmed.
    std::string text(const UiText& component) const;

    std::string Page(const ParamSpec& p) const;
    // "Group / Row", or the one of them there is.
    std::string caption(const ParamSpec& p) const;
    // The value as the page shows it: a number for a track bar, the caption of the chosen button, or
    // each row of a switch block with its position ("Aileron Nor, Elevator Rev").
    std::string value(const ParamSpec& p, std::uint8_t byte) const;

    // The value the byte itself holds, for saying how two records differ: as value() while the
    // page can show the byte as it is; otherwise the byte's own reading, marked, where the page
    // would show something else: a position outside the track bar's range ("200 (outside 30..100)",
    // where the page shows 100), a choice number no button has ("9 (outside 0..3)"), bits no switch
    // stands for, and a group whose page shows the same button for every byte (the button the
    // byte names). So a real difference never reads "3 -> 3".
    std::string ownValue(const ParamSpec& p, std::uint8_t byte) const;

    // The number behind Value: the track bar's position; the index of the chosen button (nothing
    // when the window would leave the group as it was); for switches the byte the window writes
    // back.
    static std::optional<int> number(const ParamSpec& p, std::uint8_t byte);

private:
    const LanguageFile* language_;
    std::optional<LanguageFile::Batch> batch_;
};

} // namespace gyvar
