// Gyvar: one window, one instance per user.

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/TVOQ_GYVAR_CFG_APP.h"
#include "lang/LanguageApplier.h"
#include "link/PortList.h"
#include "sim/VirtualUnit.h"
#include "ui/TFormMsgBox.h"

namespace {

gyvar::UnitType unitType(const QString& name)
{
    if (name == QLatin1String("3A")) return gyvar::UnitType::Type3A;
    if (name == QLatin1String("3D")) return gyvar::UnitType::Type3D;
    return gyvar::UnitType::Razo;
}

int run(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name decides the per-user data folder (backups): ~/.local/share/gyvar on Linux.
    QApplication::setApplicationName(QStringLiteral("gyvar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gyvar"));
    QApplication::setApplicationVersion(QStringLiteral(GYVAR_VERSION));

    gyvar::CommandLine cmd = gyvar::CommandLine::parse(QApplication::arguments(), QApplication::applicationFilePath());
    if (cmd.exitNow) {
        std::fputs(cmd.output.toLocal8Bit().constData(), cmd.exitCode == 0 ? stdout : stderr);
        return cmd.exitCode;
    }

    if (cmd.langTemplate) {
        // The English texts, whatever language file lies beside the program: the window is built
        // as if the program stood alone in an empty folder.
        QTemporaryDir alone;
        gyvar::AppOptions quiet = cmd.app;
        quiet.executable = std::filesystem::path(alone.path().toStdString()) / "gyvar";
        quiet.autoScan = false;
        quiet.systemPorts = false;
        gyvar::TVOQ_GYVAR_CFG_APP window(quiet);
        std::fputs(gyvar::LanguageApplier::languageTemplate(window).c_str(), stdout);
        return 0;
    }

    // A second start only brings the running window to the front.
    gyvar::SingleInstance instance;
    if (instance.notifyRunning()) return 0;

    // The virtual unit stands in for cable and unit; its device is tried first.
    std::unique_ptr<gyvar::VirtualUnit> unit;
    if (cmd.simulate) {
        unit = std::make_unique<gyvar::VirtualUnit>(unitType(*cmd.simulate));
        cmd.app.firstPorts.insert(cmd.app.firstPorts.begin(), unit->DevicePath());
    }

    auto* window = new gyvar::TVOQ_GYVAR_CFG_APP(cmd.app);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* msgBox = new gyvar::TFormMsgBox();
    window->setMessageBox(msgBox);
    instance.listen([window](int message) { window->Dispatch(message); });
    QObject::connect(window, &QObject::destroyed, msgBox, &QObject::deleteLater);

    window->show();
    const int rc = QApplication::exec();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        // Nothing may end the program silently: say what stopped it.
        std::fprintf(stderr, "Gyvar: %s\n", e.what());
        if (QApplication::instance()) QMessageBox::critical(nullptr, QStringLiteral("Gyvar"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
