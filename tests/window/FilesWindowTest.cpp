// Configuration files through the real window: what import takes and refuses, what export writes
// for each unit type, and that every failure is told in the popup at the file buttons while the
// edited record and the old file stay as they were.

#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "record/UnitRecord.h"
#include "record/ParamTable.h"
#include "sim/VirtualUnit.h"
#include "window/WindowFixture.h"
#include "support/FileBytes.h"

using namespace gyvar;
using namespace gyvar::testing;
namespace fs = std::filesystem;

namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// 256 bytes of anything, the header included, with a few parameters far out of range.
UnitRecord scrambled()
{
    std::mt19937 rng(20240611);
    UnitRecord d;
    for (auto& b : d.bytes) b = static_cast<std::uint8_t>(rng());
    d[110] = 20;   // TravelAil below 30
    d[130] = 2;    // the hidden Aux group always shows its first button
    d[233] = 7;    // no such RAZO mode
    d[191] = 100;  // YawRate far above 10 (200 would read as -56 and clamp to 3)
    return d;
}

bool isParamOffset(std::size_t off)
{
    for (const ParamSpec& p : kParams)
        if (p.offset == off) return true;
    return false;
}

} // namespace

class FilesWindow : public WindowFixture {
protected:
    void idle() { window->onIdle(); }

    void dismissPopup()
    {
        msgBox->autoHideTimer()->stop();
        msgBox->hide();
    }

    // The popup shows `text` (exactly, or starting with it) at the import button, hiding itself
    // after 3 s or staying until dismissed.
    void expectPopup(const QString& text, bool exact, bool autoHide)
    {
        ASSERT_TRUE(msgBox->isVisible());
        if (exact) EXPECT_EQ(msgBox->label()->text(), text);
        else EXPECT_TRUE(msgBox->label()->text().startsWith(text)) << msgBox->label()->text().toStdString();
        EXPECT_EQ(msgBox->autoHideTimer()->isActive(), autoHide);
        if (autoHide) {
            EXPECT_EQ(msgBox->autoHideTimer()->interval(), 3000);
        }
        const QPoint at = msgBox->pos();
        msgBox->pointAt(control("sbImport"));
        EXPECT_EQ(msgBox->pos(), at);
    }

    void connectTo(VirtualUnit& unit)
    {
        WindowFixture::connectTo(unit);
        if (HasFatalFailure()) return;
        control<QPushButton>("sbLoad")->click();
        idle();
    }

    TempDir files;
};

TEST_F(FilesWindow, AFileOfAnyOtherSizeIsRefusedAndChangesNothing)
{
    makeWindow({});
    idle();
    const UnitRecord before = window->editRecord();
    for (const std::size_t size : {0, 1, 255, 257, 300}) {
        SCOPED_TRACE(size);
        const fs::path p = files.write("wrong.cfg", std::string(size, '\x07'));
        window->importFrom(q(p));
        ASSERT_NO_FATAL_FAILURE(expectPopup(QStringLiteral("File format error!"), true, false));
        EXPECT_EQ(window->editRecord(), before);
        idle();
        EXPECT_EQ(window->editRecord(), before);
        EXPECT_TRUE(window->awaitingLoad());
        EXPECT_TRUE(control("Configs")->isHidden());
        dismissPopup();
    }
}

