#pragma once
// Comparing files with records in tests: both as plain byte strings, so a failure prints them.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "record/UnitRecord.h"

namespace gyvar::testing {

inline std::string bytesOf(const UnitRecord& d)
{
    return std::string(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size());
}

inline std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace gyvar::testing
