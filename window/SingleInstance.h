#pragma once
// One Gyvar per user. Linux has no window classes to look for, so the running program listens on
// a local socket named after its window class and the user; a second start sends it the restore
// message and ends.
//
// The lock and the socket lie in the user's runtime folder (UserData::runtimeFolder), which no
// other user can enter: in a shared temporary folder, under a name anyone can work out, another
// user could hold the lock and keep Gyvar from starting, or listen first and take its messages.
// Without such a folder the program runs without the one-instance rule and says why.
//
// Two starts a moment apart (a double click) must not both win: a per-user lock file decides who
// is first before anything else is done, and only the holder of the lock listens, or removes a
// socket that a crashed run left behind. The lock knows when its holder has died, so a crash never
// keeps the program from starting again.

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "window/InstanceLock.h"

namespace gyvar {

class InstanceChannel;

// What the program tells about its start (off unless enabled, e.g. QT_LOGGING_RULES="gyvar.start.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcStart)

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The private message a later start sends to the running program: restore and come forward.
    static constexpr int kRestoreMessage = 34002;

    enum class Outcome {
        First,     // this start holds the lock and listens: it runs the program
        Notified,  // another instance runs and was sent the restore message: end with exit code 0
        NoAnswer,  // another live start holds the lock but never answered
        Unguarded, // no private runtime folder, or no lock file in it: run without the rule
    };

    // `name` defaults to "TVOQ_GYVAR_CFG_APP-" and a tag of the user; GYVAR_INSTANCE_NAME overrides it (tests).
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();
    // The lock file that belongs to `name`, in the runtime folder; empty without one.
    static QString lockPath(const QString& name);
    // The name the socket of `name` is listened on and reached by (a path in the runtime folder
    // on POSIX); empty without a runtime folder.
    static QString serverName(const QString& name);

    // Takes the lock and listens, or sends the running instance the restore message. A start that
    // finds the lock held but nobody listening yet (the other start is a moment ahead) asks again
    // until `waitMs` has passed.
    Outcome start(std::function<void(int)> onMessage, int waitMs = 5000);
    // The process that holds the lock, when known (for telling the pilot).
    qint64 lockHolder() const;

    // True when another instance answered and was sent the restore message.
    bool notifyRunning(int timeoutMs = 1000) const;
    // Takes the lock if it is free and starts listening; `onMessage` gets each message number a
    // later start sends. False while another instance holds the lock.
    bool listen(std::function<void(int)> onMessage);

private:
    InstanceLock::Result tryLock();
    void takeLine(const QByteArray& line);

    QString name_;
    QString serverName_;
    std::unique_ptr<InstanceLock> lock_;  // none without a runtime folder
    InstanceChannel* channel_ = nullptr;
    std::function<void(int)> onMessage_;
};

} // namespace gyvar
