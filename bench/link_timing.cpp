// Link timings of the real window against the virtual unit on the offscreen platform.
//
//   link_timing connect [runs]   time from the program's start to the link port being opened and
//                                to "Connected", the unit on the first slot, default settings; each
//                                run is a fresh process started by this one
//   link_timing save [runs]      a save's duration against its budget: 500 ms plus the write delay
//                                before each byte written after the handshake
//
// Results go to stdout as a table; medians over the runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "window/MainWindow.h"
#include "record/ParamTable.h"
#include "link/ReceiveThread.h"
#include "sim/VirtualUnit.h"
#include "window/MessagePopup.h"

using namespace gyvar;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// A program folder of its own, so no settings or language file of the developer's is read.
class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gyvar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        // The unit's backups go here too, not into the home of whoever runs the bench.
        ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path executable() const { return path_ / "gyvar"; }
    void settings(const std::string& text) const { std::ofstream(path_ / "gyvar.INI") << text; }

private:
    std::filesystem::path path_;
};

// Runs the event loop, letting it wait (so the window's idle pass runs), until `done` or `ms`.
template <typename Pred>
bool turnUntil(Pred done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// ---- connect: one child process per run -------------------------------------------------------

// The child: starts as the program does (application, unit, window, popup, show) and reports
// milliseconds since `startNs`, the parent's clock reading just before it started this process.
int connectChild(int argc, char** argv, std::int64_t startNs)
{
    QApplication app(argc, argv);
    Folder folder;
    VirtualUnit unit(UnitType::Type3D);
    AppOptions o;
    o.executable = folder.executable();
    o.firstPorts = {unit.devicePath()};
    o.systemPorts = false;
    o.systemPorts = false;
    o.autoScan = true;
    auto window = std::make_unique<MainWindow>(o);
    MessagePopup box;
    window->setMessagePopup(&box);
    auto* status = window->findChild<QLabel*>(QStringLiteral("StatusBarText1"));
    const QString connected = window->statusText(LinkState::Connected);

    double opened = -1;
    double shown = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double ms = static_cast<double>(nowNs() - startNs) / 1e6;
        if (opened < 0 && window->linkPort().isOpen()) opened = ms;
        if (shown < 0 && status->text() == connected) {
            shown = ms;
            QApplication::quit();
        }
    });
    poll.start();
    QTimer::singleShot(15000, &app, &QApplication::quit);
    window->show();
    QApplication::exec();
    std::printf("%.1f %.1f\n", opened, shown);
    return shown < 0 ? 1 : 0;
}

int connectBench(const char* self, int runs)
{
    std::vector<double> opened;
    std::vector<double> shown;
    for (int i = 0; i < runs; ++i) {
        const std::string cmd = std::string("QT_QPA_PLATFORM=offscreen '") + self + "' connect-child " +
                                std::to_string(nowNs()) + " 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return 1;
        double o = -1;
        double s = -1;
        const int got = std::fscanf(p, "%lf %lf", &o, &s);
        ::pclose(p);
        if (got != 2 || s < 0) {
            std::fprintf(stderr, "run %d: no \"Connected\"\n", i + 1);
            continue;
        }
        std::printf("run %2d: link port open %7.1f ms, \"Connected\" %7.1f ms\n", i + 1, o, s);
        opened.push_back(o);
        shown.push_back(s);
    }
    if (shown.empty()) return 1;
    std::printf("median over %zu runs: link port open %.1f ms, \"Connected\" %.1f ms (min %.1f, max %.1f)\n",
                shown.size(), median(opened), median(shown), *std::min_element(shown.begin(), shown.end()),
                *std::max_element(shown.begin(), shown.end()));
    std::printf("floor of the line: one record of %d bytes at %d bytes/s = %.0f ms\n",
                VirtualUnit::kRecordDataBytes + 1, VirtualUnit::kLineBytesPerSecond,
                (VirtualUnit::kRecordDataBytes + 1) * 1000.0 / VirtualUnit::kLineBytesPerSecond);
    return 0;
}

// ---- save: in one process ---------------------------------------------------------------------

