// What keeps a tuned setup from being lost, through the real window and the virtual unit: the check
// of every save against the unit's next record, the backups of the unit's record (of each unit put
// on the cable), the edits kept when the program ends (never what was just saved), the list of differences behind the "Device" indicator, the backups in the
// import dialog.

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "record/ConfigFile.h"
#include "record/KeptEdits.h"
#include "support/FileBytes.h"
#include "support/Watchdog.h"
#include "window/WindowFixture.h"

using namespace gyvar;
using namespace gyvar::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& prefix)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

UnitRecord unitRecord(UnitType type, std::uint8_t travelAil = 100)
{
    UnitRecord d = kFactoryRecord;
    d[110] = travelAil;
    d[kUnitTypeOffset] = static_cast<std::uint8_t>(type);
    return d;
}

// With GYVAR_SCREENSHOTS set to a folder (and a real display), the screen is saved there as
// `name`.png, so the popups can be looked at.
void screenshot(const char* name)
{
    const QByteArray folder = qgetenv("GYVAR_SCREENSHOTS");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    pumpFor(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                                                         QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class Safeguards : public WindowFixture {
protected:
    fs::path backups() const { return data.path() / "gyvar" / "backups"; }

    // Linked, and the unit's record loaded into the pages.
    void connectTo(VirtualUnit& unit)
    {
        WindowFixture::connectTo(unit);
        if (HasFatalFailure()) return;
        control<QPushButton>("sbLoad")->click();
        pumpFor(30);
    }

    void setTravelAil(int v)
    {
        control<QSlider>("TravelAil")->setValue(v);
        pumpFor(30);
    }

    // Linked to a unit that stays silent after a save, Travel Aileron set to 77 and saved: the
    // window's copy of the unit's record is still the one from before the save.
    void saveToAUnitThatNeverAnswers(VirtualUnit& unit)
    {
        unit.setSilentAfterSave(true);
        connectTo(unit);
        if (HasFatalFailure()) return;
        setTravelAil(77);
        {
            const Watchdog watch("a save", 60s);
            control<QPushButton>("sbSave")->click();
        }
        ASSERT_TRUE(unit.waitForSaves(1, 10s));
        ASSERT_TRUE(unit.saves()[0].accepted);
    }

    // Presses "Save " and waits for what the check shows; the window keeps running meanwhile.
    QString saveAndWaitForTheCheck()
    {
        msgBox->hide();
        {
            const Watchdog watch("a save", 60s);
            control<QPushButton>("sbSave")->click();
        }
        EXPECT_TRUE(window->checkingSave() || msgBox->isVisible());
        EXPECT_TRUE(pumpUntil([&] { return !window->checkingSave(); }, 10000));
        EXPECT_TRUE(msgBox->isVisible());
        return msgBox->label()->text();
    }

    bool popupStays() const { return !msgBox->autoHideTimer()->isActive(); }
};

TEST_F(Safeguards, ASaveTheUnitTookIsVerified)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    control<QSlider>("RigidAgility")->setValue(20);
    pumpFor(30);

    const QString text = saveAndWaitForTheCheck();
    EXPECT_EQ(text, QStringLiteral("Saved and verified."));
    EXPECT_FALSE(popupStays());
    EXPECT_EQ(msgBox->autoHideTimer()->interval(), 3000);
    ASSERT_EQ(unit.saves().size(), 1u);
    EXPECT_TRUE(unit.saves()[0].accepted);
    EXPECT_EQ(unit.record()[110], 77);
    screenshot("save-verified");
}

TEST_F(Safeguards, AParameterTheUnitRefusedIsNamedWithBothValues)
{
    VirtualUnit unit(UnitType::Razo);
    unit.setRefusedOffset(110);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    control<QSlider>("YawRate")->setValue(4);  // taken
    pumpFor(30);

    const QString text = saveAndWaitForTheCheck();
    EXPECT_EQ(text, QStringLiteral("The unit did not take these values:\nTravel / Aileron: sent 77, the unit holds 100"));
    EXPECT_TRUE(popupStays());
    EXPECT_EQ(unit.record()[191], 4);
    screenshot("save-refused");
}

TEST_F(Safeguards, AUnitThatStopsStreamingAfterTheSaveLeavesItUnchecked)
{
    VirtualUnit unit(UnitType::Type3D);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    unit.setSilentAfterSave(true);

    QElapsedTimer waited;
    waited.start();
    const QString text = saveAndWaitForTheCheck();
    EXPECT_EQ(text, QStringLiteral("The save could not be checked: the unit sent no record."));
    EXPECT_TRUE(popupStays());
    EXPECT_GE(waited.elapsed(), 3000);  // the bound, not less
    screenshot("save-unchecked");
    EXPECT_TRUE(unit.saves().at(0).accepted);
}

TEST_F(Safeguards, TheWindowStaysUsableWhileTheCheckWaits)
{
    VirtualUnit unit(UnitType::Type3A);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    unit.setSilentAfterSave(true);
    control<QPushButton>("sbSave")->click();
    ASSERT_TRUE(window->checkingSave());
    // Edits go on during the wait; the idle pass keeps running.
    setTravelAil(66);
    EXPECT_EQ(control<QLabel>("TravelAilText")->text(), QStringLiteral("66"));
    EXPECT_EQ(window->editRecord()[110], 66);
    EXPECT_TRUE(window->checkingSave());
}

TEST_F(Safeguards, ACablePulledWhileTheCheckWaitsEndsTheProgramAsEver)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    unit.setSilentAfterSave(true);
    control<QPushButton>("sbSave")->click();
    ASSERT_TRUE(window->checkingSave());
    unit.unplug();
    EXPECT_TRUE(pumpUntil([&] { return !window->isVisible(); }, 15000));
    EXPECT_FALSE(window->checkingSave());
    // Nothing left to dismiss; the edits the unit may not hold are kept.
    EXPECT_FALSE(msgBox->isVisible()) << msgBox->label()->text().toStdString();
    EXPECT_EQ(filesIn(backups(), "edits-").size(), 1u);
}

