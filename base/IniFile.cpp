#include "base/IniFile.h"

#include "base/Platform.h"
#include "base/Utf8.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace gyvar {

namespace {

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A value in matching single or double quotes loses them, as the private-profile functions do;
// that is how a value keeps its leading or trailing spaces.
std::string_view unquote(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
    return s;
}

// Names match without regard to ASCII case only, as the private-profile functions compare them.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1Fu; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0Fu; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07u; }
        else return false;
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// UTF-16 after its byte-order mark, as Notepad saves "Unicode" files. A lone surrogate becomes
// U+FFFD and a trailing odd byte is dropped, so no input can produce invalid UTF-8.
std::string utf16ToUtf8(std::string_view raw, bool bigEndian)
{
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(raw[i]);
        const auto b = static_cast<unsigned char>(raw[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i + 1 < raw.size()) {
        const std::uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < raw.size()) {
            const std::uint32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

// Cuts a UTF-8 text after `maxChars` code points.
std::string limitChars(std::string_view s, std::size_t maxChars)
{
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) break;
            ++chars;
        }
        ++i;
    }
    return std::string(s.substr(0, i));
}

// Only a plain file is opened: a device such as /dev/zero never ends, and opening a named pipe
// waits for a writer for ever. Settings and language files are a few kilobytes; anything larger
// than the limit is no such file and is read as missing. The read itself stops at the limit too,
// in case the file is swapped or grows between the look and the read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > IniFile::kMaxFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than the size seen, to notice a file that has grown past the limit since.
    std::string content(static_cast<std::size_t>(size) + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > IniFile::kMaxFileBytes) return std::nullopt;
    if (got > size) {
        // It grew meanwhile: read the rest, still within the limit.
        std::string more(IniFile::kMaxFileBytes + 1 - got, '\0');
        in.read(more.data(), static_cast<std::streamsize>(more.size()));
        content.resize(got);
        content.append(more.data(), static_cast<std::size_t>(in.gcount()));
        if (content.size() > IniFile::kMaxFileBytes) return std::nullopt;
        return content;
    }
    content.resize(got);
    return content;
}

} // namespace

std::string IniFile::toUtf8(std::string_view raw)
{
    if (raw.size() >= 2 && raw.substr(0, 2) == "\xFF\xFE") return utf16ToUtf8(raw.substr(2), false);
    if (raw.size() >= 2 && raw.substr(0, 2) == "\xFE\xFF") return utf16ToUtf8(raw.substr(2), true);
    if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    if (isValidUtf8(raw)) return std::string(raw);
    return Platform::ansiToUtf8(raw);
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path))
{
    if (const auto raw = readWholeFile(path_)) {
        wasRead_ = true;
        index(toUtf8(*raw));
    }
}

IniFile IniFile::fromText(std::string_view content)
{
    IniFile ini;
    ini.wasRead_ = true;
    ini.index(content);
    return ini;
}

void IniFile::index(std::string_view content)
{
    // Lines before the first section, and every line of a later section of a name already seen,
    // belong to no section that can be read.
    std::unordered_map<std::string, std::string>* current = nullptr;
    std::size_t pos = 0;
    while (pos <= content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = trim(content.substr(pos, end - pos));
        pos = end + 1;

        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::string_view name = trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            const auto [it, isNew] = sections_.try_emplace(lowerAscii(name));
            current = isNew ? &it->second : nullptr;
            continue;
        }
        if (current == nullptr || line.empty() || line.front() == ';') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = lowerAscii(trim(line.substr(0, eq)));
        if (current->count(key) != 0) continue;
        current->emplace(key, limitChars(unquote(trim(line.substr(eq + 1))), kMaxValueChars));
    }
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const
{
    const auto s = sections_.find(lowerAscii(section));
    if (s == sections_.end()) return std::nullopt;
    const auto k = s->second.find(lowerAscii(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

std::optional<std::string> IniFile::lookup(std::string_view content, std::string_view section, std::string_view key)
{
    return fromText(content).find(section, key);
}

std::optional<int> IniFile::parseInt(std::string_view text)
{
    text = trim(text);
    // from_chars takes a minus itself, so after a plus only digits may follow ("+-5" is no number).
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string IniFile::readText(std::string_view section, std::string_view key, std::string_view def) const
{
    auto value = find(section, key);
    return value ? std::move(*value) : std::string(def);
}

int IniFile::readInt(std::string_view section, std::string_view key, int def) const
{
    const auto value = find(section, key);
    if (!value) return def;
    return parseInt(*value).value_or(def);
}

} // namespace gyvar
