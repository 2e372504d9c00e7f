#include "config/ConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace gyvar {

namespace {
std::string systemReason(int err) { return std::generic_category().message(err); }
} // namespace

ConfigFileResult ConfigFile::Read(const std::filesystem::path& path, HeliData& out)
{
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

ConfigFileResult ConfigFile::Write(const std::filesystem::path& path, const HeliData& image)
{
    const std::filesystem::path tmp = path.string() + ".gyvar-tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return {ConfigFileResult::Status::CannotWrite, systemReason(errno)};
    const bool written = std::fwrite(image.bytes.data(), 1, image.bytes.size(), f) == image.bytes.size();
    const int writeErr = errno;
    const bool closed = std::fclose(f) == 0;
    const int closeErr = errno;
    if (!written || !closed) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return {ConfigFileResult::Status::CannotWrite, systemReason(!written ? writeErr : closeErr)};
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return {ConfigFileResult::Status::CannotWrite, ec.message()};
    }
    return {};
}

} // namespace gyvar