// Notes the time of each width the save's progress strip takes: width 5 marks the start of the
// handshake, width 9 its end.
class ProgressClock : public QObject {
public:
    explicit ProgressClock(QWidget* strip) : strip_(strip) { strip_->installEventFilter(this); }
    void reset() { handshakeStart = handshakeEnd = 0; }
    std::int64_t handshakeStart = 0;
    std::int64_t handshakeEnd = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == strip_ && e->type() == QEvent::Resize) {
            if (strip_->width() == 5) handshakeStart = nowNs();
            if (strip_->width() == 9) handshakeEnd = nowNs();
        }
        return false;
    }

private:
    QWidget* strip_;
};

struct SaveCase {
    UnitType type;
    int writeDelay;
    int rxTx;
    int readTimeout;
};

int saveBench(int argc, char** argv, int runs)
{
    QApplication app(argc, argv);
    const SaveCase cases[] = {
        {UnitType::Type3D, 5, 3, 1000},  {UnitType::Type3D, 1, 3, 1000}, {UnitType::Type3D, 0, 3, 1000},
        {UnitType::Razo, 5, 3, 1000},    {UnitType::Type3D, 5, 2, 1000}, {UnitType::Type3D, 5, 2, 50},
        {UnitType::Type3D, 5, 1, 1000},
    };
    std::printf("%-5s %5s %4s %7s | %8s %9s %9s | %11s %11s\n", "unit", "delay", "RxTx", "RdTmo", "budget",
                "save", "handshake", "save/budget", "excl. hs");
    for (const auto& c : cases) {
        Folder folder;
        folder.settings("[Com]\nReadTimeout=" + std::to_string(c.readTimeout) + "\n[Cfg]\nWriteDelay=" +
                        std::to_string(c.writeDelay) + "\nRxTx=" + std::to_string(c.rxTx) + "\n");
        VirtualUnit unit(c.type);
        unit.setEchoHandshake(c.rxTx == 1);
        AppOptions o;
        o.executable = folder.executable();
        o.firstPorts = {unit.devicePath()};
        o.systemPorts = false;
        o.systemPorts = false;
        o.autoScan = false;
        MainWindow window(o);
        window.show();
        window.scanForCable();
        if (!turnUntil([&] { return window.receiveThread().linkState() == LinkState::Connected && window.razoMode() == (c.type == UnitType::Razo); },
                       15000)) {
            std::fprintf(stderr, "no link\n");
            return 1;
        }
        window.loadFromUnit();
        ProgressClock clock(window.findChild<QWidget*>(QStringLiteral("SaveProgress")));

        const std::size_t params = paramList(c.type == UnitType::Razo).size();
        const double afterHandshake = static_cast<double>(1 + 4 * params + 4);
        const double budget = 500.0 + c.writeDelay * afterHandshake;
        std::vector<double> total;
        std::vector<double> shake;
        for (int i = 0; i < runs; ++i) {
            // Back to a streaming unit, as a pilot would save.
            if (!turnUntil([&] { return window.receiveThread().linkState() == LinkState::Connected && unit.isStreaming(); }, 15000)) break;
            turnUntil([] { return false; }, 100);
            const std::size_t before = unit.saves().size();
            clock.reset();
            const std::int64_t t0 = nowNs();
            window.saveToUnit();
            const std::int64_t t1 = nowNs();
            if (!unit.waitForSaves(before + 1, std::chrono::milliseconds(5000)) || !unit.saves().back().accepted) {
                std::fprintf(stderr, "save %d not taken by the unit\n", i + 1);
                continue;
            }
            total.push_back(static_cast<double>(t1 - t0) / 1e6);
            shake.push_back(static_cast<double>(clock.handshakeEnd - clock.handshakeStart) / 1e6);
        }
        if (total.empty()) return 1;
        const double t = median(total);
        const double h = median(shake);
        std::printf("%-5s %5d %4d %7d | %6.0f ms %6.1f ms %6.1f ms | %11.3f %11.3f\n",
                    c.type == UnitType::Razo ? "RAZO" : "3D", c.writeDelay, c.rxTx, c.readTimeout, budget, t, h,
                    t / budget, (t - h) / budget);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "connect-child" && argc > 2) return connectChild(argc, argv, std::stoll(argv[2]));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : (mode == "save" ? 5 : 9);
    if (mode == "connect") return connectBench(argv[0], runs);
    if (mode == "save") {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return saveBench(argc, argv, runs);
    }
    std::fprintf(stderr, "usage: %s connect [runs] | save [runs]\n", argv[0]);
    return 2;
}
