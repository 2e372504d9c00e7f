// Gyvar: one window, one instance per user.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <memory>

#include "window/AccessibleFactory.h"
#include "window/CommandLine.h"
#include "window/FontWarmUp.h"
#include "window/SingleInstance.h"
#include "window/MainWindow.h"
#include "window/LanguageApplier.h"
#include "session/PortList.h"
#include "sim/VirtualUnit.h"
#include "window/MessagePopup.h"

namespace {

gyvar::UnitType unitType(const QString& name)
{
    if (name == QLatin1String("3A")) return gyvar::UnitType::Type3A;
    if (name == QLatin1String("3D")) return gyvar::UnitType::Type3D;
    return gyvar::UnitType::Razo;
}

// The options that only print and end show no window, so they need no display: a pilot in a
// terminal without one (over ssh) still gets the help, the version or the language template.
void noDisplayForPrintingOptions(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "-v" || a == "--version" || a == "--lang-template") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
}

// Nothing may end the program silently: someone who starts it from an icon has no terminal, so
// the reason is shown in a box as well, while the application still exists to show it.
void showStartupError(const QString& text)
{
    std::fprintf(stderr, "Gyvar: %s\n", text.toLocal8Bit().constData());
    qCInfo(gyvar::lcStart) << "start-up error shown:" << text;
    QMessageBox::critical(nullptr, QStringLiteral("Gyvar"), text);
}

int run(gyvar::CommandLine& cmd)
{
    if (cmd.langTemplate) {
        // The English texts, whatever language file lies beside the program: the window is built
        // as if the program stood alone in an empty folder, with no settings of the pilot's own.
        QTemporaryDir alone;
        gyvar::AppOptions quiet = cmd.app;
        quiet.executable = std::filesystem::path(alone.path().toStdU16String()) / "gyvar";
        quiet.autoScan = false;
        quiet.systemPorts = false;
        quiet.folders = gyvar::SearchFolders::none();
        gyvar::MainWindow window(quiet);
        std::fputs(gyvar::LanguageApplier::languageTemplate(window).c_str(), stdout);
        return 0;
    }

    // Before anything else: who is first. A later start only brings the running window forward.
    // Messages are handled in the event loop, so the window exists by the time one is served; the
    // pointer turns null once the window has gone at the end.
    QPointer<gyvar::MainWindow> target;
    gyvar::SingleInstance instance;
    const auto outcome = instance.start([&target](int message) {
        qCInfo(gyvar::lcStart) << "restore message" << message;
        if (target) target->handleInstanceMessage(message);
    });
    if (outcome == gyvar::SingleInstance::Outcome::Notified) return 0;
    if (outcome == gyvar::SingleInstance::Outcome::NoAnswer) {
        showStartupError(QStringLiteral("Gyvar is already starting (process %1) but does not answer. "
                                        "End that process, then start Gyvar again.")
                             .arg(instance.lockHolder()));
        return 1;
    }

    cmd.app.folders = gyvar::SearchFolders::fromEnvironment();

    // The virtual unit stands in for cable and unit; its device is tried first.
    std::unique_ptr<gyvar::VirtualUnit> unit;
    if (cmd.simulate) {
        unit = std::make_unique<gyvar::VirtualUnit>(unitType(*cmd.simulate));
        cmd.app.firstPorts.insert(cmd.app.firstPorts.begin(), unit->devicePath());
    }

    // The window shows before the hidden pages' controls are made.
    cmd.app.pagesAfterFirstPaint = true;
    auto* window = new gyvar::MainWindow(cmd.app);
    target = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    qCInfo(gyvar::lcStart) << "window shown";
    // The popup is made after the window is on the screen, before the event loop runs: nothing can
    // ask for it earlier, and the window appears sooner.
    auto* msgBox = new gyvar::MessagePopup();
    window->setMessagePopup(msgBox);
    QObject::connect(window, &QObject::destroyed, msgBox, &QObject::deleteLater);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    gyvar::FontWarmUp::start();
    noDisplayForPrintingOptions(argc, argv);
    QApplication app(argc, argv);
    // The name decides the per-user data folder (backups): ~/.local/share/gyvar on Linux.
    QApplication::setApplicationName(QStringLiteral("gyvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gyvar"));
    QApplication::setApplicationVersion(QStringLiteral(GYVAR_VERSION));
    // Before any window: the bridge to a screen reader may ask for a control while it is built.
    gyvar::AccessibleFactory::install();

    gyvar::CommandLine cmd = gyvar::CommandLine::parse(QApplication::arguments(), QApplication::applicationFilePath());
    if (cmd.exitNow) {
        std::fputs(cmd.output.toLocal8Bit().constData(), cmd.exitCode == 0 ? stdout : stderr);
        return cmd.exitCode;
    }
    try {
        return run(cmd);
    } catch (const std::exception& e) {
        showStartupError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
