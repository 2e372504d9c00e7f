#pragma once
// Edits the pilot never saved to the unit, kept when the program ends (a close, or a pulled cable)
// as a configuration file beside the unit's backups: edits-YYYYMMDD-HHMMSS.cfg in local time, in the
// same form as an export, so that Import loads it. A small notice file tells the next start about
// it once.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "record/UnitRecord.h"

namespace gyvar {

struct KeptEditsResult {
    std::filesystem::path file;  // the file written
    Error error;                 // why nothing was written
    bool ok() const { return !error; }
};

struct KeptEditsNotice {
    std::filesystem::path file;  // the kept edits
    std::string when;            // local time they were kept, "2026-01-31 23:59"
};

class KeptEdits {
public:
    static constexpr std::string_view kNoticeName = ".kept-edits";

    explicit KeptEdits(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& folder() const { return folder_; }

    // Writes the edited record (as exported with the list in force) whole or not at all, never over
    // an earlier file, and leaves the notice naming it. Creates the folder.
    KeptEditsResult keep(const UnitRecord& edit, bool razoMode,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

    // The notice left by an earlier run, when the file it names is still there.
    std::optional<KeptEditsNotice> pending() const;
    // Removes the notice, so that the next start says nothing.
    void dismiss() const;

    // "edits-20260131-235959.cfg"
    static std::string fileName(std::chrono::system_clock::time_point when);

private:
    std::filesystem::path folder_;
};

} // namespace gyvar
