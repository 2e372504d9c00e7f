#include "window/KeyboardNavigation.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QToolTip>
#include <QTabWidget>

#include <algorithm>

#include "window/RequiredControl.h"
#include "window/skin/ImageButton.h"
#include "window/skin/ImageControl.h"

namespace gyvar {

namespace {

constexpr std::string_view kWho = "KeyboardNavigation";
constexpr const char* kKeyTip = "gyvarKeyTip";
// Controls whose tops lie closer than this stand in one row and are read left to right.
constexpr int kRowTolerance = 8;

bool isControl(const QWidget* w)
{
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w)) return true;
    const auto* image = qobject_cast<const ImageControl*>(w);
    return image && ImageButton::of(image);
}

// The controls under `parent` in reading order: its direct children sorted into rows (top to
// bottom, each row left to right); a group box or panel among them is read through before the
// next child.
void readingOrder(QWidget* parent, std::vector<QWidget*>& out)
{
    std::vector<QWidget*> kids;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow()) kids.push_back(w);
    }
    std::stable_sort(kids.begin(), kids.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    for (std::size_t i = 0; i < kids.size();) {
        std::size_t end = i + 1;
        while (end < kids.size() && kids[end]->y() - kids[i]->y() < kRowTolerance) ++end;
        std::stable_sort(kids.begin() + static_cast<std::ptrdiff_t>(i), kids.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        i = end;
    }
    for (QWidget* w : kids) {
        if (isControl(w)) out.push_back(w);
        else if (qobject_cast<QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
                 w->metaObject() == &QFrame::staticMetaObject)
            readingOrder(w, out);
    }
}

} // namespace

KeyboardNavigation::~KeyboardNavigation()
{
    qApp->removeEventFilter(this);
}

bool KeyboardNavigation::canTakeTab(const QWidget* w)
{
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
    // A radio group is one stop, at its checked button (the arrow keys choose within it); a group
    // with nothing checked is entered at any of its buttons.
    const auto* radio = qobject_cast<const QRadioButton*>(w);
    if (!radio || radio->isChecked() || !radio->autoExclusive()) return true;
    QList<QAbstractButton*> mates;
    if (radio->group()) mates = radio->group()->buttons();
    else if (radio->parentWidget()) mates = radio->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QAbstractButton* b : mates)
        if (b != radio && qobject_cast<const QRadioButton*>(b) && b->autoExclusive() && b->isChecked()) return false;
    return true;
}

bool KeyboardNavigation::moveFocus(bool forward)
{
    const auto n = static_cast<std::ptrdiff_t>(chain_.size());
    if (n == 0) return false;
    const auto at = std::find(chain_.begin(), chain_.end(), QApplication::focusWidget());
    const std::ptrdiff_t from = at == chain_.end() ? (forward ? -1 : 0) : at - chain_.begin();
    for (std::ptrdiff_t k = 1; k <= n; ++k) {
        QWidget* w = chain_[static_cast<std::size_t>(((from + (forward ? k : -k)) % n + n) % n)];
        if (!canTakeTab(w)) continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

KeyboardNavigation::KeyboardNavigation(QWidget* form)
    : QObject(form), form_(form), pages_(requireControl<QTabWidget>(form, "Configs", kWho))
{
    setObjectName(QStringLiteral("KeyboardNavigation"));
    setUpTabChain();
    setUpPageKeys();
    setUpCommandKeys();
}

void KeyboardNavigation::setUpTabChain()
{
    // The bar's buttons, the scan button on the about panel, the tabs, every page in turn, and the
    // frame's buttons last: they are the ones a pilot needs least.
    readingOrder(requireControl<QWidget>(form_, "Panel1", kWho), chain_);
    readingOrder(requireControl<QWidget>(form_, "Panel2", kWho), chain_);
    chain_.push_back(pages_->tabBar());
    for (int i = 0; i < pages_->count(); ++i) readingOrder(pages_->widget(i), chain_);
    chain_.push_back(requireControl<QWidget>(form_, "ButtonMin", kWho));
    chain_.push_back(requireControl<QWidget>(form_, "ButtonCls", kWho));

    for (QWidget* w : chain_) {
        // Qt's sliders and buttons take Tab already; the flat ones and the images are made to.
        if (!(w->focusPolicy() & Qt::TabFocus)) w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
        if (qobject_cast<QAbstractButton*>(w)) w->installEventFilter(this);
    }
    for (std::size_t i = 1; i < chain_.size(); ++i) QWidget::setTabOrder(chain_[i - 1], chain_[i]);
    // The page control hands the focus to its tab bar; on its own it is no stop (a screen reader
    // would list it as an unnamed focusable pane). It takes no click focus, so the mouse sees no
    // change. The policy passes on to the bar, which gets its own back.
    pages_->setFocusPolicy(Qt::NoFocus);
    pages_->tabBar()->setFocusPolicy(Qt::TabFocus);
    // Qt's own Tab walk passes the tab bar by at times (when the bar has scrolled to a last tab);
    // the window walks its chain itself.
    qApp->installEventFilter(this);
}

void KeyboardNavigation::setUpPageKeys()
{
    auto add = [this](QKeyCombination key, int step) {
        auto* s = new QShortcut(QKeySequence(key), form_);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, step] { turnPage(step); });
    };
    add(Qt::CTRL | Qt::Key_Tab, 1);
    add(Qt::CTRL | Qt::Key_PageDown, 1);
    // Shift+Tab arrives as Backtab, with or without Shift among the modifiers.
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1);
    add(Qt::CTRL | Qt::Key_Backtab, -1);
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1);
    add(Qt::CTRL | Qt::Key_PageUp, -1);
}

