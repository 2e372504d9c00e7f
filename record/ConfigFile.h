#pragma once
// Configuration files: the 256-byte image of one record. Reading checks only the size; writing
// replaces the file whole (or, where a replacement would change who owns it or break its links,
// writes it in place and puts the old bytes back on failure), so a failed export never leaves a
// damaged or overlong file behind.

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/Error.h"
#include "record/UnitRecord.h"

namespace gyvar {

namespace ConfigFile {

// Fills `out` only when the file is a plain file of exactly 256 bytes and was read completely;
// anything else is refused: WrongSize, NotPlainFile (a pipe, a device: not opened), CannotOpen
// with the system's code (a folder is EISDIR).
Error read(const std::filesystem::path& path, UnitRecord& out);
// Writes the 256 bytes to a temporary file beside `path`, flushes it to the disk
// (Platform::flushToDisk) and renames it over `path` (over the
// file a link points at, keeping that file's permissions). An existing file is replaced only
// when this user may write it; one without any write permission is left alone and reported.
// It is written in place instead, its size checked afterwards, when the rename would lose
// something: a second name (hard link), its owner or group, or when the folder takes no
// temporary file. A failure is CannotWrite with the system's code, the file left as it was.
Error write(const std::filesystem::path& path, const UnitRecord& image);

} // namespace ConfigFile

} // namespace gyvar
