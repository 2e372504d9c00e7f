// The POSIX side of InstanceLock: flock() on a file in the runtime folder.

#include "window/InstanceLock.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gyvar {

struct InstanceLock::Private {
    QByteArray path;
    int fd = -1;
};

InstanceLock::InstanceLock(const QString& path) : d_(std::make_unique<Private>())
{
    d_->path = path.toLocal8Bit();
}

InstanceLock::~InstanceLock()
{
    if (d_->fd < 0) return;
    // Removed while still held: a start that opened the file before this finds, once it has the
    // lock, that its file is no longer the one at the path, and tries again.
    ::unlink(d_->path.constData());
    ::close(d_->fd);
}

bool InstanceLock::isLocked() const { return d_->fd >= 0; }

InstanceLock::Result InstanceLock::tryLock()
{
    if (d_->fd >= 0) return Result::Taken;
    if (d_->path.isEmpty()) return Result::Unavailable;
    // A holder that removes the file between our open and our lock leaves us holding a lock on a
    // file nobody else can find; that is seen and the file at the path is taken instead. Three
    // rounds are plenty: each lost one means another start came and went in between.
    for (int round = 0; round < 3; ++round) {
        const int fd = ::open(d_->path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
        }
        struct stat held {};
        struct stat there {};
        if (::fstat(fd, &held) == 0 && ::stat(d_->path.constData(), &there) == 0 && held.st_dev == there.st_dev &&
            held.st_ino == there.st_ino) {
            // Who holds it, for a later start that finds it held and gets no answer; the lock
            // holds without it.
            const std::string pid = std::to_string(::getpid()) + "\n";
            [[maybe_unused]] const bool told =
                ::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
            d_->fd = fd;
            return Result::Taken;
        }
        ::close(fd);
    }
    return Result::HeldElsewhere;
}

qint64 InstanceLock::holderPid() const
{
    const int fd = ::open(d_->path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long long pid = std::strtoll(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

} // namespace gyvar