TEST_F(Safeguards, TheUnitIsBackedUpAtTheFirstRecordAndBeforeASaveWhenItChanged)
{
    VirtualUnit unit(UnitType::Razo);
    unit.setRecord(unitRecord(UnitType::Razo, 90));
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));

    // The first record.
    std::vector<fs::path> files = filesIn(backups(), "unit-");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().ends_with("-RAZO.cfg")) << files[0];
    EXPECT_EQ(readAll(files[0]), bytesOf(configFileImage(unitRecord(UnitType::Razo, 90), true)));

    // Before a save: the unit still holds what the newest backup holds, so nothing new.
    setTravelAil(77);
    EXPECT_EQ(saveAndWaitForTheCheck(), QStringLiteral("Saved and verified."));
    EXPECT_EQ(filesIn(backups(), "unit-").size(), 1u);

    // Before the next save the unit holds the first save's values: they are kept.
    setTravelAil(55);
    EXPECT_EQ(saveAndWaitForTheCheck(), QStringLiteral("Saved and verified."));
    files = filesIn(backups(), "unit-");
    ASSERT_EQ(files.size(), 2u);
    UnitRecord kept{};
    ASSERT_FALSE(ConfigFile::read(files.back(), kept));
    EXPECT_EQ(kept[110], 77);
    // A backup opens like any exported file.
    window->importFrom(QString::fromStdString(files.front().string()));
    EXPECT_EQ(window->editRecord()[110], 90);
}

TEST_F(Safeguards, OnlyTheNewestHundredBackupsAreKept)
{
    fs::create_directories(backups());
    UnitRecord old = kFactoryRecord;
    for (int i = 0; i < 120; ++i) {
        old[191] = static_cast<std::uint8_t>(3 + i % 7);
        char name[64];
        std::snprintf(name, sizeof name, "unit-2020%02d%02d-120000-RAZO.cfg", 1 + i / 28, 1 + i % 28);
        std::ofstream(backups() / name, std::ios::binary) << bytesOf(configFileImage(old, true));
    }
    std::ofstream(backups() / "notes.txt") << "a pilot's own file";
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));

    const std::vector<fs::path> files = filesIn(backups(), "unit-");
    ASSERT_EQ(files.size(), 100u);
    EXPECT_EQ(files.front().filename(), "unit-20200122-120000-RAZO.cfg");  // the 21st oldest
    EXPECT_EQ(readAll(files.back()), bytesOf(configFileImage(unit.record(), true)));
    EXPECT_TRUE(fs::exists(backups() / "notes.txt"));
}

