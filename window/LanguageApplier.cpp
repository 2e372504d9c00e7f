#include "window/LanguageApplier.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <array>

#include "window/FileDialogTexts.h"
#include "base/LanguageFile.h"

namespace gyvar {

namespace {

// ---------------------------------------------------------------------------------------------
// Qt class -> written class name. Exact class names only, as the rules compare them: a subclass
// has no rule unless it has a row of its own. Some Qt classes play two parts, told apart by where
// the object sits or how it is set up.

enum class Where { Any, Flat, NotFlat, TabPage, Window, InMenu, SaveKind };

struct ClassMapRow {
    const char* qtClass;
    Where where;
    const char* written;
};

// A page of a QTabWidget sits in the tab widget's internal stack; its caption is its tab's text.
struct TabRef {
    QTabWidget* tabs = nullptr;
    int index = -1;
    explicit operator bool() const { return tabs != nullptr; }
};

TabRef tabOf(const QObject& page)
{
    auto* widget = qobject_cast<QWidget*>(const_cast<QObject*>(&page));
    if (!widget || !widget->parentWidget()) return {};
    auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
    const int index = tabs ? tabs->indexOf(widget) : -1;
    return index >= 0 ? TabRef{tabs, index} : TabRef{};
}

constexpr std::array<ClassMapRow, 23> kClassMap = {{
    {"gyvar::ImageControl", Where::Any, "TImage"},
    {"QLabel", Where::Any, "TLabel"},
    {"QPushButton", Where::Flat, "TSpeedButton"},
    {"QPushButton", Where::NotFlat, "TButton"},
    {"QRadioButton", Where::Any, "TRadioButton"},
    {"QCheckBox", Where::Any, "TCheckBox"},
    {"QGroupBox", Where::Any, "TGroupBox"},
    {"QFrame", Where::Any, "TPanel"},
    {"QTabWidget", Where::Any, "TPageControl"},
    {"QWidget", Where::TabPage, "TTabSheet"},
    {"QWidget", Where::Window, "TForm"},
    {"QDialog", Where::Any, "TForm"},
    {"QLineEdit", Where::Any, "TEdit"},
    {"QPlainTextEdit", Where::Any, "TMemo"},
    {"QTreeWidget", Where::Any, "TListView"},
    {"QTableWidget", Where::Any, "TListView"},
    {"QComboBox", Where::Any, "TComboBox"},
    {"QStatusBar", Where::Any, "TStatusBar"},
    {"QAction", Where::InMenu, "TMenuItem"},
    {"QAction", Where::Any, "TAction"},
    {"QActionGroup", Where::Any, "TActionList"},
    {"QMenu", Where::Any, "TPopupMenu"},
    {"gyvar::FileDialogTexts", Where::SaveKind, "TSaveDialog"},
}};
// FileDialogTexts that is no save dialog is an open dialog (checked after the table).

bool matches(const QObject& object, Where where)
{
    switch (where) {
    case Where::Any: return true;
    case Where::Flat:
    case Where::NotFlat: {
        const auto* button = qobject_cast<const QPushButton*>(&object);
        return button && button->isFlat() == (where == Where::Flat);
    }
    case Where::TabPage: return static_cast<bool>(tabOf(object));
    case Where::Window: {
        const auto* widget = qobject_cast<const QWidget*>(&object);
        return widget && widget->isWindow();
    }
    case Where::InMenu: return qobject_cast<const QMenu*>(object.parent()) != nullptr;
    case Where::SaveKind: {
        const auto* dialog = qobject_cast<const FileDialogTexts*>(&object);
        return dialog && dialog->kind() == FileDialogTexts::Kind::Save;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// What each written class does with its keys.

enum class Rule {
    Nothing,
    Standard,     // text, hint, font name, font size
    ImageHint,    // hint only
    Action,       // caption and hint when not empty
    Memo,         // hint, lines appended, font
    MenuItem,     // caption and hint (even empty) for a real item
    PageControl,  // hint and font, no caption
    ListView,     // column captions and font
    Dialog,       // title and filter
};

struct ClassRule {
    std::string_view written;
    Rule rule;
    bool recurse;
};

// An image's hint is the only text it shows (the frame's close and minimise images say "Close" and
// "Minimize"), so images take their hint from the file as well.
constexpr std::array<ClassRule, 23> kClassRules = {{
    {"TImage", Rule::ImageHint, false},
    {"TComboBox", Rule::Nothing, false},
    {"TsuiComboBox", Rule::Nothing, false},
    {"TEdit", Rule::Standard, false},
    {"TActionList", Rule::Nothing, true},
    {"TAction", Rule::Action, false},
    {"TLabel", Rule::Standard, false},
    {"TForm", Rule::Standard, true},
    {"TPanel", Rule::Standard, true},
    {"TButton", Rule::Standard, false},
    {"TSpeedButton", Rule::Standard, false},
    {"TCheckBox", Rule::Standard, false},
    {"TRadioButton", Rule::Standard, false},
    {"TGroupBox", Rule::Standard, true},
    {"TMemo", Rule::Memo, false},
    {"TPopupMenu", Rule::Nothing, false},
    {"TMenuItem", Rule::MenuItem, false},
    {"TPageControl", Rule::PageControl, true},
    {"TStatusBar", Rule::Nothing, false},
    {"TTabSheet", Rule::Standard, true},
    {"TListView", Rule::ListView, false},
    {"TSaveDialog", Rule::Dialog, false},
    {"TOpenDialog", Rule::Dialog, false},
}};

ClassRule ruleFor(const QObject& object)
{
    const QByteArray written = LanguageApplier::writtenClassName(object).toLatin1();
    const std::string_view name(written.constData(), static_cast<std::size_t>(written.size()));
    for (const ClassRule& row : kClassRules)
        if (row.written == name) return row;
    return {"", Rule::Nothing, false};
}

// ---------------------------------------------------------------------------------------------
// Reading and setting the texts a rule speaks of. "Text" is a control's caption or text, "hint"
// its tool tip.

// A caption marks its accelerator with "&" and writes a "&" of its own as "&&", as buttons, group
// boxes and pages read it. A label does the same (the written labels show the mark, not the "&"),
// so a caption reads alike on a label, on a button, in a tooltip and in gyvar-cli (ParamTexts).
QString labelTextFromCaption(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) ++i;
            else continue;
        }
        shown += caption[i];
    }
    return shown;
}

QString captionFromLabelText(QString shown) { return shown.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString textOf(const QObject& object)
{
    if (const TabRef tab = tabOf(object)) return tab.tabs->tabText(tab.index);
    if (const auto* label = qobject_cast<const QLabel*>(&object)) return captionFromLabelText(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(&object)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&object)) return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&object)) return edit->text();
    if (const auto* action = qobject_cast<const QAction*>(&object)) return action->text();
    if (const auto* widget = qobject_cast<const QWidget*>(&object); widget && widget->isWindow())
        return widget->windowTitle();
    return {};  // a panel (QFrame) has no caption to show
}

