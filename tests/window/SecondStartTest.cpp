// Starting the program twice: the second start ends with exit code 0 without a window of its own
// and asks the first to come to the front.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

#include "window/AppOptions.h"
#include "window/InstanceLock.h"
#include "window/SingleInstance.h"
#include "window/MainWindow.h"
#include "support/TempDir.h"

namespace {

// The program under test: the one built beside this test, or the copy GYVAR_BINARY names (test.sh
// runs the tests as another user from a copy of the build).
QString programPath()
{
    return qEnvironmentVariable("GYVAR_BINARY", QStringLiteral(GYVAR_BINARY));
}

QProcessEnvironment programEnvironment(const QString& instanceName)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("GYVAR_INSTANCE_NAME"), instanceName);
    return env;
}

TEST(SecondStart, EndsWithExitCodeZeroWhileTheFirstRuns)
{
    const QString name = QStringLiteral("gyvar-second-start-") + QUuid::createUuid().toString(QUuid::Id128);
    const QStringList args{QStringLiteral("--only-ports"), QStringLiteral("--port"),
                           QStringLiteral("/nonexistent/gyvar-test")};

    QProcess first;
    first.setProcessEnvironment(programEnvironment(name));
    first.start(programPath(), args);
    ASSERT_TRUE(first.waitForStarted(10000));

    // Wait until the first instance listens.
    bool listening = false;
    for (int i = 0; i < 200 && !listening; ++i) {
        listening = gyvar::SingleInstance(name).notifyRunning(100);
        if (!listening) QThread::msleep(50);
    }
    ASSERT_TRUE(listening);

    QProcess second;
    second.setProcessEnvironment(programEnvironment(name));
    second.start(programPath(), args);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);  // the first is untouched and still there

    first.kill();
    first.waitForFinished(5000);
}

// Two starts a moment apart, as a double click does, with what the program tells about its start.
QProcessEnvironment talkativeEnvironment(const QString& instanceName)
{
    QProcessEnvironment env = programEnvironment(instanceName);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("gyvar.start.info=true"));
    return env;
}

// Both are started together, round after round. Each round exactly one of them builds a window;
// the other brings that window forward and ends with exit code 0. The survivor is then killed, as
// a crash would end it, so every later round also starts over a stale lock and socket.
TEST(SecondStart, TwoStartsTogetherLeaveOneWindow)
{
    const QString name = QStringLiteral("gyvar-double-start-") + QUuid::createUuid().toString(QUuid::Id128);
    const QStringList args{QStringLiteral("--only-ports")};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QProcess a;
        QProcess b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessEnvironment(talkativeEnvironment(name));
            p->setProcessChannelMode(QProcess::SeparateChannels);
        }
        a.start(programPath(), args);
        b.start(programPath(), args);
        ASSERT_TRUE(a.waitForStarted(10000));
        ASSERT_TRUE(b.waitForStarted(10000));

        // One of them ends soon; the other keeps its window.
        QProcess* ended = nullptr;
        for (int i = 0; i < 400 && !ended; ++i) {
            if (a.waitForFinished(25)) ended = &a;
            else if (b.waitForFinished(25)) ended = &b;
        }
        ASSERT_NE(ended, nullptr) << "both programs keep running";
        QProcess* survivor = ended == &a ? &b : &a;
        const QString endedLog = QString::fromLocal8Bit(ended->readAllStandardError());
        EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit) << endedLog.toStdString();
        EXPECT_EQ(ended->exitCode(), 0) << endedLog.toStdString();
        EXPECT_FALSE(endedLog.contains(QStringLiteral("window shown"))) << endedLog.toStdString();
        EXPECT_TRUE(endedLog.contains(QStringLiteral("the running window was asked to come forward")))
            << endedLog.toStdString();

        // The survivor showed one window and brought it forward when asked.
        QString log;
        for (int i = 0; i < 200 && !log.contains(QStringLiteral("restore message")); ++i) {
            survivor->waitForReadyRead(50);
            log += QString::fromLocal8Bit(survivor->readAllStandardError());
        }
        EXPECT_EQ(survivor->state(), QProcess::Running) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("window shown")), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("restore message"))) << log.toStdString();

        survivor->kill();
        survivor->waitForFinished(5000);
    }
}

// A start that holds the lock but never answers (hung before it could listen): a later start does
// not build a second window; it tells the pilot in a box, as every start-up error is told.
TEST(SecondStart, LockHeldByAStartThatNeverAnswersIsToldInABox)
{
    const QString name = QStringLiteral("gyvar-hung-start-") + QUuid::createUuid().toString(QUuid::Id128);
    gyvar::InstanceLock held(gyvar::SingleInstance::lockPath(name));
    ASSERT_EQ(held.tryLock(), gyvar::InstanceLock::Result::Taken);

    QProcess p;
    p.setProcessEnvironment(talkativeEnvironment(name));
    p.start(programPath(), {QStringLiteral("--only-ports")});
    ASSERT_TRUE(p.waitForStarted(10000));
    QString log;
    for (int i = 0; i < 600 && !log.contains(QStringLiteral("start-up error shown")); ++i) {
        p.waitForReadyRead(50);
        log += QString::fromLocal8Bit(p.readAllStandardError());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("start-up error shown"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("does not answer"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("window shown"))) << log.toStdString();
    // The box waits for the pilot.
    EXPECT_FALSE(p.waitForFinished(500));
    p.kill();
    p.waitForFinished(5000);
}

TEST(SecondStart, RestoreMessageBringsAMinimisedWindowBack)
{
    TempDir dir;
    gyvar::AppOptions o;
    o.executable = dir.file("gyvar");
    o.autoScan = false;
    o.systemPorts = false;
    gyvar::MainWindow window(o);
    window.show();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.handleInstanceMessage(12345);  // other messages are not ours
    EXPECT_TRUE(window.isMinimized());
    window.handleInstanceMessage(gyvar::SingleInstance::kRestoreMessage);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
