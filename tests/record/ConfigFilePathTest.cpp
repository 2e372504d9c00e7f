// Configuration files under names that are not ASCII, and an export over a file already there: both
// are where Windows differs (wide paths, a runtime whose rename refuses an existing target).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "record/ConfigFile.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace gyvar;
using gyvar::testing::bytesOf;
using gyvar::testing::readAll;

namespace {

UnitRecord sample(std::uint8_t seed)
{
    UnitRecord d{};
    for (std::size_t i = 0; i < d.bytes.size(); ++i) d.bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return d;
}

class ConfigFilePath : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path() / std::filesystem::path(u8"Jürgen");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        file = folder / std::filesystem::path(u8"ä.cfg");
    }
    TempDir dir;
    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(ConfigFilePath, WrittenAndReadUnderNonAsciiNames)
{
    ASSERT_FALSE(ConfigFile::write(file, sample(1)));
    // The name on disk is the one asked for, not a code-page rendering of it.
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 1u);
    const std::u8string name = names[0].u8string();
    EXPECT_EQ(std::string(name.begin(), name.end()), "\xC3\xA4.cfg");

    UnitRecord back{};
    const Error r = ConfigFile::read(file, back);
    ASSERT_FALSE(r) << r.reason();
    EXPECT_EQ(bytesOf(back), bytesOf(sample(1)));
}

TEST_F(ConfigFilePath, ExportReplacesAnExistingFile)
{
    ASSERT_FALSE(ConfigFile::write(file, sample(1)));
    const Error r = ConfigFile::write(file, sample(2));
    ASSERT_FALSE(r) << r.reason();
    EXPECT_EQ(readAll(file), bytesOf(sample(2)));
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace
