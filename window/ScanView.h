#pragma once
// The search for the cable as the pilot sees it: the "Scan" box with its button and progress bar
// while the search runs, gone once the unit is found and its port set up, and a message saying why
// when it was not.

#include <QString>
#include <functional>

#include "link/CableScan.h"
#include "session/UnitSession.h"

namespace Ui {
class MainWindow;
}

namespace gyvar {

class PilotMessages;

class ScanView {
public:
    ScanView(Ui::MainWindow& ui, const PilotMessages& messages) : ui_(ui), messages_(messages) {}

    // The box as the search starts: the bar empty and shown, the button greyed.
    void begin();
    // The search's hooks: the bar moves with each port, messages are processed between ports, and
    // `stopRequested` ends the search.
    ScanHooks hooks(std::function<bool()> stopRequested);
    // The box after the search, and the message for a search that found no usable unit.
    void end(const FindResult& result);

    // Why a port the pilot may have meant could not be used.
    QString refusedPortHint(const PortTrouble& trouble) const;

private:
    Ui::MainWindow& ui_;
    const PilotMessages& messages_;
    int barWidth_ = 0;
};

} // namespace gyvar
