// The POSIX side of InstanceChannel: a Unix domain socket, watched by the event loop.

#include "window/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace gyvar {

namespace {

// The longest piece of a line handed on at once, as Qt's readLine(64) gave it.
constexpr qsizetype kLongestPiece = 63;
// A message is a dozen bytes; a client whose unended line outgrows this is cut off.
constexpr qsizetype kLongestUnendedLine = 4096;

bool addressOf(const QString& name, sockaddr_un& addr)
{
    const QByteArray path = name.toLocal8Bit();
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int r = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, 1 << 30)));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

} // namespace

struct InstanceChannel::Private {
    struct Client {
        QSocketNotifier* notifier = nullptr;
        QByteArray pending;
    };

    InstanceChannel* q = nullptr;
    int listenFd = -1;
    QByteArray path;
    QSocketNotifier* incoming = nullptr;
    std::map<int, Client> clients;

    void accept();
    void read(int fd);
    void drop(int fd);
    void close();
};

void InstanceChannel::Private::accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // nothing more waiting (or a client gone before it was taken)
        }
        Client& c = clients[fd];
        c.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, q);
        QObject::connect(c.notifier, &QSocketNotifier::activated, q, [this, fd] { read(fd); });
        // The later start may have written its line, and gone, before it was taken.
        read(fd);
    }
}

void InstanceChannel::Private::read(int fd)
{
    for (;;) {
        const auto it = clients.find(fd);
        if (it == clients.end()) return;  // closed while a line was handed on
        char buf[512];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) drop(fd);
            return;
        }
        QByteArray& pending = it->second.pending;
        pending.append(buf, static_cast<qsizetype>(n));
        // Each whole line, in pieces of at most 63 bytes; an unended rest waits for more.
        for (;;) {
            const qsizetype end = pending.indexOf('\n');
            if (end < 0) break;
            const qsizetype take = std::min(end + 1, kLongestPiece);
            const QByteArray line = pending.left(take);
            pending.remove(0, take);
            Q_EMIT q->lineReceived(line);
            if (clients.find(fd) == clients.end()) return;  // closed meanwhile
        }
        // A rest this long is no message of a later start: it would only grow in memory.
        if (pending.size() > kLongestUnendedLine) {
            drop(fd);
            return;
        }
    }
}

void InstanceChannel::Private::drop(int fd)
{
    const auto it = clients.find(fd);
    if (it == clients.end()) return;
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();
    clients.erase(it);
    ::close(fd);
}

void InstanceChannel::Private::close()
{
    while (!clients.empty()) drop(clients.begin()->first);
    if (listenFd < 0) return;
    delete incoming;
    incoming = nullptr;
    ::close(listenFd);
    listenFd = -1;
    // The socket file goes with the server, as Qt's local server removes it.
    ::unlink(path.constData());
    path.clear();
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent), d_(std::make_unique<Private>())
{
    d_->q = this;
}

InstanceChannel::~InstanceChannel()
{
    d_->close();
}

bool InstanceChannel::isListening() const
{
    return d_->listenFd >= 0;
}

bool InstanceChannel::listen(const QString& name)
{
    if (isListening()) return false;
    sockaddr_un addr{};
    if (!addressOf(name, addr)) return false;
    const int fd = newSocket();
    if (fd < 0) return false;
    // bind() refuses a name where something lies already: that is left alone.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    // For the user alone, as Qt's UserAccessOption made it (the folder is the user's alone too).
    if (::chmod(addr.sun_path, S_IRWXU) != 0 || ::listen(fd, 50) != 0) {
        ::close(fd);
        ::unlink(addr.sun_path);
        return false;
    }
    d_->listenFd = fd;
    d_->path = QByteArray(addr.sun_path);
    d_->incoming = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(d_->incoming, &QSocketNotifier::activated, this, [this] { d_->accept(); });
    return true;
}

void InstanceChannel::remove(const QString& name)
{
    sockaddr_un addr{};
    if (addressOf(name, addr)) ::unlink(addr.sun_path);
}

bool InstanceChannel::send(const QString& name, const QByteArray& line, int timeoutMs)
{
    sockaddr_un addr{};
    if (!addressOf(name, addr)) return false;
    const int fd = newSocket();
    if (fd < 0) return false;
    const QDeadlineTimer deadline(timeoutMs);
    bool connected = false;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            connected = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            int err = 0;
            socklen_t len = sizeof err;
            connected = waitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            break;
        }
        // A full queue of connections: the listener takes them as its event loop runs.
        if (errno == EAGAIN && !deadline.hasExpired()) {
            QThread::msleep(10);
            continue;
        }
        break;  // nobody listens there (or nothing lies there)
    }
    qsizetype sent = 0;
    while (connected && sent < line.size()) {
        const ssize_t n = ::send(fd, line.constData() + sent, static_cast<std::size_t>(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) break;
        } else {
            break;
        }
    }
    ::close(fd);
    return connected && sent == line.size();
}

} // namespace gyvar
