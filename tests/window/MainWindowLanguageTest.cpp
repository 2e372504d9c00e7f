// The language code on the real main window: the German sample and the template.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "window/AppOptions.h"
#include "base/Settings.h"
#include "window/MainWindow.h"
#include "window/LanguageApplier.h"
#include "base/LanguageFile.h"
#include "record/ParamTable.h"
#include "record/ParamTexts.h"
#include "support/TempDir.h"
#include "window/TextSnapshot.h"
#include "window/TextFit.h"

using gyvar::AppOptions;
namespace LanguageApplier = gyvar::LanguageApplier;
using gyvar::LanguageFile;
using gyvar::LinkState;
using gyvar::MainWindow;

namespace {

const std::filesystem::path kGermanSample = GYVAR_LANG_SAMPLE;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main window of a program installed in a fresh directory, optionally with a language file
// named in its settings file.
struct InstalledWindow {
    TempDir dir;
    std::unique_ptr<MainWindow> window;

    explicit InstalledWindow(const std::string& languageFile = {}, const std::string& content = {})
    {
        const std::filesystem::path executable = dir.file("gyvar");
        if (!languageFile.empty()) {
            dir.write(languageFile, content);
            dir.write(gyvar::Settings::pathFor(executable).filename().string(), "[Gui]\nLanguage=" + languageFile + "\n");
        }
        AppOptions options;
        options.executable = executable;
        options.autoScan = false;
        options.systemPorts = false;
        window = std::make_unique<MainWindow>(options);
    }
};

// The keys of one section of a language file, in the reader's manner (case ignored).
std::set<std::string> keysOf(const std::string& content, const std::string& section)
{
    std::set<std::string> keys;
    bool in = false;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            in = QString::fromStdString(line).compare(QString::fromStdString('[' + section + ']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (in && line.find('=') != std::string::npos) keys.insert(QString::fromStdString(line.substr(0, line.find('='))).toLower().toStdString());
    }
    return keys;
}

TEST(MainWindowLanguage, TemplateAndGermanSampleHaveTheSameKeys)
{
    InstalledWindow english;
    const std::string templ = LanguageApplier::languageTemplate(*english.window);
    const std::string german = readFile(kGermanSample);
    ASSERT_FALSE(german.empty()) << kGermanSample;
    for (const char* section : {"Main", "CommonString"}) {
        const auto templateKeys = keysOf(templ, section);
        const auto germanKeys = keysOf(german, section);
        EXPECT_FALSE(templateKeys.empty());
        for (const auto& key : templateKeys) EXPECT_TRUE(germanKeys.count(key)) << "missing in the sample: " << key;
        for (const auto& key : germanKeys) EXPECT_TRUE(templateKeys.count(key)) << "not read by the window: " << key;
    }
    // Every control with a caption has its key.
    for (const char* key : {".label24.text", ".tabsheet6.text", ".labelscan.text", ".sbload.text", ".buttoncls.hint",
                            ".buttonmin.hint", ".savedialog1.title", ".savedialog1.filter", ".opendialog1.title",
                            ".opendialog1.filter", ".labelauxwarning.text", "caption"})
        EXPECT_TRUE(keysOf(templ, "Main").count(key)) << key;
}

TEST(MainWindowLanguage, GermanSampleChangesEveryText)
{
    InstalledWindow english;
    InstalledWindow german("gyvar-deu.lng", readFile(kGermanSample));
    const auto before = gyvar::test::textsByName(*english.window);
    const auto after = gyvar::test::textsByName(*german.window);

    // Names, numbers and signs read the same in German.
    const std::set<std::string> sameInGerman = {"(window)", "Label24", "Label66", "Label14", "Label25", "Label67",
                                                "StatusBarText2", "Type", "BuildDate", "Label100", "Label103",
                                                "Label106", "Label38", "Label21", "Label114", "Label118",
                                                "Label141", "Label142",
                                                // the swashplate buttons are too narrow for words
                                                "SwashCCPM", "SwashTri120", "SwashTri140", "SwashH4_90",
                                                "SwashH4_90_45"};
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, texts] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        if (sameInGerman.count(name)) continue;
        // Value labels show a track bar's position, not a text.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "Text") == 0 && texts == " text=0") continue;
        EXPECT_NE(after.at(name), texts) << name;
    }

    auto* w = german.window.get();
    EXPECT_EQ(w->findChild<QWidget*>("ButtonCls")->toolTip(), "Schließen");
    EXPECT_EQ(w->findChild<QWidget*>("ButtonMin")->toolTip(), "Minimieren");
    EXPECT_EQ(w->findChild<QPushButton*>("sbLoad")->text(), "Lesen ");
    EXPECT_EQ(w->findChild<QGroupBox*>("LabelScan")->title(), "Suche VOQ-Link-Kabel");
    auto* tabs = w->findChild<QTabWidget*>("Configs");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(w->findChild<QWidget*>("TabSheet4"))), "Heckkreisel");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(w->findChild<QWidget*>("TabSheet6"))), "RAZO");
    EXPECT_EQ(w->findChild<gyvar::FileDialogTexts*>("SaveDialog1")->title(), "Konfiguration in Datei speichern");
    EXPECT_EQ(w->findChild<gyvar::FileDialogTexts*>("OpenDialog1")->title(), "Konfiguration aus Datei laden");
    EXPECT_EQ(w->findChild<gyvar::FileDialogTexts*>("OpenDialog1")->nameFilters(),
              QStringList{"Konfigurationsdatei (*.cfg)"});
    // The common strings come from the same file.
    EXPECT_EQ(w->statusText(LinkState::NoAdapter), "Kein Adapter");
    EXPECT_EQ(w->statusText(LinkState::NoDevice), "Kein Gerät");
    EXPECT_EQ(w->statusText(LinkState::Connected), "Verbunden");
    EXPECT_EQ(w->language().commonString(gyvar::CommonString::LinkLineNotFound), "VOQ-Link-Kabel nicht gefunden.");
}