TEST_F(FilesWindow, Any256BytesAreTakenWholeAndTheNextPassClampsTheParameters)
{
    makeWindow({});
    const UnitRecord file = scrambled();  // its header is noise: only the size counts
    const fs::path p = files.write("any.cfg", bytesOf(file));
    window->importFrom(q(p));
    ASSERT_NO_FATAL_FAILURE(expectPopup(QStringLiteral("Config import OK!"), true, true));
    EXPECT_EQ(window->editRecord(), file);  // all 256 bytes, before any idle pass
    EXPECT_FALSE(window->awaitingLoad());

    idle();
    const UnitRecord after = window->editRecord();
    EXPECT_EQ(after[110], 30);
    EXPECT_EQ(after[130], 0);
    EXPECT_EQ(after[233], 0);
    EXPECT_EQ(after[191], 10);
    EXPECT_EQ(control<QSlider>("TravelAil")->value(), 30);
    EXPECT_TRUE(control<QRadioButton>("RigOff")->isChecked());
    for (std::size_t off = 0; off < kUnitRecordSize; ++off)
        if (!isParamOffset(off)) {
            EXPECT_EQ(after[off], file[off]) << "offset " << off;
        }
    EXPECT_FALSE(control("Configs")->isHidden());  // the pages slid in
    // Bytes the controls can show come back unchanged.
    UnitRecord plain = kFactoryRecord;
    plain[151] = 0x83;  // TrimAil -125
    plain[188] = 3;     // HaltDelay 9
    window->importFrom(q(files.write("plain.cfg", bytesOf(plain))));
    idle();
    EXPECT_EQ(window->editRecord(), plain);
    EXPECT_EQ(control<QLabel>("HaltDelayText")->text(), QStringLiteral("9"));
}

TEST_F(FilesWindow, AFileThatCannotBeReadIsToldAndTheRecordStays)
{
    makeWindow({});
    UnitRecord loaded = kFactoryRecord;
    loaded[191] = 5;
    window->importFrom(q(files.write("good.cfg", bytesOf(loaded))));
    idle();
    ASSERT_EQ(window->editRecord(), loaded);
    dismissPopup();

    fs::create_directory(files.file("folder.cfg"));
    ASSERT_EQ(::mkfifo(files.file("pipe.cfg").c_str(), 0600), 0);
    for (const char* name : {"missing.cfg", "folder.cfg", "pipe.cfg"}) {
        SCOPED_TRACE(name);
        window->importFrom(q(files.file(name)));
        ASSERT_NO_FATAL_FAILURE(expectPopup(QStringLiteral("Cannot read the file: "), false, false));
        EXPECT_NE(msgBox->label()->text(), QStringLiteral("Cannot read the file: "));  // with the reason
        idle();
        EXPECT_EQ(window->editRecord(), loaded);
        dismissPopup();
    }
}

class ExportByUnit : public FilesWindow, public ::testing::WithParamInterface<UnitType> {};

TEST_P(ExportByUnit, WritesTheListInForceAndZeroElsewhereOverALongerFile)
{
    VirtualUnit unit(GetParam());
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    const bool razo = GetParam() == UnitType::Razo;
    ASSERT_EQ(window->razoMode(), razo);
    // RAZO values in the edited record, whatever the unit.
    control<QRadioButton>("RigFader")->setChecked(true);
    for (const char* name : {"RigidAilGain", "RigidEleGain", "RigidAgility", "RigidOvershoot", "RigidHoldingRange", "RigidWithdraw"})
        control<QSlider>(name)->setValue(7);
    control<QSlider>("TrimEle")->setValue(-3);
    idle();
    const UnitRecord edit = window->editRecord();
    for (std::size_t off : {224u, 225u, 233u, 236u, 237u, 238u, 239u}) ASSERT_NE(edit[off], 0) << off;

    const fs::path p = files.write("out.cfg", std::string(300, '\x55'));
    window->exportTo(q(p));
    ASSERT_NO_FATAL_FAILURE(expectPopup(QStringLiteral("Export to file OK!"), true, true));
    const std::string written = readAll(p);
    ASSERT_EQ(written.size(), kUnitRecordSize);
    EXPECT_EQ(written.substr(0, kConfigHeader.size() + 1), std::string(kConfigHeader) + '\0');
    std::set<std::size_t> expected;
    for (const std::uint8_t off : paramList(razo)) expected.insert(off);
    for (std::size_t off = kConfigHeader.size(); off < kUnitRecordSize; ++off) {
        const auto byte = static_cast<std::uint8_t>(written[off]);
        EXPECT_EQ(byte, expected.count(off) ? edit[off] : 0) << "offset " << off;
    }
    // What was written reads back as the record that was exported.
    window->importFrom(q(p));
    idle();
    for (const std::uint8_t off : paramList(razo)) EXPECT_EQ(window->editRecord()[off], edit[off]) << int(off);
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, ExportByUnit, ::testing::Values(UnitType::Type3D, UnitType::Razo),
                         [](const ::testing::TestParamInfo<UnitType>& i) { return unitName(i.param); });

