#pragma once
// The link as the status bar shows it: the state in the window's language, the receive thread's
// status line, the unit's type, and the sixth page for the one unit type that has it.

#include <QString>
#include <array>

#include "link/LinkState.h"
#include "link/ReceiveThread.h"

namespace Ui {
class MainWindow;
}

namespace gyvar {

class PilotMessages;

class LinkStatusView {
public:
    // The words for each state are taken once, here, in the language just read.
    LinkStatusView(Ui::MainWindow& ui, const PilotMessages& messages);

    QString text(LinkState state) const { return texts_.at(static_cast<std::size_t>(state)); }
    void show(const LinkSnapshot& link, bool razoMode);

private:
    Ui::MainWindow& ui_;
    std::array<QString, kLinkStateCount> texts_;  // indexed by LinkState
};

} // namespace gyvar
