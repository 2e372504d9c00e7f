/*
 * Drives the Scan box through one search. begin() greys the button, empties the strip and keeps
 * the bar's width. The progress hook sizes the strip for each port from that kept width. end()
 * sets the final width and picks one of four outcomes: found and set up hides the box; found but
 * not set up re-enables the button and warns; not found and not stopped re-enables it and tells
 * why; a search the pilot stopped gets no message.
 */
#include "window/ScanView.h"

#include <QCoreApplication>

#include <cerrno>

#include "window/PilotMessages.h"
#include "window/ProgressStrips.h"
#include "ui_mainwindow.h"

namespace gyvar {

void ScanView::begin()
{
    messages_.hide();
    // The width is read once here, so every progress step scales against the same full bar.
    barWidth_ = ui_.ScanProgressBar->width();
    ui_.ScanProgress->resize(0, ui_.ScanProgress->height());
    ui_.ScanProgressBar->setVisible(true);
    ui_.sbScanPort->setEnabled(false);
    ui_.LabelScan->setTitle(messages_.text(CommonString::ScanLinkLine));
}

ScanHooks ScanView::hooks(std::function<bool()> stopRequested)
{
    ScanHooks hooks;
    hooks.stopRequested = std::move(stopRequested);
    hooks.pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    // The lambda captures this, so the ScanView must outlive the search that calls it.
    hooks.progress = [this](int port) {
        ui_.ScanProgress->resize(ProgressStrips::scanWidth(barWidth_, port), ui_.ScanProgress->height());
    };
    return hooks;
}

void ScanView::end(const FindResult& result)
{
    ui_.ScanProgress->resize(ProgressStrips::scanEndWidth(barWidth_), ui_.ScanProgress->height());
    if (result.found && result.setUpError.empty()) {
        ui_.ScanProgressBar->setVisible(false);
        ui_.LabelScan->setVisible(false);
        ui_.sbScanPort->setVisible(false);
    } else if (result.found) {
        ui_.sbScanPort->setEnabled(true);
        messages_.warn(QString::fromStdString(result.setUpError), ui_.sbScanPort);
    } else if (!result.stopped) {
        ui_.sbScanPort->setEnabled(true);
        QString text = messages_.text(CommonString::LinkLineNotFound);
        // Pilots on Linux meet this on their first day: the cable is there but may not be opened.
        if (result.refused) text += QLatin1Char('\n') + refusedPortHint(*result.refused);
        messages_.tell(text, ui_.sbScanPort, 3000);
    }
}

QString ScanView::refusedPortHint(const PortTrouble& trouble) const
{
    const QString device = QString::fromStdString(trouble.device);
    // Permission denied gets its own text with the device as its argument. Any other error gets
    // the in-use text, where the holder becomes " (name)" or, when unknown, an empty argument.
    if (trouble.error == EACCES) return messages_.text(CommonString::PortNoPermission).arg(device);
    const QString holder = trouble.holder.empty()
                               ? QString()
                               : QStringLiteral(" (%1)").arg(QString::fromStdString(trouble.holder));
    return messages_.text(CommonString::PortInUse).arg(device, holder);
}

} // namespace gyvar