TEST_F(Safeguards, ABackupThatCannotBeWrittenDoesNotStopTheSave)
{
    // A file where the data folder should be: the backup fails for root as for anyone.
    std::ofstream(data.path() / "gyvar") << "in the way";
    VirtualUnit unit(UnitType::Type3D);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);

    const QString text = saveAndWaitForTheCheck();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Saved and verified.\nNo backup was written: "))) << text.toStdString();
    EXPECT_GT(text.size(), QStringLiteral("Saved and verified.\nNo backup was written: ").size());  // and why
    EXPECT_TRUE(popupStays());
    ASSERT_EQ(unit.saves().size(), 1u);
    EXPECT_TRUE(unit.saves()[0].accepted);
}

TEST_F(Safeguards, ASecondUnitOnTheSameCableGetsItsBackupAtItsFirstRecord)
{
    VirtualUnit unit(UnitType::Razo);
    unit.setRecord(unitRecord(UnitType::Razo, 90));
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    ASSERT_EQ(filesIn(backups(), "unit-").size(), 1u);

    // The pilot takes the unit off the cable and puts another one on; the cable stays.
    unit.setOnCable(false);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().linkState() != LinkState::Connected; }, 10000));
    const UnitRecord second = unitRecord(UnitType::Type3D, 60);
    unit.setRecord(second);
    unit.setOnCable(true);
    ASSERT_TRUE(pumpUntil([&] { return window->receiveThread().deviceRecord() == second; }, 15000));

    ASSERT_TRUE(pumpUntil([&] { return filesIn(backups(), "unit-").size() == 2u; }, 5000));
    std::vector<fs::path> files = filesIn(backups(), "unit-");
    const auto third = std::find_if(files.begin(), files.end(),
                                    [](const fs::path& f) { return f.filename().string().ends_with("-3D.cfg"); });
    ASSERT_NE(third, files.end());
    EXPECT_EQ(readAll(*third), bytesOf(configFileImage(second, false)));
    // Its further records are the same unit's.
    ASSERT_TRUE(unit.waitForRecords(unit.recordsSent() + 4, 10s));
    pumpFor(1100);
    EXPECT_EQ(filesIn(backups(), "unit-").size(), 2u);
}

TEST_F(Safeguards, ClosingRightAfterASaveKeepsNothingOfWhatWasSaved)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(saveToAUnitThatNeverAnswers(unit));
    window->close();
    ASSERT_FALSE(window->isVisible());
    EXPECT_TRUE(filesIn(backups(), "edits-").empty());
    msgBox.reset();
    window.reset();
    makeWindow({});
    pumpFor(300);
    EXPECT_FALSE(msgBox->isVisible());
}

TEST_F(Safeguards, AChangeAfterTheSaveIsKept)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(saveToAUnitThatNeverAnswers(unit));
    setTravelAil(66);
    const UnitRecord edit = window->editRecord();
    window->close();
    const std::vector<fs::path> kept = filesIn(backups(), "edits-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readAll(kept[0]), bytesOf(configFileImage(edit, true)));
}

TEST_F(Safeguards, EditsThatCannotBeKeptAreToldInABoxThatWaits)
{
    // A file where the data folder should be: nothing can be kept, for root as for anyone.
    std::ofstream(data.path() / "gyvar") << "in the way";
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);

    QString text;
    bool waited = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            // Still there a while later: it waits for the pilot.
            if (!waited) {
                waited = true;
                return;
            }
            box->accept();
        }
    });
    poll.start(200);
    {
        const Watchdog watch("the close", 30s);
        window->close();
    }
    poll.stop();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The edits not saved to the unit could not be kept: "))) << text.toStdString();
    EXPECT_GT(text.size(), QStringLiteral("The edits not saved to the unit could not be kept: ").size());  // and why
    EXPECT_FALSE(window->isVisible());
}

struct EndCase {
    const char* name;
    bool pullCable;
};

