/*
 * Tests IniFile and the Settings built on it. lookup finds a value in text by section and key, and
 * parseInt accepts only plain decimal integers. toUtf8 turns a file's bytes into UTF-8 according
 * to its byte-order mark, and one IniFile object holds one reading of a file. The Settings tests
 * check the defaults, the file's place beside the program, and that each accessor reads the file
 * afresh.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "base/FileLookup.h"
#include "base/IniFile.h"
#include "base/Settings.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

using gyvar::IniFile;
using gyvar::Settings;
namespace FileLookup = gyvar::FileLookup;
using gyvar::SearchFolders;

namespace {

struct LookupCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;  // nullptr: not found
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsValueByTheProfileRules)
{
    const auto& c = GetParam();
    const auto v = IniFile::lookup(c.content, c.section, c.key);
    if (c.expected == nullptr) {
        EXPECT_FALSE(v.has_value()) << *v;
    } else {
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.expected);
    }
}

// Section and key names match without regard to case and are trimmed, as is the value. Only the
// first section of a name counts, so a later [cfg] is never searched. A line starting with ';' is
// a comment, but ';' and '=' inside a value are kept, and a line without '=' is skipped.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniLookup,
    ::testing::Values(
        LookupCase{"plain", "[Cfg]\nWriteDelay=7\n", "Cfg", "WriteDelay", "7"},
        LookupCase{"section_case", "[cFG]\nWriteDelay=7\n", "Cfg", "WriteDelay", "7"},
        LookupCase{"key_case", "[Cfg]\nWRITEDELAY=7\n", "Cfg", "writedelay", "7"},
        LookupCase{"first_key_wins", "[Cfg]\nPort=A\nPort=B\n", "Cfg", "Port", "A"},
        LookupCase{"first_section_wins", "[Cfg]\nA=1\n[Other]\nPort=X\n[cfg]\nPort=B\n", "Cfg", "Port", nullptr},
        LookupCase{"trimmed", "[Cfg]\n  Port  =   COM3   \n", "Cfg", "Port", "COM3"},
        LookupCase{"crlf_lines", "[Gui]\r\nLanguage=deu.lng\r\n", "Gui", "Language", "deu.lng"},
        LookupCase{"empty_value", "[Gui]\nLanguage=\n", "Gui", "Language", ""},
        LookupCase{"other_section", "[Gui]\nPort=1\n", "Cfg", "Port", nullptr},
        LookupCase{"key_before_any_section", "Port=1\n[Cfg]\n", "Cfg", "Port", nullptr},
        LookupCase{"comment_line", "[Cfg]\n;Port=1\n", "Cfg", "Port", nullptr},
        LookupCase{"equals_in_value", "[Cfg]\nPort=a=b\n", "Cfg", "Port", "a=b"},
        LookupCase{"semicolon_in_value_kept", "[Cfg]\nPort=a;b\n", "Cfg", "Port", "a;b"},
        LookupCase{"no_final_newline", "[Cfg]\nPort=9", "Cfg", "Port", "9"},
        LookupCase{"line_without_equals", "[Cfg]\nPort\nPort=2\n", "Cfg", "Port", "2"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(IniFileReading, OneObjectIsOneReadingOfTheFile)
{
    TempDir dir;
    const auto path = dir.write("gyvar.INI", "[Cfg]\nWriteDelay=7\n");
    // The file is read once, here; later calls answer from that reading, so rewriting or deleting
    // the file does not change first's values.
    const IniFile first(path);
    EXPECT_TRUE(first.wasRead());
    dir.write("gyvar.INI", "[Cfg]\nWriteDelay=8\n");
    EXPECT_EQ(first.readInt("Cfg", "WriteDelay", 5), 7);
    // A new object reads the file as it is now.
    EXPECT_EQ(IniFile(path).readInt("Cfg", "WriteDelay", 5), 8);
    std::filesystem::remove(path);
    EXPECT_EQ(first.readInt("cfg", "writedelay", 5), 7);
    const IniFile missing(path);
    EXPECT_FALSE(missing.wasRead());
    // A file that could not be read gives every lookup its default.
    EXPECT_EQ(missing.readInt("Cfg", "WriteDelay", 5), 5);
    EXPECT_EQ(missing.readText("Cfg", "Port", "none"), "none");
}

struct IntCase {
    const char* text;
    std::optional<int> expected;
};

TEST(IniParseInt, DecimalWithOptionalSignOnly)
{
    const IntCase cases[] = {
        {"5", 5},         {"-3", -3},        {"+12", 12},        {" 42 ", 42},       {"", std::nullopt},
        {"abc", std::nullopt}, {"12abc", std::nullopt}, {"0x10", std::nullopt}, {"1.5", std::nullopt},
        {"-", std::nullopt},   {"99999999999", std::nullopt}, {"+-5", std::nullopt}, {"++5", std::nullopt},
        {"-+5", std::nullopt},
    };
    // Only an optional single sign, digits and surrounding spaces pass; a value too large, such as
    // 99999999999, is rejected rather than cut.
    for (const auto& c : cases) EXPECT_EQ(IniFile::parseInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IniValueLength, CutAfter2047Characters)
{
    const std::string exact(2047, 'x');
    const std::string longer(3000, 'y');
    // A value of exactly 2047 characters is kept whole; a longer one keeps its first 2047.
    EXPECT_EQ(IniFile::lookup("[S]\nK=" + exact + "\n", "S", "K")->size(), 2047u);
    EXPECT_EQ(*IniFile::lookup("[S]\nK=" + longer + "\n", "S", "K"), std::string(2047, 'y'));
    // Characters, not bytes: a value of two-byte characters keeps 2047 of them.
    std::string umlauts;
    for (int i = 0; i < 2100; ++i) umlauts += "\xC3\xA4";
    // Each repeated character is two bytes, so the cut at 2047 characters leaves 4094 bytes.
    EXPECT_EQ(IniFile::lookup("[S]\nK=" + umlauts + "\n", "S", "K")->size(), 2047u * 2);
}

// Windows reads files without a byte-order mark in its ANSI code page; the Wine runs use a western
// locale (code page 1252), so this holds there too. Other code pages: tests/wine.
TEST(IniEncoding, Utf8KeptAndWindows1252Decoded)
{
    // The expected text is the input without its first three bytes: the mark is dropped and the
    // rest is kept as it is.
    EXPECT_EQ(IniFile::toUtf8("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e"), "Gr\xC3\xBC\xC3\x9F" "e");
    // Text without a mark is decoded as Windows-1252, so each single high byte becomes a longer
    // UTF-8 sequence.
    EXPECT_EQ(IniFile::toUtf8("Gr\xFC\xDF" "e \x80"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
}

// Notepad's "Unicode" and "Unicode big endian": the byte-order mark says which; a character outside
// the basic plane comes as a surrogate pair, a lone surrogate must not produce invalid UTF-8.
struct Utf16Case {
    const char* name;
    std::string raw;
    std::string expected;
};

class IniUtf16 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(IniUtf16, DecodedAfterItsByteOrderMark)
{
    EXPECT_EQ(IniFile::toUtf8(GetParam().raw), GetParam().expected);
}

// The length arguments are needed because the strings hold zero bytes, which would otherwise end
// them. An unpaired surrogate gives one three-byte sequence in its place, and a trailing odd byte
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, IniUtf16,
    ::testing::Values(
        Utf16Case{"little_endian", std::string("\xFF\xFE" "[\0S\0]\0\n\0K\0=\0\xFC\0\xAC\x20", 18), "[S]\nK=\xC3\xBC\xE2\x82\xAC"},
        Utf16Case{"big_endian", std::string("\xFE\xFF\0K\0=\0\xFC\x20\xAC", 10), "K=\xC3\xBC\xE2\x82\xAC"},
        Utf16Case{"surrogate_pair", std::string("\xFF\xFE\x3D\xD8\x81\xDE", 6), "\xF0\x9F\x9A\x81"},
        Utf16Case{"lone_surrogate_and_odd_byte", std::string("\xFF\xFE\x3D\xD8" "A\0" "B", 7), "\xEF\xBF\xBD" "A"}),
    [](const ::testing::TestParamInfo<Utf16Case>& p) { return std::string(p.param.name); });

TEST(IniUtf16File, SettingsReadFromAUtf16File)
{
    TempDir dir;
    std::string raw = "\xFF\xFE";
    // Each character is followed by a zero byte, the same layout as the little_endian case.
    for (char c : std::string("[Cfg]\r\nWriteDelay=12\r\n")) {
        raw += c;
        raw += '\0';
    }
    dir.write("gyvar.INI", raw);
    EXPECT_EQ(Settings(dir.file("gyvar"), SearchFolders::none()).writeDelayMs(), 12);
}

TEST(Settings, DefaultsWithoutFile)
{
    TempDir dir;
    const Settings s(dir.file("gyvar"), gyvar::SearchFolders::none());
    EXPECT_EQ(s.language(), "voqhelieng.lng");
    EXPECT_EQ(s.port(), "");
    EXPECT_EQ(s.writeDelayMs(), 5);
    EXPECT_EQ(s.rxTxMode(), 2);
    EXPECT_EQ(s.readTimeoutMs(), 1000);
}

TEST(Settings, FileBesideTheProgramWithExtensionReplaced)
{
    EXPECT_EQ(Settings::pathFor("/opt/gyvar/gyvar"), std::filesystem::path("/opt/gyvar/gyvar.INI"));
    // The extension is replaced, not appended, and a name without one gains .INI.
    EXPECT_EQ(Settings::pathFor("C:/Tools/VOQ_GYVAR_CFG.exe"), std::filesystem::path("C:/Tools/VOQ_GYVAR_CFG.INI"));
}

TEST(Settings, ValuesReadAndBadNumbersGiveDefaults)
{
    TempDir dir;
    dir.write("gyvar.INI",
              "[gui]\nlanguage=deu.lng\n[CFG]\nWriteDelay=0\nRxTx=x1\n[Com]\nReadTimeout=250\n");
    const Settings s(dir.file("gyvar"), gyvar::SearchFolders::none());
    EXPECT_EQ(s.language(), "deu.lng");
    EXPECT_EQ(s.writeDelayMs(), 0);
    // "x1" is not a number, so RxTx falls back to its default of 2, while WriteDelay=0 is kept as
    // a real value; the lower-case section names still match.
    EXPECT_EQ(s.rxTxMode(), 2);
    EXPECT_EQ(s.readTimeoutMs(), 250);
}

TEST(Settings, ChangeTakesEffectAtTheNextRead)
{
    TempDir dir;
    const Settings s(dir.file("gyvar"), gyvar::SearchFolders::none());
    EXPECT_EQ(s.writeDelayMs(), 5);
    dir.write("gyvar.INI", "[Cfg]\nWriteDelay=9\n");
    EXPECT_EQ(s.writeDelayMs(), 9);
    dir.write("gyvar.INI", "[Cfg]\nWriteDelay=2\n");
    EXPECT_EQ(s.writeDelayMs(), 2);
    std::filesystem::remove(dir.file("gyvar.INI"));
    // Once the file is removed the default comes back, since nothing from an earlier read is kept.
    EXPECT_EQ(s.writeDelayMs(), 5);
}

} // namespace