// Failures that stop the write even for the superuser, who passes every permission check (the
// tests run as root): a parent that is a plain file, a file marked read-only, a target that is a
// folder. A read-only folder stops only other users, so that row runs only for them.
TEST_F(FilesWindow, AFailedExportIsToldAndLeavesTheOldFile)
{
    makeWindow({});
    window->importFrom(q(files.write("seed.cfg", bytesOf(kFactoryRecord))));
    idle();
    dismissPopup();
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare;  // in a fresh folder; returns the target
        bool rootToo;
    };
    const Case cases[] = {
        {"parent is a plain file",
         [](const fs::path& d) {
             std::ofstream(d / "plain") << "old";
             return d / "plain" / "out.cfg";
         },
         true},
        {"file marked read-only",
         [](const fs::path& d) {
             std::ofstream(d / "out.cfg") << "old";
             fs::permissions(d / "out.cfg", fs::perms::owner_read);
             return d / "out.cfg";
         },
         true},
        {"target is a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "out.cfg");
             std::ofstream(d / "out.cfg" / "inside") << "old";
             return d / "out.cfg";
         },
         true},
        // A new file in a folder that takes none. (An existing writable file there is written in
        // place instead: the export then succeeds, see the configuration file tests.)
        {"read-only folder, new file",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
             return d / "out.cfg";
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (!c.rootToo && ::geteuid() == 0) continue;
        SCOPED_TRACE(c.name);
        const fs::path d = files.file("case" + std::to_string(n++));
        fs::create_directory(d);
        const fs::path target = c.prepare(d);
        window->exportTo(q(target));
        ASSERT_NO_FATAL_FAILURE(expectPopup(QStringLiteral("Export failed: "), false, false));
        EXPECT_NE(msgBox->label()->text(), QStringLiteral("Export failed: "));  // with the reason
        fs::permissions(d, fs::perms::owner_all);
        // The old content is still there and nothing else was left behind.
        std::vector<std::pair<std::string, std::string>> now;
        for (const auto& e : fs::recursive_directory_iterator(d))
            now.emplace_back(e.path().lexically_relative(d).string(), e.is_regular_file() ? readAll(e.path()) : "<dir>");
        std::sort(now.begin(), now.end());
        const std::vector<std::pair<std::string, std::string>> expected =
            fs::is_directory(target) ? std::vector<std::pair<std::string, std::string>>{{"out.cfg", "<dir>"}, {"out.cfg/inside", "old"}}
            : fs::exists(d / "plain") ? std::vector<std::pair<std::string, std::string>>{{"plain", "old"}}
            : fs::exists(target)      ? std::vector<std::pair<std::string, std::string>>{{"out.cfg", "old"}}
                                      : std::vector<std::pair<std::string, std::string>>{};
        EXPECT_EQ(now, expected);
        dismissPopup();
    }
}

TEST_F(FilesWindow, AnErrorRightAfterASuccessStaysUntilDismissed)
{
    makeWindow({});
    window->importFrom(q(files.write("good.cfg", bytesOf(kFactoryRecord))));
    ASSERT_TRUE(msgBox->autoHideTimer()->isActive());
    // Within the 3 s of the success message: the error must not go with its timer.
    window->importFrom(q(files.write("short.cfg", std::string(255, '\0'))));
    ASSERT_NO_FATAL_FAILURE(expectPopup(QStringLiteral("File format error!"), true, false));
    pumpFor(200);
    EXPECT_TRUE(msgBox->isVisible());
}
