/*
 * Keeps dated copies of the unit's record as configuration files in folder_. backups() sets the
 * one order the rest relies on, oldest first. keep() compares the new image with the last backup
 * in that order and writes only when they differ. It then dates the new file past that backup so
 * it sorts last, lists the folder again and removes the oldest files beyond kKeep, always passing
 * over the new one.
 */
#include "record/BackupStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "record/ConfigFile.h"
#include "base/UserData.h"

namespace gyvar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "unit-";
constexpr std::string_view kSuffix = ".cfg";
// Eight date digits, a dash and six time digits: 8 + 1 + 6 = 15.
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

bool isDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "unit-" + stamp + "-" + type [+ "-n"] + ".cfg"
bool isBackupName(const std::string& name)
{
    // The shortest name has a one-character type: 5 + 15 + 2 + 4 = 26 characters, as in
    // unit-20240131-235959-X.cfg. Only the stamp and the dash after it are checked, not the type
    // text.
    if (name.size() < kPrefix.size() + kStampLength + 2 + kSuffix.size()) return false;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return false;
    const std::string_view stamp = std::string_view(name).substr(kPrefix.size(), kStampLength);
    return isDigits(stamp.substr(0, 8)) && stamp[8] == '-' && isDigits(stamp.substr(9, 6)) &&
           name[kPrefix.size() + kStampLength] == '-';
}

// The sequence of a backup among those of the same second: 1 for "unit-<stamp>-RAZO.cfg", n for
// "unit-<stamp>-RAZO-n.cfg". No type text holds a '-', so a number after one is the sequence.
unsigned long sequenceOf(const std::string& name)
{
    // The part between the dash after the stamp and the suffix: from
    // unit-20240131-235959-RAZO-3.cfg this is RAZO-3.
    const std::string_view rest = std::string_view(name).substr(
        kPrefix.size() + kStampLength + 1, name.size() - kSuffix.size() - (kPrefix.size() + kStampLength + 1));
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == rest.size()) return 1;
    const std::string_view digits = rest.substr(dash + 1);
    // A tail that is not all digits counts as type text; at most nine digits keeps the number
    // within what stoul returns.
    if (!isDigits(digits) || digits.size() > 9) return 1;
    return std::stoul(std::string(digits));
}

struct Entry {
    fs::path path;
    fs::file_time_type modified;
    std::string stamp;
    unsigned long sequence;
};

} // namespace

fs::path BackupStore::defaultFolder()
{
    const fs::path base = UserData::folder();
    return base.empty() ? fs::path() : base / "backups";
}

std::string BackupStore::fileName(std::chrono::system_clock::time_point when, std::uint8_t unitType)
{
    const std::tm t = UserData::localTime(std::chrono::system_clock::to_time_t(when));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    const std::string_view type = unitTypeText(unitType);
    // A type shown as "?" is written as "unknown", so there is always type text after the stamp.
    return std::string(kPrefix) + stamp + "-" + std::string(type == "?" ? "unknown" : type) + std::string(kSuffix);
}

std::vector<fs::path> BackupStore::backups() const
{
    std::vector<Entry> entries;
    std::error_code ec;
    // A folder that cannot be read ends the listing with what was found. Files are left out if
    // their names do not match, they are not regular files, or their times cannot be read.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fe;
        if (!isBackupName(name) || !it->is_regular_file(fe)) continue;
        const fs::file_time_type modified = it->last_write_time(fe);
        if (fe) continue;
        entries.push_back({it->path(), modified, name.substr(kPrefix.size(), kStampLength), sequenceOf(name)});
    }
    // The fixed-width stamp compares as text in time order. The sequence compares as a number, so
    // -10 sorts after -2. The path makes the order total.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        if (a.stamp != b.stamp) return a.stamp < b.stamp;
        if (a.sequence != b.sequence) return a.sequence < b.sequence;
        return a.path < b.path;
    });
    std::vector<fs::path> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(std::move(e.path));
    return out;
}

BackupResult BackupStore::keep(const UnitRecord& unitRecord, bool razoMode,
                               std::chrono::system_clock::time_point now) const
{
    if (folder_.empty()) return {BackupResult::Status::Failed, {}, Error(ErrorKind::NoDataFolder)};
    const UnitRecord image = configFileImage(unitRecord, razoMode);

    std::vector<fs::path> existing = backups();
    if (!existing.empty()) {
        UnitRecord newest{};
        // Only the newest backup is compared; when it cannot be read, a new one is written.
        if (!ConfigFile::read(existing.back(), newest) && newest == image)
            return {BackupResult::Status::Unchanged, existing.back(), {}};
    }

    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return {BackupResult::Status::Failed, {}, Error::ofFile(ErrorKind::CannotWrite, ec, folder_)};

    // Two different records within one second: the later one gets a number, never overwriting.
    const std::string name = fileName(now, unitRecord[kUnitTypeOffset]);
    fs::path target = folder_ / name;
    // The first free name is used: with unit-...-RAZO.cfg taken, the next is unit-...-RAZO-2.cfg,
    // then -3.
    for (int n = 2; fs::exists(target, ec); ++n) {
        const std::string stem = name.substr(0, name.size() - kSuffix.size());
        target = folder_ / (stem + "-" + std::to_string(n) + std::string(kSuffix));
    }
    if (Error written = ConfigFile::write(target, image)) return {BackupResult::Status::Failed, {}, std::move(written)};

    // Dated after the newest backup there, should that one be dated later than now (written while
    // the clock ran ahead): the new file is the newest. Two seconds, as the coarsest file systems
    // keep times in steps of two.
    if (!existing.empty()) {
        std::error_code te;
        const fs::file_time_type newest = fs::last_write_time(existing.back(), te);
        const fs::file_time_type mine = fs::last_write_time(target, te);
        // Example: the newest backup is dated 12:00:05 and the new file is written at 11:59:00, so
        // the new file is redated to 12:00:07. When either time cannot be read, nothing changes.
        if (!te && mine <= newest) fs::last_write_time(target, newest + std::chrono::seconds(2), te);
    }

    // Prune the oldest beyond kKeep; the file just written stays whatever its place.
    existing = backups();
    // Example: 101 backups give an excess of 1, so the oldest is removed, or the next one when the
    // oldest is the new file. A failed removal still counts.
    std::size_t excess = existing.size() > kKeep ? existing.size() - kKeep : 0;
    for (std::size_t i = 0; excess > 0 && i < existing.size(); ++i) {
        std::error_code same;
        if (fs::equivalent(existing[i], target, same)) continue;
        std::error_code ignored;
        fs::remove(existing[i], ignored);
        --excess;
    }
    return {BackupResult::Status::Written, target, {}};
}

} // namespace gyvar
