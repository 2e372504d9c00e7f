#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "window/InstanceChannel.h"
#include "support/Pump.h"
#include "support/TempDir.h"

using gyvar::InstanceChannel;
using gyvar::testing::pumpFor;
using gyvar::testing::pumpUntil;

namespace {

// A later start as the listener sees it: a raw client that writes what the case says.
int connectTo(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// True once the listener has closed its end (the client reads the end of the stream).
bool closedByListener(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}

struct Written {
    const char* what;
    std::vector<QByteArray> writes;  // one send each, the event loop run between them
    bool clientGoes;                  // the client closes after its last write
    QList<QByteArray> lines;          // what the listener hands on, in order
    bool cutOff;                      // the listener drops the client
};

TEST(InstanceChannel, LinesAsAClientWritesThem)
{
    const QByteArray longLine = QByteArray(100, 'x') + '\n';
    const Written cases[] = {
        {"the restore message", {"34002 0 0\n"}, true, {"34002 0 0\n"}, false},
        {"two lines in one write", {"1 0 0\n2 0 0\n"}, true, {"1 0 0\n", "2 0 0\n"}, false},
        {"a line in two writes", {"34002 ", "0 0\n"}, false, {"34002 0 0\n"}, false},
        {"a long line in pieces of 63", {longLine}, true, {longLine.left(63), longLine.mid(63)}, false},
        {"an unended line of a client that goes", {"34002 0 0"}, true, {}, false},
        {"a line after an unended rest", {"7 0 0\n34002"}, true, {"7 0 0\n"}, false},
        {"an unended line past 4096 bytes", {QByteArray(5000, 'y')}, false, {}, true},
        {"the same, in small writes", {QByteArray(3000, 'y'), QByteArray(3000, 'y')}, false, {}, true},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("channel").string();
        InstanceChannel channel;
        ASSERT_TRUE(channel.listen(QString::fromStdString(path)));
        QList<QByteArray> got;
        QObject::connect(&channel, &InstanceChannel::lineReceived, [&](const QByteArray& l) { got << l; });

        const int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        for (const QByteArray& w : c.writes) {
            ASSERT_TRUE(writeAll(fd, w));
            pumpFor(20);
        }
        if (c.clientGoes) ::close(fd);
        if (c.cutOff) {
            EXPECT_TRUE(pumpUntil([&] { return closedByListener(fd); }, 5000));
        } else {
            EXPECT_TRUE(pumpUntil([&] { return got.size() >= c.lines.size(); }, 5000));
            pumpFor(50);  // and nothing more
            if (!c.clientGoes) {
                EXPECT_FALSE(closedByListener(fd));
            }
        }
        EXPECT_EQ(got, c.lines);
        if (!c.clientGoes) ::close(fd);

        // Whatever one client did, the next one is heard.
        got.clear();
        EXPECT_TRUE(InstanceChannel::send(QString::fromStdString(path), "34002 0 0\n", 2000));
        EXPECT_TRUE(pumpUntil([&] { return !got.isEmpty(); }, 5000));
        EXPECT_EQ(got, QList<QByteArray>{"34002 0 0\n"});
    }
}

TEST(InstanceChannel, SendReachesNobodyWhereNobodyListens)
{
    TempDir dir;
    EXPECT_FALSE(InstanceChannel::send(QString::fromStdString(dir.file("nobody").string()), "34002 0 0\n", 200));
    // A plain file where the socket would be.
    EXPECT_FALSE(InstanceChannel::send(QString::fromStdString(dir.write("plain", "x").string()), "34002 0 0\n", 200));
    InstanceChannel channel;
    EXPECT_FALSE(channel.listen(QString::fromStdString(dir.file("plain").string())));  // left alone
    EXPECT_FALSE(channel.isListening());
}

} // namespace
