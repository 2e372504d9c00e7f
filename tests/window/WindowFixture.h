#pragma once
// The real main window on the offscreen platform, started from a temporary program folder so that
// its settings and language files are the test's own, with the message popup beside it.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/MainWindow.h"
#include "link/ReceiveThread.h"
#include "sim/VirtualUnit.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "window/MessagePopup.h"

namespace gyvar::testing {

// A unit type as a test name part.
inline std::string unitName(UnitType t)
{
    switch (t) {
    case UnitType::Type3A: return "Unit3A";
    case UnitType::Type3D: return "Unit3D";
    case UnitType::Razo: return "Razo";
    }
    return "Unknown";
}

class WindowFixture : public ::testing::Test {
protected:
    // Each test its own data folder: a window closed with unsaved edits keeps them there, and the
    // next window would announce them in the popup that a later test expects to be hidden.
    WindowFixture() : savedDataHome_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    }
    ~WindowFixture() override { qputenv("XDG_DATA_HOME", savedDataHome_); }

    // Settings file content, written before the window is made (empty: no file).
    std::string settingsText;
    // The link port's set-up after a scan (empty: the program's own).
    std::function<Error(SerialPort&, int, const std::string&, int)> linkSetUp;

    void makeWindow(std::vector<std::string> ports)
    {
        if (!settingsText.empty()) dir.write("gyvar.INI", settingsText);
        AppOptions o;
        o.executable = dir.file("gyvar");
        o.firstPorts = std::move(ports);
        o.autoScan = false;
        o.systemPorts = false;
        o.linkSetUp = linkSetUp;
        window = std::make_unique<MainWindow>(o);
        msgBox = std::make_unique<MessagePopup>();
        window->setMessagePopup(msgBox.get());
        window->show();
    }

    void TearDown() override
    {
        if (msgBox) msgBox->hide();
        window.reset();
        msgBox.reset();
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        auto* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Scans and waits until the link is connected (the unit streams a whole record).
    bool scanAndConnect(int ms = 15000)
    {
        window->scanForCable();
        return pumpUntil([&] { return window->receiveThread().linkState() == LinkState::Connected; }, ms);
    }

    // A window linked to `unit`, its copy of the unit's record current and the link timer run once
    // (so the unit type, the RAZO mode and the RAZO tab are known).
    void connectTo(VirtualUnit& unit)
    {
        makeWindow({unit.devicePath()});
        ASSERT_TRUE(scanAndConnect());
        ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == unit.record(); }));
        window->onLinkTick();
    }

    TempDir dir;
    TempDir data;  // the per-user data folder: backups and kept edits
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MessagePopup> msgBox;

private:
    QByteArray savedDataHome_;
};

} // namespace gyvar::testing
