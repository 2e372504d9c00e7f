/*
 * Whole-record snapshots sit in a deque with position_ as the current index. record() cuts off the
 * redo tail, appends the new snapshot and drops the oldest once there are more than kMaxSteps + 1.
 * undo() and redo() only move position_.
 */
#include "record/EditHistory.h"

namespace gyvar {

bool EditHistory::record(const UnitRecord& record)
{
    if (record == current()) return false;
    snapshots_.erase(snapshots_.begin() + static_cast<std::ptrdiff_t>(position_ + 1), snapshots_.end());
    snapshots_.push_back(record);
    if (snapshots_.size() > kMaxSteps + 1) snapshots_.pop_front();
    position_ = snapshots_.size() - 1;
    return true;
}

std::optional<UnitRecord> EditHistory::undo()
{
    if (position_ == 0) return std::nullopt;
    return snapshots_[--position_];
}

std::optional<UnitRecord> EditHistory::redo()
{
    if (position_ + 1 >= snapshots_.size()) return std::nullopt;
    return snapshots_[++position_];
}

} // namespace gyvar
