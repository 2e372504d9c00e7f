/*
 * Builds the auto-reset event from a mutex, a condition variable and the flag that lock clears and
 * unlock sets.
 */
#include "base/DataLock.h"

namespace gyvar {

bool DataLock::lock(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock guard(mutex_);
    if (timeout) {
        if (!cv_.wait_for(guard, *timeout, [this] { return signalled_; })) return false;
    } else {
        cv_.wait(guard, [this] { return signalled_; });
    }
    // Clearing the flag consumes the signal, so the next lock waits for an unlock.
    signalled_ = false;
    return true;
}

void DataLock::unlock()
{
    {
        std::lock_guard guard(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

} // namespace gyvar