void setTextOf(QObject& object, const QString& text)
{
    if (const TabRef tab = tabOf(object)) {
        tab.tabs->setTabText(tab.index, text);
    } else if (auto* label = qobject_cast<QLabel*>(&object)) {
        label->setText(labelTextFromCaption(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(&object)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&object)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&object)) {
        edit->setText(text);
    } else if (auto* action = qobject_cast<QAction*>(&object)) {
        action->setText(text);
    } else if (auto* widget = qobject_cast<QWidget*>(&object); widget && widget->isWindow()) {
        widget->setWindowTitle(text);
    }
}

// An action's hint is kept as its status tip as well: the tool tip of an action without one is
// made up from its text, so only the status tip tells whether a hint was given.
QString hintOf(const QObject& object)
{
    if (const TabRef tab = tabOf(object)) return tab.tabs->tabToolTip(tab.index);
    if (const auto* action = qobject_cast<const QAction*>(&object)) return action->statusTip();
    if (const auto* widget = qobject_cast<const QWidget*>(&object)) return widget->toolTip();
    return {};
}

void setHintOf(QObject& object, const QString& hint)
{
    if (const TabRef tab = tabOf(object)) {
        tab.tabs->setTabToolTip(tab.index, hint);
    } else if (auto* action = qobject_cast<QAction*>(&object)) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    } else if (auto* widget = qobject_cast<QWidget*>(&object)) {
        widget->setToolTip(hint);
    }
}

