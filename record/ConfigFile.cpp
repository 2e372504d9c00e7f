#include "record/ConfigFile.h"

#include "base/Platform.h"
#include "base/FileOwner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace gyvar {

namespace fs = std::filesystem;

namespace {
Error cannotOpen(const fs::path& path, std::error_code code) { return Error::ofFile(ErrorKind::CannotOpen, code, path); }
Error cannotOpen(const fs::path& path, int err) { return cannotOpen(path, std::error_code(err, std::generic_category())); }
Error cannotWrite(const fs::path& path, std::error_code code) { return Error::ofFile(ErrorKind::CannotWrite, code, path); }
Error cannotWrite(const fs::path& path, int err) { return cannotWrite(path, std::error_code(err, std::generic_category())); }

constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Old files up to this size are put back when a write in place fails halfway.
constexpr std::uintmax_t kKeepForRestore = 1024 * 1024;

Error writeInPlace(const std::filesystem::path& path, const UnitRecord& image);
} // namespace

Error ConfigFile::read(const std::filesystem::path& path, UnitRecord& out)
{
    // Only a plain file is opened: opening a named pipe would wait for a writer for ever, and a
    // folder opens fine but has no size worth judging.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec) return cannotOpen(path, ec);
    if (fs::is_directory(st)) return cannotOpen(path, EISDIR);
    if (!fs::is_regular_file(st)) return Error::ofFile(ErrorKind::NotPlainFile, {}, path);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return cannotOpen(path, errno ? errno : ENOENT);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return cannotOpen(path, errno ? errno : EIO);
    if (size != static_cast<std::streamoff>(kUnitRecordSize)) return Error::ofFile(ErrorKind::WrongSize, {}, path);
    in.seekg(0, std::ios::beg);
    UnitRecord data{};
    in.read(reinterpret_cast<char*>(data.bytes.data()), static_cast<std::streamsize>(data.bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(kUnitRecordSize))
        return cannotOpen(path, errno ? errno : EIO);
    out = data;
    return {};
}

Error ConfigFile::write(const std::filesystem::path& chosen, const UnitRecord& image)
{
    // A link is written through, as opening the file would: the rename must replace the file it
    // points at, not the link itself.
    std::error_code ec;
    fs::path path = chosen;
    if (fs::is_symlink(fs::symlink_status(chosen, ec))) {
        const fs::path resolved = fs::weakly_canonical(chosen, ec);
        if (!ec) path = resolved;
    }
    // An existing file is replaced only when this user may write it (opening it for writing
    // tells, whoever owns it), and one that nobody may write stays as it is even for the superuser.
    const fs::file_status old = fs::status(path, ec);
    const bool replacing = !ec && fs::is_regular_file(old);
    if (replacing) {
        if ((old.permissions() & kAnyWrite) == fs::perms::none)
            return cannotWrite(path, EACCES);
        errno = 0;
        std::fstream probe(path, std::ios::binary | std::ios::in | std::ios::out);
        if (!probe) return cannotWrite(path, errno ? errno : EACCES);
        // A second name would keep the old record under it after a rename: written in place, the
        // one file changes under all its names.
        if (fs::hard_link_count(path, ec) > 1 && !ec) return writeInPlace(path, image);
    }

    // Built and opened as a path, not as narrow text: on Windows a path is wide and a folder name
    // outside the local code page would not survive a detour through std::string.
    fs::path tmp = path;
    tmp += ".gyvar-tmp";
    errno = 0;
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
        const int openErr = errno ? errno : EACCES;
        // The folder takes no new file (no write permission there, or the name is taken), but
        // the file itself may be written.
        if (replacing) return writeInPlace(path, image);
        return cannotWrite(path, openErr);
    }
    f.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    const bool written = static_cast<bool>(f);
    const int writeErr = errno ? errno : EIO;
    f.close();
    const bool closed = static_cast<bool>(f);
    const int closeErr = errno ? errno : EIO;
    if (!written || !closed) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return cannotWrite(path, !written ? writeErr : closeErr);
    }
    if (replacing) {
        // Someone else's file (writable through its group, or by the superuser) would become
        // this user's by the rename: it is written in place instead, and keeps its owner.
        if (!FileOwner::same(path, tmp)) {
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            return writeInPlace(path, image);
        }
        std::error_code ignored;
        fs::permissions(tmp, old.permissions() & fs::perms::all, ignored);
    }
    // On the disk before it takes the name: after a power cut the name holds the old record or
    // the new one, never an empty file.
    Platform::flushToDisk(tmp, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return cannotWrite(path, ec);
    }
    Platform::moveReplacing(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return cannotWrite(path, ec);
    }
    return {};
}

namespace {

Error writeInPlace(const std::filesystem::path& path, const UnitRecord& image)
{
    // The old bytes are kept, so that a write that fails halfway can put them back.
    std::string before;
    {
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (in && !ec && size <= kKeepForRestore) {
            before.assign(static_cast<std::size_t>(size), '\0');
            in.read(before.data(), static_cast<std::streamsize>(before.size()));
            before.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    const auto putBack = [&] {
        std::fstream back(path, std::ios::binary | std::ios::in | std::ios::out);
        if (!back) return;
        back.write(before.data(), static_cast<std::streamsize>(before.size()));
        back.close();
        std::error_code ignored;
        fs::resize_file(path, before.size(), ignored);
    };

    errno = 0;
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!f) return cannotWrite(path, errno ? errno : EACCES);
    f.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    const bool written = static_cast<bool>(f);
    const int writeErr = errno ? errno : EIO;
    f.close();
    if (!written || !f) {
        putBack();
        return cannotWrite(path, writeErr);
    }
    // A longer old file is cut to the record, and the size is checked: exactly the 256 bytes.
    std::error_code ec;
    fs::resize_file(path, kUnitRecordSize, ec);
    const auto size = ec ? 0 : fs::file_size(path, ec);
    if (ec || size != kUnitRecordSize) {
        putBack();
        return ec ? cannotWrite(path, ec) : cannotWrite(path, EIO);
    }
    Platform::flushToDisk(path, ec);
    if (ec) return cannotWrite(path, ec);
    return {};
}

} // namespace

} // namespace gyvar
