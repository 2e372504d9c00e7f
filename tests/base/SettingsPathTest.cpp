// A program folder and a language file whose names are not ASCII: on Windows a path made from
// narrow text would be read in the ANSI code page and miss them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/FileLookup.h"
#include "base/SearchFolders.h"
#include "base/Settings.h"
#include "base/LanguageFile.h"
#include "support/TempDir.h"

using gyvar::CommonString;
namespace FileLookup = gyvar::FileLookup;
using gyvar::SearchFolders;
using gyvar::Settings;
using gyvar::LanguageFile;

namespace {

void writeFile(const std::filesystem::path& p, const std::string& content)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good());
}

TEST(SettingsPath, ProgramInANonAsciiFolderReadsItsSettingsAndLanguage)
{
    TempDir dir;
    const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"Jürgen");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // The language file's name is UTF-8 text inside the settings file.
    writeFile(folder / "gyvar.INI", "[Gui]\nLanguage=\xC3\xA4-\xD0\xB4.lng\n[Cfg]\nWriteDelay=9\n");
    writeFile(folder / std::filesystem::path(u8"ä-д.lng"), "[CommonString]\n1=Kein Ger\xC3\xA4t\n");

    const Settings settings(folder / "gyvar", SearchFolders::none());
    EXPECT_EQ(settings.writeDelayMs(), 9);
    const auto languagePath =
        FileLookup::languageCandidates(folder / "gyvar", settings.language(), SearchFolders::none()).front();
    EXPECT_EQ(languagePath, folder / std::filesystem::path(u8"ä-д.lng"));
    const LanguageFile language(languagePath);
    EXPECT_EQ(language.commonString(CommonString::NoDevice), "Kein Ger\xC3\xA4t");
}

} // namespace