void KeyboardNavigation::turnPage(int step)
{
    if (!pages_->isVisible() || pages_->count() == 0) return;
    const int n = pages_->count();
    int page = pages_->currentIndex();
    for (int tries = 0; tries < n; ++tries) {
        page = (page + step + n) % n;
        if (pages_->isTabVisible(page) && pages_->isTabEnabled(page)) break;
    }
    if (page == pages_->currentIndex()) return;
    QWidget* focus = form_->focusWidget();
    const bool onPage = focus && pages_->currentWidget() && pages_->currentWidget()->isAncestorOf(focus);
    pages_->setCurrentIndex(page);
    // The control that had the focus is gone with its page.
    if (onPage) pages_->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

void KeyboardNavigation::setUpCommandKeys()
{
    addCommand("sbLoad", loadFromUnitKey());
    addCommand("sbSave", saveToUnitKey(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter));
    addCommand("sbImport", importKey());
    addCommand("sbExport", exportKey());
}

void KeyboardNavigation::addCommand(const char* name, const QKeySequence& key, const QKeySequence& alternative)
{
    auto* button = requireControl<QAbstractButton>(form_, name, kWho);
    for (const QKeySequence& k : {key, alternative}) {
        if (k.isEmpty()) continue;
        auto* s = new QShortcut(k, form_);
        s->setContext(Qt::WindowShortcut);
        // As a click would: not while the button is greyed out or hidden.
        connect(s, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible()) button->click();
        });
    }
    // The hint a language file gave the button, or its name, then the key. Shown as the tooltip
    // and read as the button's description, but kept apart from the hint itself: the hint is what
    // a language file translates (and what the language template lists).
    const QString hint = button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
    const QString keyText = key.toString(QKeySequence::NativeText);
    const QString tip = hint.isEmpty() ? keyText : QStringLiteral("%1 (%2)").arg(hint, keyText);
    button->setProperty(kKeyTip, tip);
    button->setAccessibleDescription(tip);
    button->installEventFilter(this);
}

QString KeyboardNavigation::keyTip(const QWidget* button)
{
    return button ? button->property(kKeyTip).toString() : QString();
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        const QString tip = keyTip(static_cast<QWidget*>(watched));
        if (!tip.isEmpty()) {
            auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tabKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (tabKey && mods == Qt::NoModifier && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == form_ && !QApplication::activeModalWidget()) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (moveFocus(forward)) return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (enter && button && !(key->modifiers() & ~Qt::KeypadModifier) && !key->isAutoRepeat()) {
            // As Space does: a push button clicks, a radio button is checked.
            if (button->isEnabled()) button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace gyvar
