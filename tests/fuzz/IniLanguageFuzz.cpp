// Any bytes as settings or language text. The input is split at its first two zero bytes into a
// section name, a key and the file content (without zero bytes the whole input is the content and
// fixed names are looked up). Checked besides the sanitizers:
// - the text always comes back as valid UTF-8, and converting it again changes nothing;
// - a value found is one line of at most 2047 characters;
// - an integer is accepted only as decimal text with at most one sign, and has that text's value;
// - the common-string escapes give what the file format's literal algorithm gives (delete the
//   two-character escape, insert the replacement, search again from the start);
// - the language object reads the same file without fault, common strings and lists included.

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "base/IniFile.h"
#include "fuzz/FuzzCheck.h"
#include "base/LanguageFile.h"
#include "support/TempDir.h"

namespace {

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::size_t codePoints(std::string_view s)
{
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Decimal text with an optional sign, blanks around it allowed.
bool decimalText(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The escape replacement exactly as the file format states it, one escape per search.
std::string literalEscapes(std::string text)
{
    const std::pair<const char*, char> passes[] = {{"\\r", '\r'}, {"\\n", '\n'}, {"\\~", ' '}};
    for (const auto& [escape, by] : passes) {
        for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape)) {
            text.erase(at, 2);
            text.insert(at, 1, by);
        }
    }
    return text;
}

void checkValue(const std::optional<std::string>& value)
{
    if (!value) return;
    GYVAR_FUZZ_CHECK(value->find('\n') == std::string::npos);
    GYVAR_FUZZ_CHECK(codePoints(*value) <= gyvar::IniFile::kMaxValueChars);
    const std::optional<int> n = gyvar::IniFile::parseInt(*value);
    if (decimalText(*value)) {
        errno = 0;
        const long long expected = std::strtoll(value->c_str(), nullptr, 10);
        const bool fits = errno == 0 && expected >= INT_MIN && expected <= INT_MAX;
        GYVAR_FUZZ_CHECK(n.has_value() == fits);
        if (n) GYVAR_FUZZ_CHECK(*n == expected);
    } else {
        GYVAR_FUZZ_CHECK(!n.has_value());
    }
    GYVAR_FUZZ_CHECK(gyvar::LanguageFile::replaceEscapes(*value) == literalEscapes(*value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    std::string_view section = "Main";
    std::string_view key = "Caption";
    std::string_view content = input;
    if (const std::size_t z1 = input.find('\0'); z1 != std::string_view::npos) {
        if (const std::size_t z2 = input.find('\0', z1 + 1); z2 != std::string_view::npos) {
            section = input.substr(0, z1);
            key = input.substr(z1 + 1, z2 - z1 - 1);
            content = input.substr(z2 + 1);
        }
    }

    const std::string text = gyvar::IniFile::toUtf8(content);
    GYVAR_FUZZ_CHECK(validUtf8(text));
    if (text.rfind("\xEF\xBB\xBF", 0) != 0) GYVAR_FUZZ_CHECK(gyvar::IniFile::toUtf8(text) == text);

    checkValue(gyvar::IniFile::lookup(text, section, key));
    checkValue(gyvar::IniFile::lookup(text, "CommonString", "1"));
    checkValue(gyvar::IniFile::lookup(text, "Main", ".Memo1.List.Count"));
    (void)gyvar::IniFile::parseInt(input);
    GYVAR_FUZZ_CHECK(gyvar::LanguageFile::replaceEscapes(std::string(input)) == literalEscapes(std::string(input)));

    // The same bytes as a language file on disk, read the way the window reads it.
    static TempDir dir;
    gyvar::LanguageFile language(dir.write("fuzz.lng", std::string(content)));
    for (int i = 1; i <= gyvar::kCommonStringCount; ++i) {
        const std::string s = language.commonString(i, gyvar::commonStringDefault(i));
        GYVAR_FUZZ_CHECK(validUtf8(s));
    }
    language.setSection(std::string(section));
    (void)language.readText(key);
    (void)language.readInt(key, -1);
    const auto list = language.readList(std::string(key) + ".");
    GYVAR_FUZZ_CHECK(list.size() <= static_cast<std::size_t>(gyvar::LanguageFile::kMaxListCount));
    return 0;
}
