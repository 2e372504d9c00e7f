// Soak: the real window against a virtual unit for a long run of what a pilot does all day: Load,
// random edits of the controls, Save, Export and Import (in a temporary folder). Every save is
// checked twice: by the unit (the frame arrived whole with every check byte right, so the unit
// applied it) and by the record the unit streams back (deviceRecord equals the saved bytes at every
// listed offset). Resident memory and thread count are read from /proc/self/status at the start,
// the middle and the end, and once a minute in between.
//
// Usage: soak [minutes] [seed]   (default 10 minutes; QT_QPA_PLATFORM defaults to offscreen)
// Exit code 0 when every cycle held, 1 when any check failed.

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "support/Pump.h"
#include "window/MainWindow.h"
#include "record/ConfigFile.h"
#include "record/ParamTable.h"
#include "link/ConfigTransfer.h"
#include "link/ReceiveThread.h"
#include "sim/VirtualUnit.h"
#include "window/MessagePopup.h"

using namespace gyvar;
using namespace std::chrono_literals;

namespace {

// A field of /proc/self/status in its own unit (kB for VmRSS), or -1.
long statusField(const std::string& name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    return -1;
}

struct Sample {
    double minute;
    long cycles;
    long rssKb;
    long threads;
};

Sample sample(const QElapsedTimer& clock, long cycles)
{
    return {static_cast<double>(clock.elapsed()) / 60000.0, cycles, statusField("VmRSS"), statusField("Threads")};
}

// The handshake modes a pilot's settings file may name, each with what the unit must do for it.
struct Mode {
    int rxTx;
    bool echo;
};
constexpr Mode kModes[] = {{1, true}, {2, false}, {3, false}};

// The offscreen platform says on every popup that it cannot shape or raise windows.
void quietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20240601u;
    std::mt19937 rng(seed);

