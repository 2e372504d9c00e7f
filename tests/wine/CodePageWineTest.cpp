// Settings and language files without a byte-order mark and not UTF-8 are read in the ANSI code
// page of the system, as Windows' private-profile functions read them. Run once in a western and
// once in a Russian locale: the same bytes must give different letters.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <windows.h>

#include "base/IniFile.h"
#include "base/SearchFolders.h"
#include "base/Settings.h"
#include "support/TempDir.h"

using gyvar::IniFile;
using gyvar::Settings;

namespace {

struct CodePageCase {
    unsigned codePage;
    const char* text;  // "\xC4nderung \x80\xE9" read in that code page, as UTF-8
};

// 0xC4, 0x80 and 0xE9: "Ä", "€", "é" in 1252; "Д", "Ђ", "й" in 1251.
constexpr CodePageCase kCases[] = {
    {1252, "\xC3\x84nderung \xE2\x82\xAC\xC3\xA9"},
    {1251, "\xD0\x94nderung \xD0\x82\xD0\xB9"},
};

TEST(AnsiCodePage, FileWithoutByteOrderMarkIsReadInTheSystemCodePage)
{
    const char* expected = std::getenv("GYVAR_EXPECT_ACP");
    ASSERT_NE(expected, nullptr) << "run through ctest: it sets the locale and GYVAR_EXPECT_ACP";
    ASSERT_EQ(::GetACP(), static_cast<unsigned>(std::stoul(expected)));

    const CodePageCase* c = nullptr;
    for (const auto& k : kCases)
        if (k.codePage == ::GetACP()) c = &k;
    ASSERT_NE(c, nullptr);

    TempDir dir;
    dir.write("gyvar.INI", "[Gui]\r\nLanguage=\xC4nderung \x80\xE9\r\n");
    EXPECT_EQ(Settings(dir.file("gyvar"), gyvar::SearchFolders::none()).language(), c->text);
    // UTF-8 stays UTF-8 whatever the code page.
    EXPECT_EQ(IniFile::toUtf8("\xC3\x84"), "\xC3\x84");
}

} // namespace
