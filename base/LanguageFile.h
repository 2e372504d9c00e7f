#pragma once
// Lets a pilot run the program in their own language without a new build: one language file (INI
// text, beside the program or in the data folders) gives the window's texts and the common status
// and message texts. A missing file, section or key is no error: every read then gives its
// default, so the built-in English texts stay and a half-done translation still works.
//
// No Qt here: the window code reads through this class and applies the texts to its widgets
// (LanguageApplier).
//
// When the file is read: a read goes to the file as it is at that moment, so a translator's edit
// counts at the next read without a restart. Reads that belong together (translating a window, the
// status texts, the captions of one report) hold one reading of the file with a Batch for as long
// as it lives: the file is then looked up and read once for all of them, however many keys they
// ask for. A LanguageFile and its batches are used from one thread at a time.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/IniFile.h"

namespace gyvar {

// The common strings, by their key in section "CommonString".
enum class CommonString : int {
    NoDevice = 1,
    Connecting = 2,
    Connected = 3,
    ExportOk = 4,
    ImportOk = 5,
    FileFormatError = 6,
    NoAdapter = 7,
    ScanLinkLine = 8,
    LinkLineNotFound = 9,
    // Beyond the nine the unit's tool always had: failures it never reported.
    UnitDidNotAnswer = 10,
    ExportFailed = 11,      // %1: the system's reason
    CannotReadFile = 12,    // %1: the system's reason
    PortNoPermission = 13,  // %1: the device
    PortInUse = 14,         // %1: the device, %2: " (program, process id)" or empty
    // Saves that are checked, backups of the unit, edits that are kept.
    SavedAndVerified = 15,
    UnitHoldsOther = 16,    // heads the list of parameters the unit did not take
    SentButHolds = 17,      // %1: the caption, %2: the value sent, %3: the value the unit holds
    SaveNotChecked = 18,
    NoBackupWritten = 19,   // %1: the reason
    EditsKept = 20,         // %1: when, %2: the file (on a line of its own)
    EditsNotKept = 21,      // %1: the reason
};

inline constexpr int kCommonStringCount = 21;

// Built-in English texts of the common strings, index 0 holding key "1".
inline constexpr std::array<std::string_view, kCommonStringCount> kCommonStringTexts = {
    "No Device",          "Connecting...",     "Connected",
    "Export to file OK!", "Config import OK!", "File format error!",
    "No adapter",         "Scan VOQ Link Line...", "VOQ Link Line not found.",
    "The unit did not answer. Nothing was saved.",
    "Export failed: %1",
    "Cannot read the file: %1",
    "%1: no permission. Join the dialout group, then log in again.",
    "%1 is in use by another program%2.",
    "Saved and verified.",
    "The unit did not take these values:",
    "%1: sent %2, the unit holds %3",
    "The save could not be checked: the unit sent no record.",
    "No backup was written: %1",
    "Edits not saved to the unit were kept on %1. Import loads them:\n%2",
    "The edits not saved to the unit could not be kept: %1",
};

// The built-in text of common string `index` (1..kCommonStringCount); empty for any other index.
constexpr std::string_view commonStringDefault(int index)
{
    return index >= 1 && index <= kCommonStringCount ? kCommonStringTexts[static_cast<std::size_t>(index - 1)]
                                                     : std::string_view{};
}
constexpr std::string_view commonStringDefault(CommonString id) { return commonStringDefault(static_cast<int>(id)); }

class LanguageFile {
public:
    static constexpr std::string_view kCommonSection = "CommonString";
    // A string list (memo lines) never takes more entries than this, whatever its count says:
    // a count of a few billion would otherwise read the file that many times and fill memory with
    // empty lines.
    static constexpr int kMaxListCount = 4096;

    // One reading of the file shared by every read of `language` while this object lives (copies
    // share it too). Batches may nest; the first one reads the file.
    class Batch {
    public:
        explicit Batch(const LanguageFile& language) : reading_(language.reading()) {}

    private:
        std::shared_ptr<const IniFile> reading_;
    };

    LanguageFile() = default;
    explicit LanguageFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Opens the language file at `path`. The file need not exist; nothing is read yet.
    void open(std::filesystem::path path);
    const std::filesystem::path& path() const { return path_; }

    // The section component texts are read from (apply to form sets it).
    const std::string& section() const { return section_; }
    void setSection(std::string section) { section_ = std::move(section); }

    // Common string `index` from section "CommonString", `builtIn` when missing, escapes replaced.
    std::string commonString(int index, std::string_view builtIn) const;
    std::string commonString(CommonString id) const { return commonString(static_cast<int>(id), commonStringDefault(id)); }

    // Whether the file was there and could be read; without it every read gives its default.
    bool wasRead() const;

    // Reads from the current section.
    std::string readText(std::string_view key, std::string_view def = {}) const;
    // Reads from `section`.
    std::string readTextIn(std::string_view section, std::string_view key, std::string_view def) const;
    int readInt(std::string_view key, int def) const;
    // The string list under key prefix `key` (ending in "."): count from key + "Count", then the
    // values of key + "0", key + "1", ..., each appended even when empty. At most kMaxListCount.
    std::vector<std::string> readList(std::string_view key) const;

    // "\r" -> CR, then "\n" -> LF, then "\~" -> space; any other backslash stays.
    static std::string replaceEscapes(std::string text);
    // The reverse for writing a value: CR and LF as "\r" and "\n" (a value is one line).
    static std::string escapeLineBreaks(std::string_view text);

private:
    // The reading a live batch holds, else a fresh reading of the file.
    std::shared_ptr<const IniFile> reading() const;

    std::filesystem::path path_;
    std::string section_;
    mutable std::weak_ptr<const IniFile> held_;
};

} // namespace gyvar
