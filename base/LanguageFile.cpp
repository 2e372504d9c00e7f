/*
 * Reads translated texts through IniFile readings of the language file. Each read calls reading(),
 * which reuses the reading a live Batch holds through the weak held_ pointer, or else reads the
 * file afresh, so without a batch every read sees the file as it is now. Escapes are replaced in
 * the text a read returns.
 */
#include "base/LanguageFile.h"

#include <algorithm>

namespace gyvar {

namespace {

// Replaces every "\<letter>" by `by`. Searching again from the start after each replacement, as
// the file format describes, finds the same places as this single pass: the replacement character
// is never the escape letter, so no new escape can form across it.
void replaceEscape(std::string& text, char letter, char by)
{
    std::string out;
    out.reserve(text.size());
    // Example: a, backslash, n, b becomes a, LF, b; a lone trailing backslash is copied unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == letter) {
            out += by;
            ++i;
        } else {
            out += text[i];
        }
    }
    text = std::move(out);
}

} // namespace

std::string LanguageFile::replaceEscapes(std::string text)
{
    replaceEscape(text, 'r', '\r');
    replaceEscape(text, 'n', '\n');
    replaceEscape(text, '~', ' ');
    return text;
}

std::string LanguageFile::escapeLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

void LanguageFile::open(std::filesystem::path path)
{
    path_ = std::move(path);
    // Later reads go to the new path, even while a batch of the old file still lives.
    held_.reset();
}

std::shared_ptr<const IniFile> LanguageFile::reading() const
{
    if (auto held = held_.lock()) return held;
    // Held only weakly: this reading ends when its last holder drops it.
    auto fresh = std::make_shared<const IniFile>(path_);
    held_ = fresh;
    return fresh;
}

std::string LanguageFile::commonString(int index, std::string_view builtIn) const
{
    return replaceEscapes(reading()->readText(kCommonSection, std::to_string(index), builtIn));
}

std::string LanguageFile::readText(std::string_view key, std::string_view def) const
{
    return reading()->readText(section_, key, def);
}

std::string LanguageFile::readTextIn(std::string_view section, std::string_view key, std::string_view def) const
{
    return reading()->readText(section, key, def);
}

bool LanguageFile::wasRead() const { return reading()->wasRead(); }

int LanguageFile::readInt(std::string_view key, int def) const { return reading()->readInt(section_, key, def); }

std::vector<std::string> LanguageFile::readList(std::string_view key) const
{
    const Batch batch(*this);
    const std::string prefix(key);
    // A negative count gives no entries, and a larger one is cut to kMaxListCount.
    const int count = std::min(readInt(prefix + "Count", 0), kMaxListCount);
    std::vector<std::string> list;
    // A missing entry reads as an empty string, keeping later entries at their index.
    for (int i = 0; i < count; ++i) list.push_back(readText(prefix + std::to_string(i)));
    return list;
}

} // namespace gyvar
