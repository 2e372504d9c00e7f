#pragma once
// A reader of Windows private-profile (INI) text with the rules pilots' files were written for:
// section and key names match without regard to ASCII case, the first matching section and key
// win, values are trimmed (a pair of matching quotes around them removed) and hold at most 2047
// characters, integers are decimal text with an optional sign and anything else gives the default.
// The file is never written.
//
// One object is one reading of the file: the constructor looks the file up and reads it once, and
// every key is then found in memory. A window translated from a language file asks for hundreds of
// keys; reading and scanning the whole file for each of them is what made the start slow. Whoever
// must see a later edit makes a new object (Settings and LanguageFile do so at each use). Only a plain file of at most 1 MiB is read: a device, a pipe, a folder or a
// larger file reads as a missing one, so every value takes its default.
//
// Text comes back as UTF-8: a file with a UTF-16 byte-order mark (either order) is decoded, one
// that is valid UTF-8 (with or without a byte-order mark) is taken as it is, and any other file is
// read in the system's ANSI code page (Platform::ansiToUtf8: Windows-1252 where there is none).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace gyvar {

class IniFile {
public:
    static constexpr std::size_t kMaxValueChars = 2047;
    // Only plain files of at most this size are read; anything else reads as a missing file.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // No file: every read gives its default.
    IniFile() = default;
    // Reads the file at `path` now. A missing file, or one that is not read, gives every default.
    explicit IniFile(std::filesystem::path path);
    // The same rules over text already in memory, taken as the file's content (after toUtf8).
    static IniFile fromText(std::string_view content);

    const std::filesystem::path& path() const { return path_; }
    // True when the file was there and read.
    bool wasRead() const { return wasRead_; }

    std::string readText(std::string_view section, std::string_view key, std::string_view def) const;
    int readInt(std::string_view section, std::string_view key, int def) const;
    // The value, or nothing when the section or the key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // One lookup in text in memory (fuzzing, tests): fromText(content).find(section, key).
    static std::optional<std::string> lookup(std::string_view content, std::string_view section,
                                             std::string_view key);
    static std::optional<int> parseInt(std::string_view text);
    // UTF-16 with a byte-order mark decoded, UTF-8 as it is (byte-order mark removed), anything else
    // decoded from the ANSI code page.
    static std::string toUtf8(std::string_view raw);

private:
    void index(std::string_view content);

    std::filesystem::path path_;
    bool wasRead_ = false;
    // The first value of each key in the first section of each name, by lower-case names.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

} // namespace gyvar