class EditsKept : public Safeguards, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EditsKept, AreKeptWhenTheProgramEndsAndAnnouncedAtTheNextStart)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    control<QRadioButton>("RotorLeft")->setChecked(true);
    pumpFor(30);
    const UnitRecord edit = window->editRecord();

    if (GetParam().pullCable) {
        unit.unplug();
        // The link timer ends the program, as it always did.
        ASSERT_TRUE(pumpUntil([&] { return !window->isVisible(); }, 15000));
    } else {
        window->close();
        ASSERT_FALSE(window->isVisible());
    }
    const std::vector<fs::path> kept = filesIn(backups(), "edits-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readAll(kept[0]), bytesOf(configFileImage(edit, true)));
    msgBox.reset();
    window.reset();

    // The next start says so once, and Import takes the file.
    makeWindow({});
    ASSERT_TRUE(pumpUntil([&] { return msgBox->isVisible(); }, 5000));
    const QString text = msgBox->label()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Edits not saved to the unit were kept on "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(". Import loads them:\n%1").arg(QString::fromStdString(kept[0].string()))))
        << text.toStdString();
    EXPECT_TRUE(popupStays());
    if (!GetParam().pullCable) screenshot("edits-announced");
    window->importFrom(QString::fromStdString(kept[0].string()));
    EXPECT_EQ(window->editRecord(), configFileImage(edit, true));

    msgBox.reset();
    window.reset();
    makeWindow({});
    pumpFor(300);
    EXPECT_FALSE(msgBox->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ends, EditsKept, ::testing::Values(EndCase{"Close", false}, EndCase{"PulledCable", true}),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(Safeguards, NothingIsKeptWhenTheEditsMatchTheUnit)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    setTravelAil(77);
    setTravelAil(100);
    window->close();
    EXPECT_TRUE(filesIn(backups(), "edits-").empty());
}

// A unit byte the page cannot show (travel 20: the track bar stops at 30) is named as the unit
// holds it, marked, in the indicator's tooltip and in the save check, never as "30 -> 30".
TEST_F(Safeguards, AValueThePageCannotShowIsNamedAsTheUnitHoldsIt)
{
    VirtualUnit unit(UnitType::Razo);
    unit.setRecord(unitRecord(UnitType::Razo, 20));
    unit.setRefusedOffset(110);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    EXPECT_EQ(control<QSlider>("TravelAil")->value(), 30);
    auto* indicator = control("EqualDevice");
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Control / Travel / Aileron: 20 (outside 30..125) \u2192 30"));

    setTravelAil(77);
    const QString text = saveAndWaitForTheCheck();
    EXPECT_EQ(text, QStringLiteral("The unit did not take these values:\n"
                                   "Travel / Aileron: sent 77, the unit holds 20 (outside 30..125)"));
}

struct TipCase {
    const char* name;
    const char* language;  // a language file beside the program, or none
    QString expected;
};

class DifferenceTip : public Safeguards, public ::testing::WithParamInterface<TipCase> {};

TEST_P(DifferenceTip, ListsEachParameterThatDiffers)
{
    if (GetParam().language) {
        std::ifstream in(GYVAR_LANG_SAMPLE, std::ios::binary);
        dir.write(GetParam().language, std::string(std::istreambuf_iterator<char>(in), {}));
        settingsText = std::string("[Gui]\nLanguage=") + GetParam().language + "\n";
    }
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    auto* indicator = control("EqualDevice");
    EXPECT_TRUE(indicator->isHidden());
    setTravelAil(77);
    control<QRadioButton>("RotorLeft")->setChecked(true);
    pumpFor(30);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->toolTip(), GetParam().expected);

    // Back to the unit's values: nothing to list.
    setTravelAil(100);
    control<QRadioButton>("RotorRight")->setChecked(true);
    pumpFor(30);
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_EQ(indicator->toolTip(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DifferenceTip,
    ::testing::Values(TipCase{"English", nullptr,
                              QStringLiteral("Mounting / Main rotor direction: Right \u2192 Left\n"
                                             "Control / Travel / Aileron: 100 \u2192 77")},
                      TipCase{"German", "gyvar-deu.lng",
                              QStringLiteral("Einbau / Drehrichtung Hauptrotor: Rechts \u2192 Links\n"
                                             "Steuerung / Weg / Rollen: 100 \u2192 77")}),
    [](const ::testing::TestParamInfo<TipCase>& i) { return std::string(i.param.name); });

TEST_F(Safeguards, TheImportDialogListsTheBackupFolder)
{
    VirtualUnit unit(UnitType::Razo);
    ASSERT_NO_FATAL_FAILURE(connectTo(unit));
    QList<QUrl> sidebar;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            sidebar = dialog->sidebarUrls();
            seen = true;
            dialog->reject();
        }
    });
    poll.start(20);
    {
        const Watchdog watch("the import dialog", 30s);
        control<QPushButton>("sbImport")->click();
    }
    ASSERT_TRUE(seen);
    EXPECT_TRUE(sidebar.contains(QUrl::fromLocalFile(QString::fromStdString(backups().string()))));
}
