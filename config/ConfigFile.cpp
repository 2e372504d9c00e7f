#include "config/ConfigFile.h"

#include "app/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace gyvar {

namespace fs = std::filesystem;

namespace {
std::string systemReason(int err) { return std::generic_category().message(err); }

constexpr fs::perms kAnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
} // namespace

ConfigFileResult ConfigFile::Read(const std::filesystem::path& path, HeliData& out)
{
    // Only a plain file is opened: opening a named pipe would wait for a writer for ever, and a
    // folder opens fine but has no size worth judging.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec) return {ConfigFileResult::Status::CannotOpen, ec.message()};
    if (fs::is_directory(st)) return {ConfigFileResult::Status::CannotOpen, systemReason(EISDIR)};
    if (!fs::is_regular_file(st)) return {ConfigFileResult::Status::CannotOpen, "not a plain file"};
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {ConfigFileResult::Status::CannotOpen, systemReason(errno ? errno : ENOENT)};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return {ConfigFileResult::Status::CannotOpen, systemReason(errno ? errno : EIO)};
    if (size != static_cast<std::streamoff>(kHeliDataSize)) return {ConfigFileResult::Status::WrongSize, {}};
    in.seekg(0, std::ios::beg);
    HeliData data{};
    in.read(reinterpret_cast<char*>(data.bytes.data()), static_cast<std::streamsize>(data.bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(kHeliDataSize))
        return {ConfigFileResult::Status::CannotOpen, systemReason(errno ? errno : EIO)};
    out = data;
    return {};
}

ConfigFileResult ConfigFile::Write(const std::filesystem::path& chosen, const HeliData& image)
{
    // A link is written through, as opening the file would: the rename must replace the file it
    // points at, not the link itself.
    std::error_code ec;
    fs::path path = chosen;
    if (fs::is_symlink(fs::symlink_status(chosen, ec))) {
        const fs::path resolved = fs::weakly_canonical(chosen, ec);
        if (!ec) path = resolved;
    }
    // An existing file keeps its permissions; one that nobody may write stays as it is, as it
    // would if it were opened for writing.
    const fs::file_status old = fs::status(path, ec);
    const bool replacing = !ec && fs::is_regular_file(old);
    if (replacing && (old.permissions() & kAnyWrite) == fs::perms::none)
        return {ConfigFileResult::Status::CannotWrite, systemReason(EACCES)};

    // Built and opened as a path, not as narrow text: on Windows a path is wide and a folder name
    // outside the local code page would not survive a detour through std::string.
    fs::path tmp = path;
    tmp += ".gyvar-tmp";
    errno = 0;
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return {ConfigFileResult::Status::CannotWrite, systemReason(errno ? errno : EACCES)};
    f.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    const bool written = static_cast<bool>(f);
    const int writeErr = errno ? errno : EIO;
    f.close();
    const bool closed = static_cast<bool>(f);
    const int closeErr = errno ? errno : EIO;
    if (!written || !closed) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return {ConfigFileResult::Status::CannotWrite, systemReason(!written ? writeErr : closeErr)};
    }
    if (replacing) {
        std::error_code ignored;
        fs::permissions(tmp, old.permissions() & fs::perms::all, ignored);
    }
    Platform::MoveReplacing(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return {ConfigFileResult::Status::CannotWrite, ec.message()};
    }
    return {};
}

} // namespace gyvar
