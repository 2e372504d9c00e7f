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
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

bool isDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "unit-" + stamp + "-" + type [+ "-n"] + ".cfg"
bool isBackupName(const std::string& name)
{
    if (name.size() < kPrefix.size() + kStampLength + 2 + kSuffix.size()) return false;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return false;
    const std::string_view stamp = std::string_view(name).substr(kPrefix.size(), kStampLength);
    return isDigits(stamp.substr(0, 8)) && stamp[8] == '-' && isDigits(stamp.substr(9, 6)) &&
           name[kPrefix.size() + kStampLength] == '-';
}

struct Entry {
    fs::path path;
    std::string stamp;
    fs::file_time_type modified;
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
    return std::string(kPrefix) + stamp + "-" + std::string(type == "?" ? "unknown" : type) + std::string(kSuffix);
}

std::vector<fs::path> BackupStore::backups() const
{
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fe;
        if (!isBackupName(name) || !it->is_regular_file(fe)) continue;
        entries.push_back({it->path(), name.substr(kPrefix.size(), kStampLength), it->last_write_time(fe)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.stamp != b.stamp) return a.stamp < b.stamp;
        if (a.modified != b.modified) return a.modified < b.modified;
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
    if (folder_.empty()) return {BackupResult::Status::Failed, {}, "no per-user data folder"};
    const UnitRecord image = configFileImage(unitRecord, razoMode);

    std::vector<fs::path> existing = backups();
    if (!existing.empty()) {
        UnitRecord newest{};
        if (ConfigFile::read(existing.back(), newest).ok() && newest == image)
            return {BackupResult::Status::Unchanged, existing.back(), {}};
    }

    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return {BackupResult::Status::Failed, {}, ec.message()};

    // Two different records within one second: the later one gets a number, never overwriting.
    const std::string name = fileName(now, unitRecord[kUnitTypeOffset]);
    fs::path target = folder_ / name;
    for (int n = 2; fs::exists(target, ec); ++n) {
        const std::string stem = name.substr(0, name.size() - kSuffix.size());
        target = folder_ / (stem + "-" + std::to_string(n) + std::string(kSuffix));
    }
    const ConfigFileResult written = ConfigFile::write(target, image);
    if (!written.ok()) return {BackupResult::Status::Failed, {}, written.reason};

    existing = backups();
    if (existing.size() > kKeep) {
        for (std::size_t i = 0; i + kKeep < existing.size(); ++i) {
            std::error_code ignored;
            fs::remove(existing[i], ignored);
        }
    }
    return {BackupResult::Status::Written, target, {}};
}

} // namespace gyvar
