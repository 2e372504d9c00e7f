#include "window/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include "base/UserData.h"
#include "window/InstanceChannel.h"
#include "window/InstanceLock.h"

namespace gyvar {

Q_LOGGING_CATEGORY(lcStart, "gyvar.start", QtWarningMsg)

namespace {

QString fromPath(const std::filesystem::path& p) { return QString::fromStdU16String(p.u16string()); }

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)), serverName_(serverName(name_))
{
    const QString lock = lockPath(name_);
    if (lock.isEmpty()) return;
    lock_ = std::make_unique<InstanceLock>(lock);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a start that takes the lock next must not find it.
    delete channel_;
}

QString SingleInstance::defaultName()
{
    const QByteArray forced = qgetenv("GYVAR_INSTANCE_NAME");
    if (!forced.isEmpty()) return QString::fromLocal8Bit(forced);
    // One name per user on every platform: the home folder stands for the user.
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("TVOQ_GYVAR_CFG_APP-") + QString::fromLatin1(user);
}

QString SingleInstance::lockPath(const QString& name)
{
    const std::filesystem::path folder = UserData::runtimeFolder().folder;
    if (folder.empty()) return {};
    return fromPath(folder / std::filesystem::path(name.toStdU16String() + u".lock"));
}

QString SingleInstance::serverName(const QString& name)
{
    const std::filesystem::path folder = UserData::runtimeFolder().folder;
    if (folder.empty()) return {};
    return QString::fromStdString(UserData::localSocketName(folder, name.toStdString()));
}

InstanceLock::Result SingleInstance::tryLock()
{
    return lock_ ? lock_->tryLock() : InstanceLock::Result::Unavailable;
}

qint64 SingleInstance::lockHolder() const { return lock_ ? lock_->holderPid() : 0; }

SingleInstance::Outcome SingleInstance::start(std::function<void(int)> onMessage, int waitMs)
{
    if (!lock_) {
        qCWarning(lcStart).noquote() << "no private runtime folder (" << QString::fromStdString(UserData::runtimeFolder().note)
                                     << "); running without the one-instance rule";
        return Outcome::Unguarded;
    }
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const InstanceLock::Result lock = tryLock();
        if (lock == InstanceLock::Result::Taken) {
            if (!listen(std::move(onMessage))) qCWarning(lcStart) << "cannot listen on" << name_;
            qCInfo(lcStart) << "first start: listening on" << name_;
            return Outcome::First;
        }
        if (lock == InstanceLock::Result::Unavailable) {
            qCWarning(lcStart) << "no lock file at" << lockPath(name_) << "; running without the one-instance rule";
            return Outcome::Unguarded;
        }
        if (notifyRunning(200)) {
            qCInfo(lcStart) << "the running window was asked to come forward";
            return Outcome::Notified;
        }
        // The holder took the lock a moment ago and listens right after.
        if (deadline.hasExpired()) return Outcome::NoAnswer;
        QThread::msleep(50);
    }
}

bool SingleInstance::notifyRunning(int timeoutMs) const
{
    if (serverName_.isEmpty()) return false;
    // The message number with both parameters 0, as a line of text.
    return InstanceChannel::send(serverName_, QByteArray::number(kRestoreMessage) + " 0 0\n", timeoutMs);
}

bool SingleInstance::listen(std::function<void(int)> onMessage)
{
    // Whoever holds the lock owns the name: a socket found there now is a leftover of a crashed
    // run and may go. Without the lock it belongs to a live instance and is never touched.
    if (tryLock() != InstanceLock::Result::Taken) return false;
    onMessage_ = std::move(onMessage);
    if (!channel_) {
        channel_ = new InstanceChannel(this);
        connect(channel_, &InstanceChannel::lineReceived, this, &SingleInstance::takeLine);
    }
    if (channel_->isListening() || channel_->listen(serverName_)) return true;
    InstanceChannel::remove(serverName_);
    return channel_->listen(serverName_);
}

void SingleInstance::takeLine(const QByteArray& line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    bool ok = false;
    const int message = words.value(0).toInt(&ok);
    if (ok && onMessage_) onMessage_(message);
}

} // namespace gyvar