// Every text fits its control and keeps clear of its neighbours, in English and in German, on the
// about panel and on every page (shown as after the first load).
TEST(MainWindowLanguage, EveryTextFitsInEnglishAndGerman)
{
    const std::string german = readFile(kGermanSample);
    ASSERT_FALSE(german.empty()) << kGermanSample;
    const struct {
        const char* name;
        std::string file;
        std::string content;
    } languages[] = {{"English", {}, {}}, {"German", "gyvar-deu.lng", german}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        InstalledWindow installed(language.file, language.content);
        auto* w = installed.window.get();
        if (!gyvar::test::hasArialMetrics(*w)) GTEST_SKIP() << "the window font is not Arial or Liberation Sans here";
        w->findChild<QWidget*>("Configs")->setVisible(true);
        w->show();
        // The check reaches the pages, the about panel and the button bar.
        std::set<std::string> checked;
        for (const QWidget* c : gyvar::test::shownTextControls(*w)) checked.insert(c->objectName().toStdString());
        for (const char* name : {"SwashCCPM", "SwashH4_90_45", "Label138", "Label148", "Label160", "Label162",
                                 "Label171", "GroupBox11", "Label68", "LabelScan", "sbReset", "sbExport", "Label101"})
            EXPECT_TRUE(checked.count(name)) << name;
        for (const std::string& problem : gyvar::test::textFitProblems(*w)) ADD_FAILURE() << problem;
    }
}

// A translated caption reads the same on the page's label as in the words the unit indicator's
// tooltip, the save check and gyvar-cli are made of (ParamTexts): "&" marks an accelerator, "&&" is
// a "&", and the escapes of the common strings are no escapes in a caption.
TEST(MainWindowLanguage, ACaptionReadsTheSameOnTheLabelAndInTheTexts)
{
    InstalledWindow installed("x.lng", "[Main]\n.Label112.Text=&Roll && Nick\n.Label113.Text=Nick\\~Achse\n");
    const gyvar::ParamTexts texts(&installed.window->language());
    const struct {
        const char* label;
        std::size_t offset;
        const char* shown;
    } rows[] = {{"Label112", 151, "Roll & Nick"}, {"Label113", 152, "Nick\\~Achse"}};
    for (const auto& r : rows) {
        const auto* label = installed.window->findChild<QLabel*>(QString::fromLatin1(r.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), r.shown);
        const std::string caption = texts.caption(*gyvar::findParamByOffset(r.offset));
        EXPECT_EQ(caption.substr(caption.rfind(" / ") + 3), r.shown);
    }
}

TEST(MainWindowLanguage, WithoutLanguageFileTheWindowIsEnglish)
{
    InstalledWindow english;  // no settings file: "voqhelieng.lng", which is not there
    auto* w = english.window.get();
    EXPECT_EQ(w->language().path().filename(), "voqhelieng.lng");
    EXPECT_EQ(w->findChild<QWidget*>("ButtonCls")->toolTip(), "Close");
    EXPECT_EQ(w->findChild<gyvar::FileDialogTexts*>("SaveDialog1")->title(), "Save config to file");
    for (int i = 1; i <= gyvar::kCommonStringCount; ++i)
        EXPECT_EQ(w->language().commonString(i, gyvar::commonStringDefault(i)), gyvar::commonStringDefault(i));
    EXPECT_EQ(w->statusText(LinkState::NoAdapter), "No adapter");
}

TEST(MainWindowLanguage, TemplateReadBackReproducesTheEnglishWindow)
{
    InstalledWindow english;
    const auto expected = gyvar::test::snapshot(*english.window);
    const std::string templ = LanguageApplier::languageTemplate(*english.window);

    // Start from the German window, so that every text has to come back from the template.
    InstalledWindow window("gyvar-deu.lng", readFile(kGermanSample));
    ASSERT_NE(gyvar::test::snapshot(*window.window), expected);
    TempDir dir;
    LanguageFile language(dir.write("template.lng", templ));
    LanguageApplier::applyToForm(language, *window.window, "Main");
    EXPECT_EQ(gyvar::test::snapshot(*window.window), expected);
    for (int i = 1; i <= gyvar::kCommonStringCount; ++i)
        EXPECT_EQ(language.commonString(i, "missing"), gyvar::commonStringDefault(i));
}

} // namespace
