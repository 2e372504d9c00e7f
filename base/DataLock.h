#pragma once
// The lock over the configuration records: an auto-reset event that starts signalled. Taking it
// consumes the signal, releasing it signals again. It lives inside the process on purpose: a lock
// shared between processes would outlive a crashed run and hang the next start.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace gyvar {

class DataLock {
public:
    DataLock() = default;
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

    // Waits without limit (no argument) or up to `timeout`; false only when the time ran out.
    bool lock(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = true;
};

// Holds a DataLock for one scope.
class DataLockHolder {
public:
    explicit DataLockHolder(DataLock& lock) : lock_(lock) { lock_.lock(); }
    ~DataLockHolder() { lock_.unlock(); }
    DataLockHolder(const DataLockHolder&) = delete;
    DataLockHolder& operator=(const DataLockHolder&) = delete;

private:
    DataLock& lock_;
};

} // namespace gyvar
