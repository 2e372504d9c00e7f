// The Windows side of InstanceChannel: a named pipe through Qt's local server, kept to the user.

#include "window/InstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace gyvar {

struct InstanceChannel::Private {
    QLocalServer* server = nullptr;
};

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

InstanceChannel::~InstanceChannel()
{
    if (d_->server) d_->server->close();
}

bool InstanceChannel::isListening() const
{
    return d_->server && d_->server->isListening();
}

bool InstanceChannel::listen(const QString& name)
{
    if (!d_->server) {
        d_->server = new QLocalServer(this);
        d_->server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(d_->server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = d_->server->nextPendingConnection()) {
                const auto readLines = [this, socket] {
                    while (socket->canReadLine()) Q_EMIT lineReceived(socket->readLine(64));
                };
                // Each accepted socket deletes itself once the other side disconnects, so
                // short-lived senders leave nothing behind.
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, readLines);
                // The later start may have written its line (and gone) before the socket was taken.
                readLines();
            }
        });
    }
    // A second call reuses the server made above; listening fails and answers false when the name
    // is already served.
    return d_->server->listen(name);
}

void InstanceChannel::remove(const QString& name)
{
    QLocalServer::removeServer(name);
}

bool InstanceChannel::send(const QString& name, const QByteArray& line, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    // No server under the name within the timeout means no running instance to tell: the caller
    // gets false.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(line);
    // waitForBytesWritten can answer false when the bytes already left during write(); an empty
    // write buffer still counts as sent.
    const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    // Disconnecting may finish at once, with nothing left to wait for; otherwise the data is given
    // time to flush.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return sent;
}

} // namespace gyvar
