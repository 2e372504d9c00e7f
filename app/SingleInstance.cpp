/*
 * Keeps one running copy per user through a named local socket. A new start calls notifyRunning
 * first, which writes the restore message number and " 0 0" as one text line. Only if nobody
 * answers does it call listen to take the name itself. The listener passes the first word of each
 * line to the callback as a number.
 */
#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QCryptographicHash>
#include <QDir>

namespace gyvar {

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QByteArray forced = qgetenv("GYVAR_INSTANCE_NAME");
    // A set variable wins outright, so a test can run beside a real instance without reaching it.
    if (!forced.isEmpty()) return QString::fromLocal8Bit(forced);
    // One name per user on every platform: the home folder stands for the user.
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    // The name ends in the first 12 hex digits of the home path's SHA-1, so two users get
    // different names.
    return QStringLiteral("TVOQ_GYVAR_CFG_APP-") + QString::fromLatin1(user);
}

bool SingleInstance::notifyRunning(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // The message number with both parameters 0, as a line of text.
    socket.write(QByteArray::number(kRestoreMessage) + " 0 0\n");
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // Waits only when the disconnect did not finish at once, so the line is flushed before
    // returning.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen(std::function<void(int)> onMessage)
{
    onMessage_ = std::move(onMessage);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (server_->listen(name_)) return true;
    // Nobody answered notifyRunning, so whatever holds the name is a leftover of a crashed run.
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                // readLine(64) takes at most 63 bytes, so a longer line is split and its tail read
                // as a line of its own.
                const QList<QByteArray> words = socket->readLine(64).trimmed().split(' ');
                bool ok = false;
                const int message = words.value(0).toInt(&ok);
                if (ok && onMessage_) onMessage_(message);
            }
        });
    }
}

} // namespace gyvar
