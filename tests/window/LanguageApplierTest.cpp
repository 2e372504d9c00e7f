/*
 * Tests how a language file, read through LanguageFile, is applied to a Qt form by
 * LanguageApplier, and how the same form is written back out as a language template. In the file,
 * keys sit under a section and name a component as ".Name.Key". A table of class rows checks, for
 * each widget or object kind, its written class name and whether it takes text, hint and font.
 * Further tests cover the key levels, value edge cases, the font size rules, menu items, memos,
 * columns and dialogs. They also cover which objects count as components, how owner components
 * nest keys, and that a marked template changes every text and the plain template restores it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "window/FileDialogTexts.h"
#include "window/LanguageApplier.h"
#include "base/LanguageFile.h"
#include "window/skin/ImageControl.h"
#include "support/TempDir.h"
#include "window/TextSnapshot.h"

using gyvar::FileDialogTexts;
namespace LanguageApplier = gyvar::LanguageApplier;
using gyvar::LanguageFile;
using gyvar::test::snapshot;

namespace {

// Applies `content` as the language file of `form` in section "Main".
void applyFile(QWidget& form, const std::string& content)
{
    // The folder lives only until this function returns, so the file exists for the whole
    // applyToForm call and is deleted right after; a LanguageFile opened here is never applied a
    // second time.
    TempDir dir;
    LanguageFile language;
    language.open(dir.write("test.lng", content));
    // Every test reads its keys from section "Main"; keys put under another section in the content
    // are not meant to reach the form.
    LanguageApplier::applyToForm(language, form, "Main");
}

// Creates a child of `parent`, so Qt's parent-child tree owns and deletes it; the object name
// given is the name used in the keys of the file.
template <typename T>
T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// ---------------------------------------------------------------------------------------------
// One row per class: how it is made on a form, the written class it stands for, and which of
// text, hint and font a file changes on it.

using Getter = std::function<QString(QObject&)>;

// One row of the per-class table; a false flag means the value read after applying must equal the
// value read before.
struct ClassCase {
    const char* name;
    // Each maker builds its object under the given form and names it "X", so one file with ".X.*"
    // keys serves every row.
    std::function<QObject*(QWidget& form)> make;  // an object named "X" (a page is named "X" too)
    // The expected writtenClassName; an empty string for classes that have no written class, such
    // as the slider and a plain widget.
    const char* written;
    Getter text;  // nullptr: the class shows no text of its own
    // nullptr for the file dialogs, which have no hint to read.
    Getter hint;
    bool takesText;
    bool takesHint;
    bool takesFont;
};

QString widgetHint(QObject& o) { return static_cast<QWidget&>(o).toolTip(); }

// A page added to a QTabWidget is reparented into the tab widget's internal stack, so the tab
// widget is two parents up from the page.
QTabWidget* tabsOf(QObject& page) { return static_cast<QTabWidget*>(static_cast<QWidget&>(page).parentWidget()->parentWidget()); }

// Rows where a flag is false expect no change. For example, a memo shows text but does not take
// ".Text", and a combo box takes nothing at all. The list and table views share the class
// TListView.
const ClassCase kClassCases[] = {
    {"label", [](QWidget& f) { auto* w = make<QLabel>(&f, "X"); w->setText("Design"); return w; }, "TLabel",
     [](QObject& o) { return static_cast<QLabel&>(o).text(); }, widgetHint, true, true, true},
    {"flat_button",
     [](QWidget& f) { auto* w = make<QPushButton>(&f, "X"); w->setFlat(true); w->setText("Design"); return w; },
     "TSpeedButton", [](QObject& o) { return static_cast<QPushButton&>(o).text(); }, widgetHint, true, true, true},
    {"button", [](QWidget& f) { auto* w = make<QPushButton>(&f, "X"); w->setText("Design"); return w; }, "TButton",
     [](QObject& o) { return static_cast<QPushButton&>(o).text(); }, widgetHint, true, true, true},
    {"radio", [](QWidget& f) { auto* w = make<QRadioButton>(&f, "X"); w->setText("Design"); return w; },
     "TRadioButton", [](QObject& o) { return static_cast<QRadioButton&>(o).text(); }, widgetHint, true, true, true},
    {"check", [](QWidget& f) { auto* w = make<QCheckBox>(&f, "X"); w->setText("Design"); return w; }, "TCheckBox",
     [](QObject& o) { return static_cast<QCheckBox&>(o).text(); }, widgetHint, true, true, true},
    {"group", [](QWidget& f) { auto* w = make<QGroupBox>(&f, "X"); w->setTitle("Design"); return w; }, "TGroupBox",
     [](QObject& o) { return static_cast<QGroupBox&>(o).title(); }, widgetHint, true, true, true},
    {"panel", [](QWidget& f) { return make<QFrame>(&f, "X"); }, "TPanel", nullptr, widgetHint, false, true, true},
    {"edit", [](QWidget& f) { auto* w = make<QLineEdit>(&f, "X"); w->setText("Design"); return w; }, "TEdit",
     [](QObject& o) { return static_cast<QLineEdit&>(o).text(); }, widgetHint, true, true, true},
    {"image", [](QWidget& f) { return make<gyvar::ImageControl>(&f, "X"); }, "TImage", nullptr, widgetHint, false,
     true, false},
    {"page_control",
     [](QWidget& f) { auto* w = make<QTabWidget>(&f, "X"); w->addTab(new QWidget, "Page"); return w; },
     "TPageControl", nullptr, widgetHint, false, true, true},
    {"tab_sheet",
     [](QWidget& f) {
         // The named page goes second, so the tab-sheet getters read tab index 1 rather than a
         // page that happens to be first.
         auto* tabs = make<QTabWidget>(&f, "Tabs");
         auto* page = new QWidget;
         page->setObjectName("X");
         tabs->addTab(new QWidget, "First");
         tabs->addTab(page, "Design");
         return page;
     },
     "TTabSheet", [](QObject& o) { return tabsOf(o)->tabText(1); },
     [](QObject& o) { return tabsOf(o)->tabToolTip(1); }, true, true, true},
    {"memo", [](QWidget& f) { return make<QPlainTextEdit>(&f, "X"); }, "TMemo",
     [](QObject& o) { return static_cast<QPlainTextEdit&>(o).toPlainText(); }, widgetHint, false, true, true},
    {"list_view", [](QWidget& f) { return make<QTreeWidget>(&f, "X"); }, "TListView", nullptr, widgetHint, false,
     false, true},
    {"table_view", [](QWidget& f) { return make<QTableWidget>(&f, "X"); }, "TListView", nullptr, widgetHint, false,
     false, true},
    {"combo", [](QWidget& f) { return make<QComboBox>(&f, "X"); }, "TComboBox", nullptr, widgetHint, false, false,
     false},
    {"status_bar", [](QWidget& f) { return make<QStatusBar>(&f, "X"); }, "TStatusBar", nullptr, widgetHint, false,
     false, false},
    {"track_bar", [](QWidget& f) { return make<QSlider>(&f, "X"); }, "", nullptr, widgetHint, false, false, false},
    {"plain_widget", [](QWidget& f) { return make<QWidget>(&f, "X"); }, "", nullptr, widgetHint, false, false, false},
    {"action",
     [](QWidget& f) {
         // The action's parent is the form itself, not a menu, which makes it a window action; the
         // menu item row below covers an action owned by a menu.
         auto* a = new QAction("Design", &f);
         a->setObjectName("X");
         return a;
     },
     "TAction", [](QObject& o) { return static_cast<QAction&>(o).text(); },
     [](QObject& o) { return static_cast<QAction&>(o).toolTip(); }, true, true, false},
    {"menu_item",
     [](QWidget& f) {
         // addAction creates the action with the menu as its parent, so the object named "X" sits
         // below a menu named "Popup".
         auto* menu = make<QMenu>(&f, "Popup");
         QAction* a = menu->addAction("Design");
         a->setObjectName("X");
         return a;
     },
     "TMenuItem", [](QObject& o) { return static_cast<QAction&>(o).text(); },
     [](QObject& o) { return static_cast<QAction&>(o).toolTip(); }, true, true, false},
    {"popup_menu", [](QWidget& f) { auto* w = make<QMenu>(&f, "X"); w->setTitle("Design"); return w; },
     "TPopupMenu", [](QObject& o) { return static_cast<QMenu&>(o).title(); }, widgetHint, false, false, false},
    {"save_dialog", [](QWidget& f) { return new FileDialogTexts(FileDialogTexts::Kind::Save, "X", &f); },
     "TSaveDialog", [](QObject& o) { return static_cast<FileDialogTexts&>(o).title(); }, nullptr, true, false,
     false},
    {"open_dialog", [](QWidget& f) { return new FileDialogTexts(FileDialogTexts::Kind::Open, "X", &f); },
     "TOpenDialog", [](QObject& o) { return static_cast<FileDialogTexts&>(o).title(); }, nullptr, true, false,
     false},
};

class PerClassRule : public ::testing::TestWithParam<ClassCase> {};

// Checks one row: the written class name first, then whether text, hint and font changed as the
// row's flags say.
TEST_P(PerClassRule, SetsWhatItsRowSays)
{
    const ClassCase& c = GetParam();
    QWidget form;
    form.setObjectName("Form1");
    QObject* object = c.make(form);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(LanguageApplier::writtenClassName(*object).toStdString(), c.written);

    // Values are taken before applying, so a row that does not take a value can be checked for
    // staying exactly as designed.
    const QString textBefore = c.text ? c.text(*object) : QString();
    const QString hintBefore = c.hint ? c.hint(*object) : QString();
    // Null for non-widget objects such as actions, so their font is never compared.
    auto* widget = qobject_cast<QWidget*>(object);
    const QFont fontBefore = widget ? widget->font() : QFont();

    // Dialogs take their text from ".Title"; every other class from ".Text".
    applyFile(form, "[Main]\n.X.Text=Neu\n.X.Title=Neu\n.X.Hint=Tipp\n.X.Font=Gyvar Test Sans\n.X.Fontsize=17\n");

    if (c.text) {
        // Both ".Text" and ".Title" are in the file, so a dialog row passing here shows that it
        // read ".Title".
        EXPECT_EQ(c.text(*object), c.takesText ? QString("Neu") : textBefore);
    }
    if (c.hint) {
        EXPECT_EQ(c.hint(*object), c.takesHint ? QString("Tipp") : hintBefore);
    }
    if (widget) {
        EXPECT_EQ(widget->font().family(), c.takesFont ? QString("Gyvar Test Sans") : fontBefore.family());
        EXPECT_EQ(widget->font().pointSize(), c.takesFont ? 17 : fontBefore.pointSize());
    }
}

// The row name becomes the test name suffix, so a failure reports which class broke.
INSTANTIATE_TEST_SUITE_P(Classes, PerClassRule, ::testing::ValuesIn(kClassCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------

// A window like the main one: controls in group boxes, panels and pages, all owned by the window.
struct FlatForm {
    // The pointers below are owned through the Qt tree of `form` and die with it.
    QWidget form;
    QGroupBox* group;
    QLabel* label;
    QFrame* panel;
    QPushButton* button;
    QTabWidget* tabs;
    QWidget* page1;
    QLabel* pageLabel;

    // Builds the controls at different depths (in a group with a layout, in a panel, on a tab
    // page), so the tests can show that depth does not change a key.
    FlatForm()
    {
        form.setObjectName("Form1");
        form.setWindowTitle("Gyvar");
        group = make<QGroupBox>(&form, "GroupBox1");
        group->setTitle("Mounting orientation");
        auto* layout = new QVBoxLayout(group);
        // The layout gets a name so that QtPartsAndLayoutsAreNoComponents can show that a named
        // layout is still left out.
        layout->setObjectName("verticalLayout");
        label = make<QLabel>(group, "Label1");
        label->setText("Servo 1");
        layout->addWidget(label);
        panel = make<QFrame>(&form, "Panel1");
        button = make<QPushButton>(panel, "sbLoad");
        button->setFlat(true);
        button->setText("Load ");
        tabs = make<QTabWidget>(&form, "Configs");
        // The page has no parent until addTab takes it into the tab widget.
        page1 = new QWidget;
        page1->setObjectName("TabSheet1");
        tabs->addTab(page1, "Mounting");
        pageLabel = make<QLabel>(page1, "Label2");
        pageLabel->setText("Yaw");
    }
};

// The label in a group, the button in a panel and the label on a page are all keyed by their own
// name alone. The nested key for Label2 and the key "Configs.Hint", which lacks the leading dot,
// are not read, as the empty tab tooltip shows.
TEST(ApplyToForm, EveryControlOfTheFormHasOneKeyLevel)
{
    FlatForm f;
    applyFile(f.form, "[Main]\n.Label1.Text=Servo eins\n.GroupBox1.Label2.Text=nested is not read\n"
                      ".sbLoad.Text=Laden\n.TabSheet1.Text=Montage\n.Label2.Text=Gier\n"
                      "Configs.Hint=without the dot\n.GroupBox1.Text=Lage\n");
    EXPECT_EQ(f.label->text(), "Servo eins");
    EXPECT_EQ(f.button->text(), "Laden");
    EXPECT_EQ(f.tabs->tabText(0), "Montage");
    EXPECT_EQ(f.pageLabel->text(), "Gier");
    // A group box takes ".Text" as its title.
    EXPECT_EQ(f.group->title(), "Lage");
    EXPECT_EQ(f.tabs->toolTip(), "");
}

// The escapes "\r", "\n" and "\~" are the common strings' alone: captions and hints keep them as
// written.
TEST(ApplyToForm, ComponentTextsAreTakenAsWritten)
{
    // Every value here carries backslash sequences, and each must reach the control with its
    // backslashes unchanged.
    FlatForm f;
    applyFile(f.form, "[Main]\nCaption=Gyvar\\~DE\n.Label1.Text=Kurs\\nhalten\n.Label1.Hint=C:\\temp\\new\n"
                      ".sbLoad.Text=\\~Laden\\~\n");
    EXPECT_EQ(f.form.windowTitle(), "Gyvar\\~DE");
    EXPECT_EQ(f.label->text(), "Kurs\\nhalten");
    EXPECT_EQ(f.label->toolTip(), "C:\\temp\\new");
    EXPECT_EQ(f.button->text(), "\\~Laden\\~");
}

// A "&" marks a caption's accelerator and "&&" is a "&" of its own: a label shows the caption as a
// button does (the word, not the mark), so the same caption reads alike everywhere.
TEST(ApplyToForm, AcceleratorMarksOnALabelAsOnAButton)
{
    struct Case {
        const char* caption;
        const char* label;  // what the label shows
    };
    // Worked cases for the label: in "R&oll &&&Nick", "&o" gives "o", "&&" gives "&" and "&N"
    // gives "N", so the label shows "Roll &Nick". A trailing "&" as in "Ende&" is dropped.
    const Case cases[] = {
        {"&Rollen", "Rollen"}, {"Roll && Nick", "Roll & Nick"}, {"R&oll &&&Nick", "Roll &Nick"}, {"Ende&", "Ende"},
        {"ohne", "ohne"},
    };
    for (const Case& c : cases) {
        // A fresh form per case keeps one case's caption from carrying over into the next.
        FlatForm f;
        applyFile(f.form, std::string("[Main]\n.Label1.Text=") + c.caption + "\n.sbLoad.Text=" + c.caption + "\n");
        EXPECT_EQ(f.label->text(), QString::fromUtf8(c.label)) << c.caption;
        // The button keeps the caption; Qt shows it the same way (the mark underlines, "&&" is "&").
        EXPECT_EQ(f.button->text(), QString::fromUtf8(c.caption));
    }
}

// A component text has no escapes to write a line break with: the template writes it as a space.
TEST(Template, ALineBreakInAComponentTextIsWrittenAsASpace)
{
    FlatForm f;
    // Both "\n" and "\r\n" each turn into a single space: "Heading hold\nangel\r\nrange" becomes
    // "Heading hold angel range".
    f.label->setText("Heading hold\nangel\r\nrange");
    const std::string templ = LanguageApplier::languageTemplate(f.form);
    EXPECT_NE(templ.find(".Label1.Text=Heading hold angel range\n"), std::string::npos) << templ;
    // The common strings keep theirs.
    EXPECT_NE(templ.find("20=Edits not saved to the unit were kept on %1. Import loads them:\\n%2\n"), std::string::npos);
}

TEST(ApplyToForm, TheWholeFormIsTranslatedFromOneReadingOfTheFile)
{
    // The translator saves the file while the form is being translated (the first text set
    // rewrites it): every key still comes from the file as it was when the translation began.
    TempDir dir;
    // This is the content that must be read; the rewrite below swaps every value to "Neu".
    const auto path = dir.write("test.lng", "[Main]\n.Act.Text=Alt\n.Label1.Text=Alt\n.Label2.Text=Alt\n");
    QWidget form;
    auto* action = new QAction(QStringLiteral("Design"), &form);
    action->setObjectName(QStringLiteral("Act"));
    auto* first = make<QLabel>(&form, "Label1");
    auto* second = make<QLabel>(&form, "Label2");
    int rewrites = 0;
    // The action changes when its text is set, and that is when the file is rewritten, partway
    // through the walk and before the labels are set. The counter proves the rewrite ran during
    // the call.
    QObject::connect(action, &QAction::changed, [&] {
        ++rewrites;
        dir.write("test.lng", "[Main]\n.Act.Text=Neu\n.Label1.Text=Neu\n.Label2.Text=Neu\n");
    });
    // Built from the path directly; the other tests call open() instead.
    LanguageFile language(path);
    LanguageApplier::applyToForm(language, form, "Main");
    ASSERT_GT(rewrites, 0);
    EXPECT_EQ(action->text(), QStringLiteral("Alt"));
    EXPECT_EQ(first->text(), QStringLiteral("Alt"));
    EXPECT_EQ(second->text(), QStringLiteral("Alt"));
    // The next translation reads the file again and sees the edit.
    LanguageApplier::applyToForm(language, form, "Main");
    EXPECT_EQ(second->text(), QStringLiteral("Neu"));
}

// An empty value, a value of only spaces, a missing key and a key in another section each leave
// the design value, and the window title stays too.
TEST(ApplyToForm, MissingOrEmptyValueKeepsTheDesignText)
{
    FlatForm f;
    f.label->setToolTip("design hint");
    applyFile(f.form, "[Main]\n.Label1.Text=\n.Label1.Hint=\n.sbLoad.Text=   \n[Other]\n.Label2.Text=Gier\n");
    EXPECT_EQ(f.label->text(), "Servo 1");
    EXPECT_EQ(f.label->toolTip(), "design hint");
    EXPECT_EQ(f.button->text(), "Load ");
    EXPECT_EQ(f.pageLabel->text(), "Yaw");
    EXPECT_EQ(f.form.windowTitle(), "Gyvar");
}

// A file that does not exist leaves the title, the texts and the font as they were.
TEST(ApplyToForm, NoFileChangesNothing)
{
    FlatForm f;
    const QFont font = f.form.font();
    TempDir dir;
    LanguageFile language;
    language.open(dir.file("absent.lng"));
    LanguageApplier::applyToForm(language, f.form, "Main");
    // The section is still recorded as "Main" even though nothing could be read.
    EXPECT_EQ(language.section(), "Main");
    EXPECT_EQ(f.form.windowTitle(), "Gyvar");
    EXPECT_EQ(f.label->text(), "Servo 1");
    EXPECT_EQ(f.form.font(), font);
}

// Section and key names are matched without regard to case: "[main]", "fontface" and "FONTSIZE"
// all apply. A form-level "Hint" sets the window's tooltip.
TEST(ApplyToForm, FormLevelKeys)
{
    FlatForm f;
    applyFile(f.form, "[main]\nfontface=Gyvar Test Serif\nFONTSIZE=13\nCaption=Gyvar DE\nHint=Fenster\n");
    EXPECT_EQ(f.form.font().family(), "Gyvar Test Serif");
    EXPECT_EQ(f.form.font().pointSize(), 13);
    EXPECT_EQ(f.form.windowTitle(), "Gyvar DE");
    EXPECT_EQ(f.form.toolTip(), "Fenster");
    // The controls follow the window's font unless they set their own.
    EXPECT_EQ(f.label->font().family(), "Gyvar Test Serif");
}

TEST(ApplyToForm, FontSizeNotSetValues)
{
    struct Case {
        const char* file;
        int formSize;   // 0: unchanged
        int labelSize;  // 0: unchanged
    };
    // The form ignores -1, 0 and non-numbers. A component ignores 0 and -1, so with FontSize=11
    // and a label size of 0 both end at 11. FontSize=100000 is capped at kMaxFontSize, and the
    // label follows that cap.
    const Case cases[] = {
        {"[Main]\nFontSize=-1\n", 0, 0},                      // the form ignores only -1 ...
        {"[Main]\nFontSize=0\n", 0, 0},                       // ... Qt has no font of size 0
        {"[Main]\nFontSize=11\n.Label1.Fontsize=0\n", 11, 11}, // a component ignores 0 and follows the form
        {"[Main]\nFontSize=abc\n.Label1.Fontsize=x\n", 0, 0},
        {"[Main]\n.Label1.Fontsize=15\n", 0, 15},
        {"[Main]\n.Label1.Fontsize=-1\n", 0, 0},
        {"[Main]\nFontSize=100000\n", LanguageApplier::kMaxFontSize, LanguageApplier::kMaxFontSize},
    };
    for (const Case& c : cases) {
        FlatForm f;
        // Every form starts at point size 9, so a 0 in a case means the size must still be 9.
        f.form.setFont(QFont("Arial", 9));
        applyFile(f.form, c.file);
        EXPECT_EQ(f.form.font().pointSize(), c.formSize ? c.formSize : 9) << c.file;
        EXPECT_EQ(f.label->font().pointSize(), c.labelSize ? c.labelSize : 9) << c.file;
    }
}

// A menu's item has its status tip set from ".Hint" even when the file has no hint: N1 has no Hint
// key and ends with an empty status tip. An item whose text is "-" or empty keeps both its text
// and its hint, though a hint is given.
TEST(ApplyToForm, MenuItemTakesItsHintEvenWhenEmpty)
{
    QWidget form;
    auto* menu = make<QMenu>(&form, "PopupMenu1");
    QAction* open = menu->addAction("Open");
    open->setObjectName("N1");
    open->setToolTip("old");
    open->setStatusTip("old");
    QAction* rule = menu->addAction("Rule");
    rule->setObjectName("N2");
    rule->setStatusTip("keep");
    QAction* empty = menu->addAction("Empty");
    empty->setObjectName("N3");
    empty->setStatusTip("keep");
    // An action of the window (not the menu's own item) keeps its hint when the file gives none.
    auto* action = new QAction("Act", &form);
    action->setObjectName("Action1");
    action->setStatusTip("keep");
    // Adding the action to the menu does not make it the menu's item; its parent is still the
    // form, so an empty hint leaves "keep".
    menu->addAction(action);

    applyFile(form, "[Main]\n.N1.Text=Öffnen\n.N2.Text=-\n.N2.Hint=nein\n.N3.Text=\n.N3.Hint=nein\n"
                    ".Action1.Text=Tun\n.Action1.Hint=\n");
    EXPECT_EQ(open->text(), "Öffnen");
    EXPECT_EQ(open->statusTip(), "");
    EXPECT_EQ(rule->text(), "Rule");
    EXPECT_EQ(rule->statusTip(), "keep");
    EXPECT_EQ(empty->text(), "Empty");
    EXPECT_EQ(empty->statusTip(), "keep");
    EXPECT_EQ(action->text(), "Tun");
    EXPECT_EQ(action->statusTip(), "keep");
}

// Count is 3. Entries 0 and 2 are given, and the missing entry 1 becomes an empty line. All three
// are added after the design text, giving "design\neins\n\ndrei".
TEST(ApplyToForm, MemoLinesAreAppended)
{
    QWidget form;
    auto* memo = make<QPlainTextEdit>(&form, "Memo1");
    memo->setPlainText("design");
    applyFile(form, "[Main]\n.Memo1.List.Count=3\n.Memo1.List.0=eins\n.Memo1.List.2=drei\n");
    EXPECT_EQ(memo->toPlainText(), "design\neins\n\ndrei");
}

// Five columns are named, but each view has two. Entries for columns 2 and 4 are dropped, and no
// columns are added. The table's column 1, which has no header item, gets one made for it.
TEST(ApplyToForm, ColumnCountBeyondTheColumnsIsIgnored)
{
    QWidget form;
    auto* tree = make<QTreeWidget>(&form, "ListView1");
    tree->setHeaderLabels({"Name", "Value"});
    auto* table = make<QTableWidget>(&form, "ListView2");
    table->setColumnCount(2);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem("Name"));  // column 1 has no header item yet
    // The view name is put in front of the first line, and "{0}" marks where it goes in the rest.
    const std::string columns = ".Columns.Count=5\n{0}.Columns.0=Name DE\n{0}.Columns.1=Wert\n{0}.Columns.2=zu viel\n"
                                "{0}.Columns.4=auch zu viel\n";
    std::string file = "[Main]\n";
    for (const char* name : {".ListView1", ".ListView2"}) {
        std::string block = name + columns;
        // Replaces every "{0}", not just the first, so each line gets the view's name.
        for (std::size_t at; (at = block.find("{0}")) != std::string::npos;) block.replace(at, 3, name);
        file += block;
    }
    applyFile(form, file);
    EXPECT_EQ(tree->columnCount(), 2);
    EXPECT_EQ(tree->headerItem()->text(0), "Name DE");
    EXPECT_EQ(tree->headerItem()->text(1), "Wert");
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Name DE");
    ASSERT_NE(table->horizontalHeaderItem(1), nullptr);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Wert");
}

// A dialog takes ".Title" and ".Filter". An empty Title keeps the design title, ".Text" is not
// read as the title, and a missing Filter keeps the design filter.
TEST(ApplyToForm, DialogTitleAndFilter)
{
    QWidget form;
    auto* save = new FileDialogTexts(FileDialogTexts::Kind::Save, "SaveDialog1", &form);
    save->setTitle("Save config to file");
    save->setFilter("Config file (*.cfg)|*.cfg");
    auto* open = new FileDialogTexts(FileDialogTexts::Kind::Open, "OpenDialog1", &form);
    open->setTitle("Load config from file");
    open->setFilter("Config file (*.cfg)|*.cfg");
    applyFile(form, "[Main]\n.SaveDialog1.Title=Speichern\n.SaveDialog1.Filter=Konfiguration (*.cfg)|*.cfg\n"
                    ".OpenDialog1.Title=\n.OpenDialog1.Text=not the title\n");
    EXPECT_EQ(save->title(), "Speichern");
    EXPECT_EQ(save->filter(), "Konfiguration (*.cfg)|*.cfg");
    EXPECT_EQ(open->title(), "Load config from file");
    EXPECT_EQ(open->filter(), "Config file (*.cfg)|*.cfg");
}

// A composite component owns what is inside it; the walk reaches it through the owner with keys of
// two levels, and only when the owner's class recurses.
TEST(Ownership, ComponentsOfAnOwnerHaveNestedKeys)
{
    QWidget form;
    auto* outer = make<QFrame>(&form, "Panel9");
    LanguageApplier::setOwnsComponents(*outer, true);
    // Inner sits inside an unnamed-owner Holder, yet is keyed straight under Panel9.
    auto* inner = make<QLabel>(make<QWidget>(outer, "Holder"), "Inner");  // any depth below the owner
    inner->setText("inner");
    auto* box = make<QGroupBox>(outer, "Box");
    LanguageApplier::setOwnsComponents(*box, true);
    auto* deep = make<QLabel>(box, "Deep");
    deep->setText("deep");
    // The mark is set on the slider, but its class never descends, so no key reaches Hidden,
    // either nested or flat.
    auto* slider = make<QSlider>(&form, "Slider1");  // owns a label, but its class does not recurse
    LanguageApplier::setOwnsComponents(*slider, true);
    auto* hidden = make<QLabel>(slider, "Hidden");
    hidden->setText("hidden");
    auto* own = make<QLabel>(&form, "Own");

    // The form lists only its own components; whatever an owner holds is left out of the list.
    EXPECT_EQ(LanguageApplier::ownedComponents(form), (QList<QObject*>{outer, slider, own}));
    // Deep is not counted: Box owns it, so it is listed under Box, not Panel9.
    EXPECT_EQ(LanguageApplier::ownedComponents(*outer).size(), 3);  // Holder, Inner, Box

    // Box is itself an owner, so Deep's key names both owners, ".Panel9.Box.Deep". The shorter
    // ".Panel9.Deep" and the flat ".Inner" are not read.
    applyFile(form, "[Main]\n.Inner.Text=flat is wrong\n.Panel9.Inner.Text=innen\n.Panel9.Box.Text=Kasten\n"
                    ".Panel9.Deep.Text=wrong level\n.Panel9.Box.Deep.Text=tief\n.Slider1.Hidden.Text=nein\n"
                    ".Hidden.Text=nein\n.Own.Text=eigen\n");
    EXPECT_EQ(inner->text(), "innen");
    EXPECT_EQ(box->title(), "Kasten");
    EXPECT_EQ(deep->text(), "tief");
    EXPECT_EQ(hidden->text(), "hidden");
    EXPECT_EQ(own->text(), "eigen");
}

// A QDialog inside the form owns its children: ".Dialog1.Text" sets its window title and
// ".Dialog1.Label1" reaches its label. A QMenu is a window too, but its item is listed among the
// form's components.
TEST(Ownership, AWindowInsideTheFormIsAFormOfItsOwn)
{
    QWidget form;
    auto* dialog = make<QDialog>(&form, "Dialog1");  // a child window, like a message popup
    dialog->setWindowTitle("Message");
    auto* text = make<QLabel>(dialog, "Label1");
    text->setText("popup");
    auto* label = make<QLabel>(&form, "Label2");
    auto* menu = make<QMenu>(&form, "PopupMenu1");  // a window too, but its items are the form's
    QAction* item = menu->addAction("Open");
    item->setObjectName("N1");

    // Label1 inside the dialog is missing from this list, which is why the flat ".Label1.Text"
    // cannot reach it.
    EXPECT_EQ(LanguageApplier::ownedComponents(form), (QList<QObject*>{dialog, label, menu, item}));
    applyFile(form, "[Main]\n.Label1.Text=flach\n.Dialog1.Text=Meldung\n.Dialog1.Label1.Text=innen\n.N1.Text=Auf\n");
    EXPECT_EQ(dialog->windowTitle(), "Meldung");
    EXPECT_EQ(text->text(), "innen");
    EXPECT_EQ(item->text(), "Auf");

    LanguageApplier::setOwnsComponents(*dialog, false);  // an explicit mark decides
    // After the dialog is marked as not an owner, its Label1 joins the form's list, so four
    // components become five.
    EXPECT_EQ(LanguageApplier::ownedComponents(form).size(), 5);
}

// Layouts and the widgets Qt makes inside a tab widget or group box are not listed. Components
// come parent first, in the order they were made: a group is followed by its label, and the tab
// page by its label.
TEST(Ownership, QtPartsAndLayoutsAreNoComponents)
{
    FlatForm f;
    QStringList names;
    for (QObject* o : LanguageApplier::ownedComponents(f.form)) names << o->objectName();
    EXPECT_EQ(names, (QStringList{"GroupBox1", "Label1", "Panel1", "sbLoad", "Configs", "TabSheet1", "Label2"}));
}

// ---------------------------------------------------------------------------------------------
// The template

// A form with every kind of text the template writes, including awkward values.
std::unique_ptr<QWidget> richForm()
{
    // Holds the awkward values the template must write: padding, quotes, an ampersand, a non-ASCII
    // sign, a column caption with "=", a separator, a popup menu and an owner.
    auto form = std::unique_ptr<QWidget>(new QWidget);
    form->setObjectName("Form1");
    form->setWindowTitle("Gyvar");
    form->setToolTip("window hint");
    auto* group = make<QGroupBox>(form.get(), "GroupBox1");
    group->setTitle("Mounting orientation");
    auto* label = make<QLabel>(group, "Label1");
    label->setText("  padded both sides ");
    label->setToolTip("\"quoted\"");
    auto* twoLines = make<QLabel>(group, "Label2");
    twoLines->setWordWrap(true);
    twoLines->setText("Heading hold angel range");
    auto* ampersand = make<QLabel>(group, "Label3");
    ampersand->setText("Roll & Nick");
    auto* button = make<QPushButton>(form.get(), "sbLoad");
    button->setFlat(true);
    button->setText("Load ");
    auto* radio = make<QRadioButton>(group, "SwashTri120");
    radio->setText("3s 120°");
    auto* image = make<gyvar::ImageControl>(form.get(), "ButtonCls");
    image->setToolTip("Close");
    auto* tabs = make<QTabWidget>(form.get(), "Configs");
    tabs->setToolTip("pages");
    auto* page = new QWidget;
    page->setObjectName("TabSheet1");
    tabs->addTab(page, "Mounting");
    tabs->setTabToolTip(0, "first page");
    auto* view = make<QTreeWidget>(page, "ListView1");
    view->setHeaderLabels({"Name", "Value = x"});
    auto* menu = make<QMenu>(form.get(), "PopupMenu1");
    QAction* item = menu->addAction("Open");
    item->setObjectName("N1");
    // The separator gets a name so the template test can show that no key is written for it.
    QAction* separator = menu->addSeparator();
    separator->setObjectName("N2");
    auto* action = new QAction("Act", form.get());
    action->setObjectName("Action1");
    action->setStatusTip("does it");
    auto* save = new FileDialogTexts(FileDialogTexts::Kind::Save, "SaveDialog1", form.get());
    save->setTitle("Save config to file");
    save->setFilter("Config file (*.cfg)|*.cfg");
    auto* owner = make<QFrame>(form.get(), "Panel9");
    LanguageApplier::setOwnsComponents(*owner, true);
    make<QLabel>(owner, "Inner")->setText("inner text");
    return form;
}

// Every value of the template marked, so that applying it changes every text.
std::string marked(const std::string& templ)
{
    // Inserts "DE " after the first "=" of each value line, so "Caption=Gyvar" becomes "Caption=DE
    // Gyvar" and "Columns.1=Value = x" becomes "Columns.1=DE Value = x". Lines starting with ";"
    // and Count lines are left alone, so every count stays a number.
    std::string out;
    std::size_t pos = 0;
    while (pos < templ.size()) {
        std::size_t end = templ.find('\n', pos);
        std::string line = templ.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t eq = line.find('=');
        // An empty line has no "=", so the check on `eq` stops before `line[0]` would be read.
        const bool isValue = eq != std::string::npos && line[0] != ';' && line.find("Count=") == std::string::npos;
        if (isValue) line.insert(eq + 1, "DE ");
        out += line + '\n';
    }
    return out;
}

// The template writes each component key with its current text. Values with leading or trailing
// spaces are quoted, and inner quotes are doubled. A label's "&" becomes "&&", and a menu item's
// Hint is written even when empty. Owned components get nested keys, and the common strings
// section follows.
TEST(Template, ListsEveryKeyWithTheCurrentText)
{
    auto form = richForm();
    const std::string templ = LanguageApplier::languageTemplate(*form);
    const char* expected[] = {
        "[Main]\n",
        "; FontFace=",
        "Caption=Gyvar\n",
        "Hint=window hint\n",
        ".GroupBox1.Text=Mounting orientation\n",
        ".Label1.Text=\"  padded both sides \"\n",
        ".Label1.Hint=\"\"quoted\"\"\n",
        ".Label2.Text=Heading hold angel range\n",
        ".Label3.Text=Roll && Nick\n",
        ".sbLoad.Text=\"Load \"\n",
        ".SwashTri120.Text=3s 120°\n",
        ".ButtonCls.Hint=Close\n",
        ".Configs.Hint=pages\n",
        ".TabSheet1.Text=Mounting\n",
        ".TabSheet1.Hint=first page\n",
        ".ListView1.Columns.Count=2\n.ListView1.Columns.0=Name\n.ListView1.Columns.1=Value = x\n",
        ".N1.Text=Open\n.N1.Hint=\n",
        ".Action1.Text=Act\n.Action1.Hint=does it\n",
        ".SaveDialog1.Title=Save config to file\n.SaveDialog1.Filter=Config file (*.cfg)|*.cfg\n",
        ".Panel9.Inner.Text=inner text\n",
        "[CommonString]\n1=No Device\n2=Connecting...\n3=Connected\n4=Export to file OK!\n5=Config import OK!\n"
        "6=File format error!\n7=No adapter\n8=Scan VOQ Link Line...\n9=VOQ Link Line not found.\n",
    };
    // Only substrings are checked, so the order of the parts and any extra lines are not tested.
    for (const char* part : expected) ASSERT_NE(templ.find(part), std::string::npos) << part << "\n--- in ---\n" << templ;
    EXPECT_EQ(templ.find(".N2."), std::string::npos);  // a separator has nothing to translate
    // Inner is owned by Panel9, so it only appears under the ".Panel9" prefix, never as a key of
    // its own.
    EXPECT_EQ(templ.find("\n.Inner."), std::string::npos);
    // The popup menu shows no text of its own, so the menu gets no key, though its items do.
    EXPECT_EQ(templ.find(".PopupMenu1."), std::string::npos);
}

TEST(Template, ReadBackGivesTheSameTexts)
{
    auto english = richForm();
    // The snapshot of an untouched form is the reference for both the marked and the plain
    // read-back.
    const auto before = snapshot(*english);
    const std::string templ = LanguageApplier::languageTemplate(*english);

    auto form = richForm();
    applyFile(*form, marked(templ));
    const auto changed = snapshot(*form);
    // The two snapshots must list the same items, so that they can be compared one entry at a
    // time.
    ASSERT_EQ(changed.size(), before.size());
    // Every text, hint, title and column caption is changed by the marked file.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NE(changed[i], before[i]);

    // Applying the plain template to the marked form must restore every design text exactly.
    applyFile(*form, templ);
    EXPECT_EQ(snapshot(*form), before);
}

} // namespace
