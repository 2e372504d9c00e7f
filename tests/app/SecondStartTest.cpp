// Starting the program twice: the second start ends with exit code 0 without a window of its own
// and asks the first to come to the front.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

#include "app/AppOptions.h"
#include "app/SingleInstance.h"
#include "app/TVOQ_GYVAR_CFG_APP.h"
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
    const QStringList args{QStringLiteral("--port"), QStringLiteral("/nonexistent/gyvar-test")};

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

TEST(SecondStart, RestoreMessageBringsAMinimisedWindowBack)
{
    TempDir dir;
    gyvar::AppOptions o;
    o.executable = dir.file("gyvar");
    o.autoScan = false;
    o.systemPorts = false;
    gyvar::TVOQ_GYVAR_CFG_APP window(o);
    window.show();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.Dispatch(12345);  // other messages are not ours
    EXPECT_TRUE(window.isMinimized());
    window.Dispatch(gyvar::SingleInstance::kRestoreMessage);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
