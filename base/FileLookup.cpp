#include "base/FileLookup.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace gyvar {
namespace {

void addUnique(std::vector<std::filesystem::path>& out, std::filesystem::path p)
{
    p = p.lexically_normal();
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
}

// The name from the settings file (UTF-8) joined to `folder` as text and parsed once, so that even
// a name that looks absolute ("/etc/x") names a file in that folder rather than anywhere on the disk.
// Appending with / would take an absolute name as given; appending a path with separators with +=
// leaves libstdc++'s parts of it wrong, and lexically_normal() then drops a folder.
std::filesystem::path joinAsWritten(const std::filesystem::path& folder, const std::string& name)
{
    std::filesystem::path::string_type joined = folder.native();
    joined += std::filesystem::path::preferred_separator;
    joined += std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size())).native();
    return std::filesystem::path(joined);
}

} // namespace

std::vector<std::filesystem::path> FileLookup::settingsCandidates(const std::filesystem::path& executable,
                                                                  const SearchFolders& folders)
{
    std::vector<std::filesystem::path> out;
    std::filesystem::path beside = executable;
    beside.replace_extension(".INI");
    addUnique(out, beside);
    for (const auto& dir : folders.config) addUnique(out, dir / "gyvar" / "gyvar.INI");
    return out;
}

std::vector<std::filesystem::path> FileLookup::languageCandidates(const std::filesystem::path& executable,
                                                                  const std::string& fileName,
                                                                  const SearchFolders& folders)
{
    std::vector<std::filesystem::path> out;
    addUnique(out, joinAsWritten(executable.parent_path(), fileName));
    for (const auto& dir : folders.data) addUnique(out, joinAsWritten(dir / "gyvar" / "lang", fileName));
    return out;
}

std::vector<std::string> FileLookup::notes(const Result& result)
{
    std::vector<std::string> out;
    for (const Error& e : result.passedOver)
        // A folder that cannot be searched may not hold the file at all: nothing was passed over.
        out.push_back(e.what + ": " + e.reason() + (e.kind == ErrorKind::CannotLookUp ? "" : ", passed over"));
    return out;
}

FileLookup::Result FileLookup::firstReadable(const std::vector<std::filesystem::path>& candidates)
{
    Result r;
    for (const auto& p : candidates) {
        std::error_code ec;
        const auto st = std::filesystem::status(p, ec);
        if (st.type() == std::filesystem::file_type::not_found) continue;
        if (ec) {
            r.passedOver.emplace_back(ErrorKind::CannotLookUp, ec, p.string());
            continue;
        }
        // A folder or a pipe under the file's name: opening a pipe would wait for a writer.
        if (st.type() != std::filesystem::file_type::regular) {
            r.passedOver.emplace_back(ErrorKind::NotPlainFile, std::error_code(), p.string());
            continue;
        }
        errno = 0;
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            const int err = errno;
            r.passedOver.push_back(Error::fromErrno(ErrorKind::CannotOpen, err, p.string()));
            continue;
        }
        r.found = p;
        return r;
    }
    return r;
}

} // namespace gyvar
