#pragma once
// Backups of the unit's record: configuration files in the same form as an export, so that Import
// opens them, named unit-YYYYMMDD-HHMMSS-<type>.cfg in local time, in the per-user data folder's
// "backups". A record is kept only when it differs from the newest backup, every file is written
// whole or not at all, and only the newest 100 are kept. Other files in the folder are left alone.
//
// Which backup is newest is told by the file's own time (its modification time), never by the
// stamp in its name: a clock that was once wrong, or a change of time zone, leaves names that sort
// out of order. Backups of one time follow their sequence in the name (unit-...-RAZO.cfg, then
// -2, -3, ...). A new backup is dated after every backup already there, so it is the newest even
// when one of them was written while the clock ran ahead, and the pruning never removes it.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Error.h"
#include "record/UnitRecord.h"

namespace gyvar {

struct BackupResult {
    enum class Status { Written, Unchanged, Failed };
    Status status = Status::Failed;
    std::filesystem::path file;  // the backup written, or the newest one when unchanged
    Error error;                 // why it failed (set exactly when the status is Failed)
};

class BackupStore {
public:
    static constexpr std::size_t kKeep = 100;

    // UserData::folder() / "backups" (empty when the system names no home).
    static std::filesystem::path defaultFolder();

    explicit BackupStore(std::filesystem::path folder = defaultFolder()) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    // Keeps the unit's record (as exported with the list in force) unless the newest backup holds
    // the same bytes; then deletes all but the newest kKeep backups. Creates the folder.
    BackupResult keep(const UnitRecord& unitRecord, bool razoMode,
                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

    // The backups in the folder, oldest first: by modification time, then by the stamp in the
    // name and its sequence number, then by name.
    std::vector<std::filesystem::path> backups() const;

    // "unit-20240131-235959-RAZO.cfg" ("unknown" for a type the window shows as "?").
    static std::string fileName(std::chrono::system_clock::time_point when, std::uint8_t unitType);

private:
    std::filesystem::path folder_;
};

} // namespace gyvar