void setFontName(QObject& object, const QString& name)
{
    auto* widget = qobject_cast<QWidget*>(&object);
    if (!widget) return;
    QFont font = widget->font();
    font.setFamilies({name});
    widget->setFont(font);
}

// Qt has no font of size 0 or below; such sizes are left alone like the "not set" values.
void setFontSize(QObject& object, int size)
{
    auto* widget = qobject_cast<QWidget*>(&object);
    if (!widget || size <= 0) return;
    QFont font = widget->font();
    font.setPointSize(std::min(size, LanguageApplier::kMaxFontSize));
    widget->setFont(font);
}

QString toQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Component texts are taken as written: the escapes "\r", "\n" and "\~" belong to the common
// strings alone. A caption too long for one line wraps on a label that has room for two.
QString readValue(const LanguageFile& language, const std::string& key) { return toQString(language.readText(key)); }

// The keys of one component, read only as far as its rule needs them (reads have no other effect).
struct ComponentKeys {
    const LanguageFile& language;
    std::string base;

    QString text(std::string_view suffix) const { return readValue(language, base + std::string(suffix)); }
    int integer(std::string_view suffix, int def) const { return language.readInt(base + std::string(suffix), def); }
};

void applyStandardFont(QObject& object, const ComponentKeys& keys)
{
    const QString font = keys.text(".Font");
    const int size = keys.integer(".Fontsize", 0);
    if (!font.isEmpty()) setFontName(object, font);
    if (size != 0) setFontSize(object, size);
}

void applyColumns(QObject& object, const ComponentKeys& keys)
{
    auto* tree = qobject_cast<QTreeWidget*>(&object);
    auto* table = qobject_cast<QTableWidget*>(&object);
    const int columns = tree ? tree->columnCount() : table ? table->columnCount() : 0;
    // Entries past the last column have no column to name: they are not even read.
    const int count = std::min(keys.integer(".Columns.Count", 0), columns);
    for (int i = 0; i < count; ++i) {
        const QString caption = keys.text(".Columns." + std::to_string(i));
        if (caption.isEmpty()) continue;
        if (tree) {
            tree->headerItem()->setText(i, caption);
        } else if (QTableWidgetItem* item = table->horizontalHeaderItem(i)) {
            item->setText(caption);
        } else {
            table->setHorizontalHeaderItem(i, new QTableWidgetItem(caption));
        }
    }
}

void applyComponent(QObject& child, const ClassRule& rule, const ComponentKeys& keys)
{
    switch (rule.rule) {
    case Rule::Nothing: break;
    case Rule::Standard: {
        const QString text = keys.text(".Text");
        const QString hint = keys.text(".Hint");
        if (!text.isEmpty()) setTextOf(child, text);
        if (!hint.isEmpty()) setHintOf(child, hint);
        applyStandardFont(child, keys);
        break;
    }
    case Rule::ImageHint: {
        const QString hint = keys.text(".Hint");
        if (!hint.isEmpty()) setHintOf(child, hint);
        break;
    }
    case Rule::Action: {
        const QString text = keys.text(".Text");
        const QString hint = keys.text(".Hint");
        if (!text.isEmpty()) setTextOf(child, text);
        if (!hint.isEmpty()) setHintOf(child, hint);
        break;
    }
    case Rule::Memo: {
        const QString hint = keys.text(".Hint");
        if (!hint.isEmpty()) setHintOf(child, hint);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(&child))
            for (const std::string& line : keys.language.readList(keys.base + ".List."))
                memo->appendPlainText(toQString(line));
        applyStandardFont(child, keys);
        break;
    }
    case Rule::MenuItem: {
        // A Qt menu entry that shows an action of an action list is that QAction itself, owned by
        // the list and walked as "TAction"; a QAction owned by a menu is an item of its own.
        const QString text = keys.text(".Text");
        const QString hint = keys.text(".Hint");
        if (!text.isEmpty() && text != QStringLiteral("-")) {
            setTextOf(child, text);
            setHintOf(child, hint);
        }
        break;
    }
    case Rule::PageControl: {
        const QString hint = keys.text(".Hint");
        if (!hint.isEmpty()) setHintOf(child, hint);
        applyStandardFont(child, keys);
        break;
    }
    case Rule::ListView:
        applyColumns(child, keys);
        applyStandardFont(child, keys);
        break;
    case Rule::Dialog:
        if (auto* dialog = qobject_cast<FileDialogTexts*>(&child)) {
            const QString title = keys.text(".Title");
            const QString filter = keys.text(".Filter");
            if (!title.isEmpty()) dialog->setTitle(title);
            if (!filter.isEmpty()) dialog->setFilter(filter);
        }
        break;
    }
}

