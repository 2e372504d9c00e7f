/*
 * Writes an edited record to a configuration file in folder_ whose name is new there. The file's
 * name then goes into a notice file, which a later run reads back with pending() and removes with
 * dismiss(). The notice is touched only after the edits were written. pending() accepts it only
 * when it names an edits-<stamp> file that still exists.
 */
#include "record/KeptEdits.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/Platform.h"
#include "record/ConfigFile.h"
#include "base/UserData.h"

namespace gyvar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "edits-";
constexpr std::string_view kSuffix = ".cfg";

// "edits-20260131-235959[-n].cfg" -> "2026-01-31 23:59"; empty for any other name.
std::string whenFromName(const std::string& name)
{
    // At least the prefix, the 15-character stamp and the suffix: 6 + 15 + 4 = 25 characters.
    if (name.size() < kPrefix.size() + 15 + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return {};
    const std::string s = name.substr(kPrefix.size(), 15);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != 8 && (s[i] < '0' || s[i] > '9')) return {};
    if (s[8] != '-') return {};
    // Seconds and any sequence are dropped: edits-20260131-235959-2.cfg gives "2026-01-31 23:59".
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) + ":" + s.substr(11, 2);
}

} // namespace

std::string KeptEdits::fileName(std::chrono::system_clock::time_point when)
{
    const std::tm t = UserData::localTime(std::chrono::system_clock::to_time_t(when));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return std::string(kPrefix) + stamp + std::string(kSuffix);
}

KeptEditsResult KeptEdits::keep(const UnitRecord& edit, bool razoMode, std::chrono::system_clock::time_point now) const
{
    if (folder_.empty()) return {{}, Error(ErrorKind::NoDataFolder)};
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return {{}, Error::ofFile(ErrorKind::CannotWrite, ec, folder_)};

    const std::string name = fileName(now);
    fs::path target = folder_ / name;
    // A taken name gets -2, then -3 and so on, so no earlier file is written over.
    for (int n = 2; fs::exists(target, ec); ++n) {
        const std::string stem = name.substr(0, name.size() - kSuffix.size());
        target = folder_ / (stem + "-" + std::to_string(n) + std::string(kSuffix));
    }
    if (Error written = ConfigFile::write(target, configFileImage(edit, razoMode))) return {{}, std::move(written)};

    // The notice is only a pointer: when it cannot be written the edits are still kept, the next
    // start just does not mention them.
    const fs::path notice = folder_ / std::string(kNoticeName);
    // The notice is renamed into place only after its write succeeded, so a reader finds the old
    // notice or the new one whole. On failure the temporary file is removed and the old notice
    // stays.
    const fs::path temporary = folder_ / (std::string(kNoticeName) + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << target.filename().string() << '\n';
        out.close();
        if (out) Platform::moveReplacing(temporary, notice, ec);
        else fs::remove(temporary, ec);
    }
    return {target, {}};
}

std::optional<KeptEditsNotice> KeptEdits::pending() const
{
    if (folder_.empty()) return std::nullopt;
    std::ifstream in(folder_ / std::string(kNoticeName), std::ios::binary);
    std::string name;
    // Only the first line is read; a missing or empty notice means nothing is pending.
    if (!in || !std::getline(in, name)) return std::nullopt;
    // Only a plain file name of our own making, never a path that leads elsewhere.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return std::nullopt;
    const std::string when = whenFromName(name);
    std::error_code ec;
    const fs::path file = folder_ / name;
    // A name without the edits- form, or a file that is gone, makes the notice count for nothing,
    // though it stays on disk.
    if (when.empty() || !fs::is_regular_file(file, ec)) return std::nullopt;
    return KeptEditsNotice{file, when};
}

void KeptEdits::dismiss() const
{
    std::error_code ec;
    // A notice that is already gone is not an error.
    fs::remove(folder_ / std::string(kNoticeName), ec);
}

} // namespace gyvar
