#pragma once
// Configuration files: the 256-byte image of one record. Reading checks only the size; writing
// replaces the file whole, so a failed export never leaves a damaged or overlong file behind.

#include <filesystem>
#include <string>

#include "config/HeliData.h"

namespace gyvar {

struct ConfigFileResult {
    enum class Status { Ok, WrongSize, CannotOpen, CannotWrite };
    Status status = Status::Ok;
    std::string reason;  // the system's words for CannotOpen / CannotWrite
    bool ok() const { return status == Status::Ok; }
};

class ConfigFile {
public:
    // Fills `out` only when the file is a plain file of exactly 256 bytes and was read completely;
    // anything else (a folder, a pipe, a device) is refused without being opened.
    static ConfigFileResult Read(const std::filesystem::path& path, HeliData& out);
    // Writes the 256 bytes to a temporary file beside `path` and renames it over `path` (over the
    // file a link points at, keeping that file's permissions). A file without any write permission
    // is left alone and reported, as opening it for writing would.
    static ConfigFileResult Write(const std::filesystem::path& path, const HeliData& image);
};

} // namespace gyvar