bool isQtPart(const QObject& object) { return object.objectName().startsWith(QStringLiteral("qt_")); }

void collectOwned(const QObject& node, QList<QObject*>& out)
{
    QObjectList children = node.children();
    // Pages and scrolled contents sit below Qt's own parts; reach them through their container.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(&node))
        for (int i = 0; i < tabs->count(); ++i) children << tabs->widget(i);
    if (const auto* scroll = qobject_cast<const QScrollArea*>(&node); scroll && scroll->widget())
        children << scroll->widget();

    for (QObject* child : children) {
        if (isQtPart(*child) || qobject_cast<QLayout*>(child)) continue;
        if (!child->objectName().isEmpty()) out << child;
        if (!LanguageApplier::ownsComponents(*child)) collectOwned(*child, out);
    }
}

// ---------------------------------------------------------------------------------------------
// Template writing.

// A value the reader gives back unchanged: quoted when the reader would otherwise trim its
// surrounding spaces or take off its surrounding quotes. A common string's line breaks are written
// as its escapes; a component text takes none, so a line break there is written as a space (a
// label with room for two lines wraps the caption itself).
std::string fileValue(const QString& value, bool commonString)
{
    QString oneLine = value;
    if (!commonString) {
        oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    const std::string text = LanguageFile::escapeLineBreaks(oneLine.toStdString());
    if (text.empty()) return text;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    const bool quotedAlready = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (isBlank(text.front()) || isBlank(text.back()) || quotedAlready) return '"' + text + '"';
    return text;
}

struct TemplateWriter {
    std::string out;

    void line(const std::string& key, const QString& value) { out += key + '=' + fileValue(value, false) + '\n'; }
    void lineIf(const std::string& key, const QString& value)
    {
        if (!value.isEmpty()) line(key, value);
    }

    void walk(const QObject& owner, const std::string& prefix)
    {
        for (QObject* child : LanguageApplier::ownedComponents(owner)) {
            const ClassRule rule = ruleFor(*child);
            const std::string base = prefix + '.' + child->objectName().toStdString();
            component(*child, rule, base);
            if (rule.recurse && LanguageApplier::ownsComponents(*child)) walk(*child, base);
        }
    }

    void component(const QObject& child, const ClassRule& rule, const std::string& base)
    {
        switch (rule.rule) {
        case Rule::Nothing: break;
        case Rule::Standard:
        case Rule::Action:
            lineIf(base + ".Text", textOf(child));
            lineIf(base + ".Hint", hintOf(child));
            break;
        case Rule::ImageHint:
        case Rule::Memo:
        case Rule::PageControl: lineIf(base + ".Hint", hintOf(child)); break;
        case Rule::MenuItem: {
            const QString text = textOf(child);
            const auto* action = qobject_cast<const QAction*>(&child);
            if (!text.isEmpty() && text != QStringLiteral("-") && action && !action->isSeparator()) {
                line(base + ".Text", text);
                line(base + ".Hint", hintOf(child));  // the item takes its hint even when empty
            }
            break;
        }
        case Rule::ListView: {
            const auto* tree = qobject_cast<const QTreeWidget*>(&child);
            const auto* table = qobject_cast<const QTableWidget*>(&child);
            QStringList captions;
            if (tree)
                for (int i = 0; i < tree->columnCount(); ++i) captions << tree->headerItem()->text(i);
            if (table)
                for (int i = 0; i < table->columnCount(); ++i)
                    captions << (table->horizontalHeaderItem(i) ? table->horizontalHeaderItem(i)->text() : QString());
            if (captions.isEmpty()) break;
            line(base + ".Columns.Count", QString::number(captions.size()));
            for (qsizetype i = 0; i < captions.size(); ++i) line(base + ".Columns." + std::to_string(i), captions[i]);
            break;
        }
        case Rule::Dialog:
            if (const auto* dialog = qobject_cast<const FileDialogTexts*>(&child)) {
                lineIf(base + ".Title", dialog->title());
                lineIf(base + ".Filter", dialog->filter());
            }
            break;
        }
    }
};

} // namespace

