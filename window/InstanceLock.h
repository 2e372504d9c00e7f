#pragma once
// The lock that decides which of two starts a moment apart runs the program. It lives in a file
// in the user's private runtime folder and is held for the whole run. One implementation file per
// platform, picked by CMake:
// - POSIX: flock() on the file. The kernel lets go of it when the holder ends in any way, crash
//   included, so a lock can never go stale, and the file is never synced to disk: a lock has no
//   use after the machine restarts. (Qt's lock file synced it at every start, a journal commit of
//   up to a millisecond where the runtime folder lies on disk.)
// - Windows: Qt's lock file, which knows a dead holder by its process.
//
// Errors: tryLock() answers Unavailable when no lock can be made at the path (no such folder, no
// rights); the caller then runs without the one-instance rule. Nothing throws.

#include <QString>

#include <memory>

namespace gyvar {

class InstanceLock {
public:
    enum class Result {
        Taken,          // this object holds the lock (also when it already did)
        HeldElsewhere,  // another live process, or another object in this one, holds it
        Unavailable,    // no lock can be made at the path
    };

    explicit InstanceLock(const QString& path);
    // Lets go of the lock if held; the file goes with it.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result tryLock();
    bool isLocked() const;
    // The process that holds the lock as its file tells it; 0 when not known.
    qint64 holderPid() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace gyvar
