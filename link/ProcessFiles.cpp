#include "link/ProcessFiles.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace gyvar::ProcessFiles {

namespace fs = std::filesystem;

namespace {

bool isNumber(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pseudo-terminal number of a slave path ("/dev/pts/3": "3"), or empty.
std::string ptyNumber(const fs::path& path)
{
    if (path.parent_path() != "/dev/pts") return {};
    const std::string n = path.filename().string();
    return isNumber(n) ? n : std::string();
}

// Calls `each` with every entry of `folder` until it returns true; a folder that cannot be read, or
// that goes away meanwhile, ends the listing early, quietly.
template <typename Each>
bool anyEntry(const fs::path& folder, Each each)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (each(it->path())) return true;
    return false;
}

bool links(const fs::path& fd, const fs::path& target)
{
    std::error_code ec;
    const fs::path to = fs::read_symlink(fd, ec);
    return !ec && to == target;
}

// Whether the process holds the master of pseudo-terminal `number`.
bool holdsMaster(const fs::path& process, const std::string& number)
{
    return anyEntry(process / "fd", [&](const fs::path& fd) {
        std::error_code ec;
        if (fs::read_symlink(fd, ec).filename() != "ptmx" || ec) return false;
        std::ifstream info(process / "fdinfo" / fd.filename());
        std::string line;
        while (std::getline(info, line)) {
            if (line.rfind("tty-index:", 0) != 0) continue;
            const auto at = line.find_first_not_of(" \t", 10);
            if (at != std::string::npos && line.compare(at, std::string::npos, number) == 0) return true;
        }
        return false;
    });
}

} // namespace

std::string holder(const fs::path& table, const fs::path& target, const std::string& self)
{
    const std::string pty = ptyNumber(target);
    std::string found;
    anyEntry(table, [&](const fs::path& process) {
        const std::string pid = process.filename().string();
        if (!isNumber(pid) || pid == self) return false;
        if (!anyEntry(process / "fd", [&](const fs::path& fd) { return links(fd, target); })) return false;
        if (!pty.empty() && holdsMaster(process, pty)) return false;
        std::string name;
        std::ifstream comm(process / "comm");
        std::getline(comm, name);
        found = (name.empty() ? std::string("process") : name) + " (" + pid + ")";
        return true;
    });
    return found;
}

} // namespace gyvar::ProcessFiles
