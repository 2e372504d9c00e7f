/*
 * Tests LanguageFile's common-string lookups, its reads of texts, numbers and lists from the
 * current section, and the INI parsing beneath them, each against a file written into a temporary
 * folder. A common string falls back to its built-in English text when the file, section or key is
 * absent. Values found go through quote stripping, escape replacement, a cut at 2047 characters
 * and conversion to UTF-8. Reads go to the file each time, unless a Batch is held: then the file
 * is read once, at the first read, and nested batches share that reading until the outer one ends
 * or another file is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/IniFile.h"
#include "base/LanguageFile.h"
#include "support/TempDir.h"

using gyvar::CommonString;
using gyvar::IniFile;
using gyvar::LanguageFile;

namespace {

// A language with one file written into a fresh directory.
struct WrittenLanguage {
    TempDir dir;
    LanguageFile language;
    // `dir` is declared before `language`, so the folder exists when the constructor body writes
    // into it and outlives the LanguageFile.
    explicit WrittenLanguage(const std::string& content) { language.open(dir.write("lang.lng", content)); }
};

TEST(CommonStrings, BuiltInTextsWithoutFile)
{
    TempDir dir;
    LanguageFile language;
    // Opening a path that does not exist is not an error here; every lookup then gives the
    // built-in text.
    language.open(dir.file("voqhelieng.lng"));  // never written
    const char* expected[] = {"No Device",          "Connecting...", "Connected",
                              "Export to file OK!", "Config import OK!", "File format error!",
                              "No adapter",         "Scan VOQ Link Line...", "VOQ Link Line not found.",
                              "The unit did not answer. Nothing was saved.", "Export failed: %1",
                              "Cannot read the file: %1",
                              "%1: no permission. Join the dialout group, then log in again.",
                              "%1 is in use by another program%2.",
                              "Saved and verified.",
                              "The unit did not take these values:",
                              "%1: sent %2, the unit holds %3",
                              "The save could not be checked: the unit sent no record.",
                              "No backup was written: %1",
                              "Edits not saved to the unit were kept on %1. Import loads them:\n%2",
                              "The edits not saved to the unit could not be kept: %1"};
    // Ties the table to kCommonStringCount, so adding a common string without its expected text
    // fails to compile.
    static_assert(std::size(expected) == gyvar::kCommonStringCount);
    // Indices run from 1 to kCommonStringCount, while `expected` starts at 0, hence i - 1. Each
    // text is checked three ways: the default table, the int lookup with an explicit default, and
    // the enum overload.
    for (int i = 1; i <= gyvar::kCommonStringCount; ++i) {
        EXPECT_EQ(gyvar::commonStringDefault(i), expected[i - 1]);
        EXPECT_EQ(language.commonString(i, gyvar::commonStringDefault(i)), expected[i - 1]);
        EXPECT_EQ(language.commonString(static_cast<CommonString>(i)), expected[i - 1]);
    }
    EXPECT_EQ(gyvar::commonStringDefault(CommonString::NoAdapter), "No adapter");
    // Index 0 and count + 1 are outside the range and give an empty default instead of failing.
    EXPECT_EQ(gyvar::commonStringDefault(0), "");
    EXPECT_EQ(gyvar::commonStringDefault(gyvar::kCommonStringCount + 1), "");
}

struct LookupCase {
    const char* name;
    const char* file;
    const char* expected;  // common string 1, built-in "No Device"
};

class CommonStringLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CommonStringLookup, ReadsKeyOrKeepsBuiltIn)
{
    WrittenLanguage f(GetParam().file);
    // Every case looks up key 1 (NoDevice) in the file it wrote.
    EXPECT_EQ(f.language.commonString(CommonString::NoDevice), GetParam().expected);
}

// The cases worth tracing: the section name matches without case, "01" is not key 1, and an empty
// value counts as found. Quotes are stripped before escapes are replaced. In "a\\\\nb" the file
// holds two backslashes before n; only the second pairs with n, so the result is a backslash
// followed by LF. Escape letters are case sensitive.
INSTANTIATE_TEST_SUITE_P(
    Files, CommonStringLookup,
    ::testing::Values(
        LookupCase{"value", "[CommonString]\n1=Kein Gerät\n", "Kein Gerät"},
        LookupCase{"section_missing", "[Main]\nCaption=X\n", "No Device"},
        LookupCase{"key_missing", "[CommonString]\n2=Verbinde...\n", "No Device"},
        LookupCase{"empty_value_is_a_value", "[CommonString]\n1=\n", ""},
        LookupCase{"section_name_case", "[COMMONstring]\n1=Kein Gerät\n", "Kein Gerät"},
        LookupCase{"leading_zero_is_another_key", "[CommonString]\n01=Kein Gerät\n", "No Device"},
        LookupCase{"quoted_keeps_spaces", "[CommonString]\n1=\" Kein Gerät \"\n", " Kein Gerät "},
        LookupCase{"escape_tilde", "[CommonString]\n1=\\~Kein\\~Gerät\\~\n", " Kein Gerät "},
        LookupCase{"all_escapes", "[CommonString]\n1=eins\\~zwei\\rdrei\\nvier\n", "eins zwei\rdrei\nvier"},
        LookupCase{"other_backslash_stays", "[CommonString]\n1=C:\\temp\\x\\\n", "C:\\temp\\x\\"},
        LookupCase{"every_occurrence", "[CommonString]\n1=a\\nb\\nc\\r\\rd\n", "a\nb\nc\r\rd"},
        LookupCase{"backslash_before_escape", "[CommonString]\n1=a\\\\nb\n", "a\\\nb"},
        LookupCase{"escape_letters_case_sensitive", "[CommonString]\n1=a\\Nb\\Rc\n", "a\\Nb\\Rc"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Escapes, ReplacedInTheWrittenOrder)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"\\", "\\"},
        {"\\r\\n", "\r\n"},
        {"\\~\\~", "  "},
        // "\r" is gone before "\n" is looked for, so "\\rn" gives CR and "n", not "\\" and LF.
        {"\\rn", "\rn"},
        {"x\\\\~", "x\\ "},
    };
    // A lone backslash stays as it is, and an empty input gives an empty output.
    for (const auto& c : cases) EXPECT_EQ(LanguageFile::replaceEscapes(c.in), c.out) << c.in;
}

TEST(Escapes, LineBreaksWrittenBackAsEscapes)
{
    const std::string text = "two\r\nlines\nand\rmore";
    // CR LF, LF and CR each become their escape text; the second check shows that replaceEscapes
    // turns this text back exactly.
    EXPECT_EQ(LanguageFile::escapeLineBreaks(text), "two\\r\\nlines\\nand\\rmore");
    EXPECT_EQ(LanguageFile::replaceEscapes(LanguageFile::escapeLineBreaks(text)), text);
}

TEST(ComponentReads, CurrentSectionAndNamesWithoutCase)
{
    WrittenLanguage f("[main]\n.LABEL24.text=Gyvar DE\n.Panel1.Fontsize=12\n.Bad.Fontsize=12pt\n[Other]\n.Label24.Text=no\n");
    // No section is chosen before setSection, so even a key that exists in [main] gives the empty
    // default.
    EXPECT_EQ(f.language.readText(".Label24.Text"), "");  // no section chosen yet
    f.language.setSection("Main");
    EXPECT_EQ(f.language.section(), "Main");
    EXPECT_EQ(f.language.readText(".Label24.Text"), "Gyvar DE");
    EXPECT_EQ(f.language.readText("Label24.Text", "def"), "def");  // without the leading dot it is another key
    // Key names match without case; "12pt" is not wholly a number, so its read gives the default.
    EXPECT_EQ(f.language.readInt(".panel1.fontsize", 0), 12);
    EXPECT_EQ(f.language.readInt(".Bad.Fontsize", 0), 0);
    EXPECT_EQ(f.language.readInt(".Missing.Fontsize", -1), -1);
    // setSection matches the file's section names without case, so "other" finds [Other].
    f.language.setSection("other");
    EXPECT_EQ(f.language.readText(".Label24.Text"), "no");
}

TEST(ComponentReads, StringListAppendsMissingAndEmptyEntries)
{
    WrittenLanguage f("[Main]\n.Memo1.List.Count=4\n.Memo1.List.0=eins\n.Memo1.List.1=\n.Memo1.List.3=vier\n"
                   ".Neg.List.Count=-2\n.Neg.List.0=x\n.Huge.List.Count=2000000000\n.Huge.List.7=sieben\n");
    f.language.setSection("Main");
    // Count 4 gives four entries: the empty value at index 1 and the missing index 2 both become
    // "", so each position matches its index.
    EXPECT_EQ(f.language.readList(".Memo1.List."), (std::vector<std::string>{"eins", "", "", "vier"}));
    // A negative count gives an empty list, as does a list with no Count key at all.
    EXPECT_TRUE(f.language.readList(".Neg.List.").empty());
    EXPECT_TRUE(f.language.readList(".None.List.").empty());
    // A count past any sensible memo is cut instead of reading the file billions of times.
    const auto huge = f.language.readList(".Huge.List.");
    // The count is capped at kMaxListCount, and indices below the cap are still read, as index 7
    // shows.
    ASSERT_EQ(huge.size(), static_cast<std::size_t>(LanguageFile::kMaxListCount));
    EXPECT_EQ(huge[7], "sieben");
}

TEST(ValueLength, At2047CharactersAndCutAfter)
{
    const std::string exact(2047, 'a');
    const std::string longer = std::string(2047, 'b') + "cut";
    // A value of exactly 2047 characters is kept whole, and a longer one is cut to its first 2047
    // characters, both in CommonString and in a component read.
    WrittenLanguage f("[CommonString]\n1=" + exact + "\n2=" + longer + "\n[Main]\n.L.Text=" + longer + "\n");
    EXPECT_EQ(f.language.commonString(1, "x"), exact);
    EXPECT_EQ(f.language.commonString(2, "x"), std::string(2047, 'b'));
    f.language.setSection("Main");
    EXPECT_EQ(f.language.readText(".L.Text"), std::string(2047, 'b'));
}

TEST(Encoding, Windows1252AndUtf8Files)
{
    // "Geräte-Ändern für 5€" once in Windows-1252 bytes, once in UTF-8 with a byte-order mark.
    const std::string expected = "Ger\xC3\xA4te-\xC3\x84ndern f\xC3\xBCr 5\xE2\x82\xAC";
    // Without a byte-order mark the file's bytes are taken as Windows-1252 and converted to UTF-8;
    // with the UTF-8 mark they come through as written.
    WrittenLanguage cp1252("[CommonString]\n1=Ger\xE4te-\xC4ndern f\xFCr 5\x80\n");
    EXPECT_EQ(cp1252.language.commonString(CommonString::NoDevice), expected);
    WrittenLanguage utf8("\xEF\xBB\xBF[CommonString]\n1=" + expected + "\n");
    EXPECT_EQ(utf8.language.commonString(CommonString::NoDevice), expected);
}

TEST(IniQuotes, MatchingQuotesAroundAValueAreRemoved)
{
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"\"Load \"", "Load "}, {"' x '", " x "},  {"\"\"", ""},          {"\"", "\""},
        {"\"a'", "\"a'"},       {"a\"b\"", "a\"b\""}, {"\"\"x\"\"", "\"x\""}, {"  \" pad\"  ", " pad"},
    };
    // lookup trims outer spaces, then strips one pair of matching quotes, double or single. A lone
    // quote, mismatched quotes or quotes that are not at both ends stay, and "\"\"x\"\"" loses
    // only its outer pair.
    for (const auto& c : cases)
        EXPECT_EQ(IniFile::lookup(std::string("[S]\nK=") + c.value + "\n", "S", "K"), std::string(c.expected)) << c.value;
}

// When the file is read: each read outside a batch goes to the file as it is then, so an edit
// counts at the next read; inside a batch the file is looked up and read once, at the first read,
// and an edit (or a file that appears or goes) counts from the first read after the batch.
struct ReadingCase {
    const char* name;
    std::optional<std::string> before;  // the file at the first read (nullopt: no file)
    std::optional<std::string> after;   // the file right after the first read (nullopt: removed)
    // Whether a Batch is held across the first read, the edit and the second read.
    bool batch;
    const char* secondRead;             // common string 1 at the second read
    const char* afterBatch;             // and at a read once the batch has ended
};

class LanguageReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(LanguageReading, OnceForEachBatchOtherwiseAtEachRead)
{
    const auto& c = GetParam();
    TempDir dir;
    const auto path = dir.file("lang.lng");
    // The file is removed first, so nullopt leaves no file and any content is written fresh.
    const auto put = [&](const std::optional<std::string>& content) {
        std::filesystem::remove(path);
        if (content) dir.write("lang.lng", *content);
    };
    put(c.before);
    LanguageFile language(path);
    std::string second;
    {
        std::optional<LanguageFile::Batch> batch;
        // The optional lets one body run both with and without a batch; the Batch ends at the
        // closing brace.
        if (c.batch) batch.emplace(language);
        (void)language.commonString(CommonString::NoDevice);
        put(c.after);
        second = language.commonString(CommonString::NoDevice);
        // A batch nested in another shares its reading.
        const LanguageFile::Batch inner(language);
        EXPECT_EQ(language.commonString(CommonString::NoDevice), second);
    }
    EXPECT_EQ(second, c.secondRead);
    // Once the batch scope has closed, the next read goes to the file as it then is.
    EXPECT_EQ(language.commonString(CommonString::NoDevice), c.afterBatch);
}

const std::string kOld = "[CommonString]\n1=alt\n";
const std::string kNew = "[CommonString]\n1=neu\n";

INSTANTIATE_TEST_SUITE_P(
    Edits, LanguageReading,
    ::testing::Values(
        ReadingCase{"edit_without_batch", kOld, kNew, false, "neu", "neu"},
        ReadingCase{"edit_inside_batch", kOld, kNew, true, "alt", "neu"},
        ReadingCase{"created_without_batch", std::nullopt, kNew, false, "neu", "neu"},
        ReadingCase{"missing_file_looked_up_once_per_batch", std::nullopt, kNew, true, "No Device", "neu"},
        ReadingCase{"removed_without_batch", kOld, std::nullopt, false, "No Device", "No Device"},
        ReadingCase{"removed_inside_batch", kOld, std::nullopt, true, "alt", "No Device"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LanguageReading, OpeningAnotherFileEndsTheHeldReading)
{
    TempDir dir;
    LanguageFile language(dir.write("a.lng", "[CommonString]\n1=a\n"));
    const LanguageFile::Batch batch(language);
    EXPECT_EQ(language.commonString(CommonString::NoDevice), "a");
    // open() drops the held reading even while the batch is still alive, so the next read sees the
    // new file.
    language.open(dir.write("b.lng", "[CommonString]\n1=b\n"));
    EXPECT_EQ(language.commonString(CommonString::NoDevice), "b");
}

} // namespace
