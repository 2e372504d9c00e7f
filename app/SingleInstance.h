#pragma once
// One Gyvar per user. Linux has no window classes to look for, so the running program listens on
// a local socket named after its window class and the user; a second start sends it the restore
// message and ends. A socket left behind by a crashed run is removed, never obeyed.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace gyvar {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestoreMessage = 34002;

    // `name` defaults to "TVOQ_GYVAR_CFG_APP-" and a tag of the user; GYVAR_INSTANCE_NAME overrides it (tests).
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // True when another instance answered and was sent the restore message.
    bool notifyRunning(int timeoutMs = 1000) const;
    // Starts listening; `onMessage` gets each message number a later start sends.
    bool listen(std::function<void(int)> onMessage);

private:
    void acceptConnection();

    QString name_;
    QLocalServer* server_ = nullptr;
    std::function<void(int)> onMessage_;
};

} // namespace gyvar