QString LanguageApplier::writtenClassName(const QObject& object)
{
    const char* qtClass = object.metaObject()->className();
    for (const ClassMapRow& row : kClassMap)
        if (qstrcmp(row.qtClass, qtClass) == 0 && matches(object, row.where)) return QString::fromLatin1(row.written);
    if (qstrcmp(qtClass, "gyvar::FileDialogTexts") == 0) return QStringLiteral("TOpenDialog");
    return {};
}

QList<QObject*> LanguageApplier::ownedComponents(const QObject& owner)
{
    QList<QObject*> owned;
    collectOwned(owner, owned);
    return owned;
}

void LanguageApplier::setOwnsComponents(QObject& object, bool owns) { object.setProperty(kOwnsComponentsProperty, owns); }

bool LanguageApplier::ownsComponents(const QObject& object)
{
    const QVariant marked = object.property(kOwnsComponentsProperty);
    if (marked.isValid()) return marked.toBool();
    // A window of its own (a dialog, a message popup) is a form: what is inside belongs to it. A
    // menu is a window in Qt as well, but its items belong to the form that holds the menu.
    const auto* widget = qobject_cast<const QWidget*>(&object);
    return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

void LanguageApplier::applyToForm(LanguageFile& language, QWidget& form, std::string_view section)
{
    // One reading of the file for the whole form: a window asks for hundreds of keys.
    const LanguageFile::Batch batch(language);
    language.setSection(std::string(section));
    const QString fontFace = readValue(language, "FontFace");
    if (!fontFace.isEmpty()) setFontName(form, fontFace);
    const int fontSize = language.readInt("FontSize", -1);
    if (fontSize != -1) setFontSize(form, fontSize);
    const QString caption = readValue(language, "Caption");
    if (!caption.isEmpty()) form.setWindowTitle(caption);
    const QString hint = readValue(language, "Hint");
    if (!hint.isEmpty()) form.setToolTip(hint);
    applyToPart(language, form, section);
}

void LanguageApplier::applyToPart(LanguageFile& language, QWidget& part, std::string_view section)
{
    const LanguageFile::Batch batch(language);
    // Without a file every read gives its default, which changes no component: nothing to walk
    // (a fresh install starts so, and the walk is hundreds of look-ups).
    if (!language.wasRead()) return;
    language.setSection(std::string(section));
    walk(language, part, std::string());
}

void LanguageApplier::walk(const LanguageFile& language, QObject& owner, const std::string& prefix)
{
    const LanguageFile::Batch batch(language);
    // The owned components are taken once, before any of them is changed.
    const QList<QObject*> owned = ownedComponents(owner);
    for (QObject* child : owned) {
        const ClassRule rule = ruleFor(*child);
        const ComponentKeys keys{language, prefix + '.' + child->objectName().toStdString()};
        applyComponent(*child, rule, keys);
        if (rule.recurse && ownsComponents(*child)) walk(language, *child, keys.base);
    }
}

std::string LanguageApplier::languageTemplate(const QWidget& form, std::string_view section)
{
    TemplateWriter writer;
    writer.out += "; Gyvar language file. Put it beside the program and name it in the settings file\n"
                  "; (section \"Gui\", key \"Language\"); save it as UTF-8 or Windows-1252 text.\n"
                  "; An empty or missing value keeps the built-in English text.\n"
                  "; An installed Gyvar also finds it in ~/.local/share/gyvar/lang/ or /usr/share/gyvar/lang/.\n";
    writer.out += '[' + std::string(section) + "]\n";
    const QFont font = form.font();
    writer.out += "; FontFace=" + font.family().toStdString() + '\n';
    writer.out += "; FontSize=" + std::to_string(font.pointSize()) + '\n';
    writer.line("Caption", form.windowTitle());
    writer.lineIf("Hint", form.toolTip());
    writer.walk(form, std::string());

    writer.out += "\n[" + std::string(LanguageFile::kCommonSection) + "]\n";
    for (int i = 1; i <= kCommonStringCount; ++i)
        writer.out += std::to_string(i) + '=' + fileValue(toQString(std::string(commonStringDefault(i))), true) + '\n';
    return writer.out;
}

} // namespace gyvar
