/*
 * Fills the status bar from each link snapshot: the state's words, fetched once at construction,
 * the receive thread's status line, and, only while connected, the unit's type and whether the
 * sixth page shows. Every change goes through the if-changed helpers.
 */
#include "window/LinkStatusView.h"

#include <string_view>

#include "record/UnitType.h"
#include "window/PilotMessages.h"
#include "window/QuietUpdates.h"
#include "ui_mainwindow.h"

namespace gyvar {

LinkStatusView::LinkStatusView(Ui::MainWindow& ui, const PilotMessages& messages) : ui_(ui)
{
    // Each text is stored at its state's enum value; any state not set here shows an empty string.
    const auto set = [&](LinkState state, CommonString id) {
        texts_[static_cast<std::size_t>(state)] = messages.text(id);
    };
    set(LinkState::Connected, CommonString::Connected);
    set(LinkState::NoDevice, CommonString::NoDevice);
    set(LinkState::Connecting, CommonString::Connecting);
    set(LinkState::NoAdapter, CommonString::NoAdapter);
}

void LinkStatusView::show(const LinkSnapshot& link, bool razoMode)
{
    setTextIfChanged(ui_.StatusBarText1, text(link.state));
    if (link.state == LinkState::Connected) {
        // Only a connected snapshot's record is read for the type; otherwise the label is hidden.
        const std::string_view type = unitTypeText(link.record[kUnitTypeOffset]);
        setTextIfChanged(ui_.Type, QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
        setVisibleIfChanged(ui_.Type, true);
        const int razoTab = ui_.Configs->indexOf(ui_.TabSheet6);
        // Like the if-changed helpers, the tab is touched only when its visibility differs from
        // the mode.
        if (ui_.Configs->isTabVisible(razoTab) != razoMode) ui_.Configs->setTabVisible(razoTab, razoMode);
    } else {
        setVisibleIfChanged(ui_.Type, false);
    }
    setTextIfChanged(ui_.StatusBarText2, QString::fromStdString(link.status));
}

} // namespace gyvar
