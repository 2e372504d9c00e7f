/*
 * Makes a directory under the system temporary folder with a random name, open to its owner only,
 * where tests write files and from which the destructor removes everything. The constructor tries
 * up to 100 names and throws if none can be created.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

TempDir::TempDir()
{
    // A random name created with create_directory, which fails on an existing one: no two tests
    // share a folder, on any platform.
    std::random_device seed;
    std::mt19937_64 rng(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name ends in up to twelve decimal digits, since the remainder is below 10^12.
        const auto candidate = base / ("gyvar-test-" + std::to_string(rng() % 1000000000000ULL));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner rights are added back first, so that removal still succeeds if a test took them away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& content) const
{
    const auto p = path_ / name;
    // `trunc` replaces any earlier file of the same name.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return p;
}
