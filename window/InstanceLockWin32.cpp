// The Windows side of InstanceLock: Qt's lock file, held for the whole run. Only a dead holder
// makes it stale, never its age.

#include "window/InstanceLock.h"

#include <QLockFile>

namespace gyvar {

struct InstanceLock::Private {
    explicit Private(const QString& path) : file(path), usable(!path.isEmpty()) { file.setStaleLockTime(0); }
    QLockFile file;
    const bool usable;  // a lock file needs a name
};

InstanceLock::InstanceLock(const QString& path) : d_(std::make_unique<Private>(path)) {}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::isLocked() const { return d_->file.isLocked(); }

InstanceLock::Result InstanceLock::tryLock()
{
    if (!d_->usable) return Result::Unavailable;
    if (d_->file.isLocked() || d_->file.tryLock(0)) return Result::Taken;
    return d_->file.error() == QLockFile::LockFailedError ? Result::HeldElsewhere : Result::Unavailable;
}

qint64 InstanceLock::holderPid() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    return d_->file.getLockInfo(&pid, &host, &app) ? pid : 0;
}

} // namespace gyvar