    VirtualUnit unit(UnitType::Razo);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // The unit's backups and kept edits go here too, not into the home of whoever runs the soak.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const auto writeSettings = [&](const Mode& m) {
        // A short read time-out keeps the silence handshake (RxTx=2) short; one millisecond between
        // bytes still paces every byte.
        std::ofstream(folder / "gyvar.INI") << "[Com]\nReadTimeout=100\n[Cfg]\nWriteDelay=1\nRxTx=" << m.rxTx << "\n";
        unit.setEchoHandshake(m.echo);
    };
    writeSettings(kModes[1]);

    AppOptions o;
    o.executable = folder / "gyvar";
    o.firstPorts = {unit.devicePath()};
    o.systemPorts = false;
    o.autoScan = false;
    o.systemPorts = false;
    auto window = std::make_unique<MainWindow>(o);
    MessagePopup msgBox;
    window->setMessagePopup(&msgBox);
    window->show();

    window->scanForCable();
    if (!gyvar::testing::pumpUntil([&] { return window->receiveThread().linkState() == LinkState::Connected && window->razoMode(); }, 20000)) {
        std::fprintf(stderr, "soak: the virtual unit was not connected\n");
        return 1;
    }

    auto* configs = window->findChild<QWidget*>(QStringLiteral("Configs"));
    auto* sbLoad = window->findChild<QWidget*>(QStringLiteral("sbLoad"));
    auto* sbSave = window->findChild<QWidget*>(QStringLiteral("sbSave"));
    const QList<QSlider*> sliders = configs->findChildren<QSlider*>();
    const QList<QRadioButton*> radios = configs->findChildren<QRadioButton*>();
    const std::filesystem::path cfg = folder / "soak.cfg";

    long cycles = 0, savesAccepted = 0, savesRefused = 0, savesLost = 0, echoed = 0, notEchoed = 0;
    long loadMismatch = 0, exportFailed = 0, importMismatch = 0, stalls = 0;
    Sample first{}, middle{};
    QElapsedTimer clock;
    clock.start();
    const qint64 endMs = static_cast<qint64>(minutes * 60000.0);
    double nextMinute = 0;
    bool middleTaken = false;

    while (clock.elapsed() < endMs) {
        if (!gyvar::testing::pumpUntil([&] { return sbLoad->isEnabled(); }, 20000)) {
            ++stalls;
            std::fprintf(stderr, "soak: cycle %ld: Load stayed disabled (link state %d)\n", cycles,
                         static_cast<int>(window->receiveThread().linkState()));
            break;
        }
        const bool razo = window->razoMode();

        // Load: the edited record is the unit's last whole record.
        const UnitRecord device = window->receiveThread().deviceRecord();
        window->loadFromUnit();
        if (recordsDiffer(window->editRecord(), device, razo)) ++loadMismatch;
        gyvar::testing::pumpFor(20);

        // Random edits of enabled controls, as a pilot's hand would make them.
        const int edits = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int e = 0; e < edits; ++e) {
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0 && !radios.isEmpty()) {
                QRadioButton* r = radios[std::uniform_int_distribution<qsizetype>(0, radios.size() - 1)(rng)];
                if (r->isEnabled()) r->setChecked(true);
            } else if (!sliders.isEmpty()) {
                QSlider* s = sliders[std::uniform_int_distribution<qsizetype>(0, sliders.size() - 1)(rng)];
                if (s->isEnabled()) s->setValue(std::uniform_int_distribution<int>(s->minimum(), s->maximum())(rng));
            }
            gyvar::testing::pumpFor(5);
        }
        gyvar::testing::pumpFor(30);  // the idle pass writes the controls into the edited record

        // Save in a handshake mode drawn for this cycle.
        const Mode mode = kModes[std::uniform_int_distribution<int>(0, 2)(rng)];
        writeSettings(mode);
        if (!gyvar::testing::pumpUntil([&] { return sbSave->isEnabled(); }, 20000)) {
            ++stalls;
            std::fprintf(stderr, "soak: cycle %ld: Save stayed disabled\n", cycles);
            break;
        }
        const UnitRecord edit = window->editRecord();
        const std::size_t before = unit.saves().size();
        window->saveToUnit();
        if (!unit.waitForSaves(before + 1, 5000ms)) {
            ++savesLost;
            std::fprintf(stderr, "soak: cycle %ld: no save frame reached the unit (RxTx=%d)\n", cycles, mode.rxTx);
        } else {
            const SaveFrame frame = unit.saves().back();
            const bool exact = frame.bytes == ConfigTransfer::buildBlock(ConfigTransfer::pairList(edit, razo));
            if (frame.accepted && exact) {
                ++savesAccepted;
            } else {
                ++savesRefused;
                std::fprintf(stderr, "soak: cycle %ld: frame %s (RxTx=%d)\n", cycles,
                             frame.accepted ? "accepted but not the edited bytes" : "refused by the unit", mode.rxTx);
            }
            // The unit streams its new record back; deviceRecord must come to equal what was saved.
            if (gyvar::testing::pumpUntil([&] { return !recordsDiffer(window->receiveThread().deviceRecord(), edit, razo); }, 10000))
                ++echoed;
            else
                ++notEchoed;
        }

        // Export, then Import the same file: the edited record comes back at every listed offset.
        window->exportTo(QString::fromStdString(cfg.string()));
        UnitRecord written;
        if (!ConfigFile::read(cfg, written).ok() || written != configFileImage(edit, razo)) ++exportFailed;
        window->importFrom(QString::fromStdString(cfg.string()));
        if (recordsDiffer(window->editRecord(), edit, razo)) ++importMismatch;
        gyvar::testing::pumpFor(20);

        ++cycles;
        if (cycles == 1) first = middle = sample(clock, cycles);  // start: after the first cycle's allocations
        if (!middleTaken && clock.elapsed() >= endMs / 2) {
            middleTaken = true;
            middle = sample(clock, cycles);
        }
        if (static_cast<double>(clock.elapsed()) / 60000.0 >= nextMinute) {
            const Sample s = sample(clock, cycles);
            std::printf("  %5.1f min  %5ld cycles  VmRSS %6ld kB  Threads %ld\n", s.minute, s.cycles, s.rssKb, s.threads);
            std::fflush(stdout);
            nextMinute += 1.0;
        }
    }
    const Sample last = sample(clock, cycles);

    std::printf("soak: %.1f min, seed %u, virtual RAZO unit, ReadTimeout=100, WriteDelay=1, RxTx drawn from 1/2/3\n",
                static_cast<double>(clock.elapsed()) / 60000.0, seed);
    std::printf("  cycles (Load, edits, Save, Export, Import): %ld\n", cycles);
    std::printf("  saves accepted by the unit: %ld, refused: %ld, never arrived: %ld\n", savesAccepted, savesRefused, savesLost);
    std::printf("  saved record streamed back: %ld, not within 10 s: %ld\n", echoed, notEchoed);
    std::printf("  Load mismatches: %ld, export failures: %ld, import mismatches: %ld, stalls: %ld\n", loadMismatch,
                exportFailed, importMismatch, stalls);
    std::printf("  %-8s %8s %8s %10s %8s\n", "", "minute", "cycles", "VmRSS kB", "Threads");
    const char* names[] = {"start", "middle", "end"};
    const Sample* points[] = {&first, &middle, &last};
    for (int i = 0; i < 3; ++i)
        std::printf("  %-8s %8.1f %8ld %10ld %8ld\n", names[i], points[i]->minute, points[i]->cycles, points[i]->rssKb,
                    points[i]->threads);
    std::printf("  VmRSS middle to end: %+ld kB; threads middle to end: %+ld\n", last.rssKb - middle.rssKb,
                last.threads - middle.threads);

    const bool ok = cycles > 0 && savesRefused == 0 && savesLost == 0 && notEchoed == 0 && loadMismatch == 0 &&
                    exportFailed == 0 && importMismatch == 0 && stalls == 0;
    msgBox.hide();
    window.reset();  // joins the receive thread
    std::printf("soak: %s\n", ok ? "every cycle held" : "FAILURES (see above)");
    return ok ? 0 : 1;
}
