#include "window/FormLook.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "window/FileDialogTexts.h"

namespace gyvar::FormLook {

void styleTabs(QTabWidget& pages)
{
    // The form sets the document mode before the tabs are added; set here, it would lay them all
    // out again.
    pages.tabBar()->setDrawBase(false);
    // Without the frame nothing paints the pages' ground, and the about panel beneath would show
    // through.
    pages.setAutoFillBackground(true);
    pages.tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #dfeefb; color: black; border: 1px solid; padding: 3px 12px;"
        " margin: 2px 3px 2px 0; border-color: #ffffff #7a8aa8 #7a8aa8 #ffffff; }"
        "QTabBar::tab:hover { background: #eef6fd; }"
        "QTabBar::tab:selected { background: #c4d6f0; border-color: #7a8aa8 #ffffff #ffffff #7a8aa8; }"));
}

void frameWindow(QWidget& window)
{
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(784, 576);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

FileDialogTexts* makeSaveDialog(QObject* parent)
{
    auto* d = new FileDialogTexts(FileDialogTexts::Kind::Save, QStringLiteral("SaveDialog1"), parent);
    d->setTitle(QStringLiteral("Save config to file"));
    d->setFilter(QStringLiteral("Config file (*.cfg)|*.cfg"));
    d->setDefaultSuffix(QStringLiteral(".cfg"));
    d->setFileName(QStringLiteral("myconfig"));
    d->setConfirmOverwrite(true);
    return d;
}

FileDialogTexts* makeOpenDialog(QObject* parent)
{
    auto* d = new FileDialogTexts(FileDialogTexts::Kind::Open, QStringLiteral("OpenDialog1"), parent);
    d->setTitle(QStringLiteral("Load config from file"));
    d->setFilter(QStringLiteral("Config file (*.cfg)|*.cfg"));
    d->setDefaultSuffix(QStringLiteral(".cfg"));
    d->setMustExist(true);
    return d;
}

} // namespace gyvar::FormLook
