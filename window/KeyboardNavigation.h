#pragma once
// The main window from the keyboard alone.
//
// - Tab and Shift+Tab go through every enabled, visible control in reading order: the buttons of
//   the bar, the scan button, the page tabs, the controls of the page shown (top to bottom, left
//   to right, group by group), then the frame's minimise and close buttons.
// - Ctrl+Tab / Ctrl+PgDn show the next page, Ctrl+Shift+Tab / Ctrl+PgUp the one before, skipping
//   hidden tabs; a control of the page left behind hands the focus to the tab bar.
// - Enter and Return press the button that has the focus and check the radio button, as Space
//   does (sliders and radio groups keep Qt's own arrow, page and Home/End keys).
// - Shortcuts for the four transfers, each shown in its button's tooltip. Ctrl+S, the key pressed
//   out of habit, saves to a file: only a deliberate chord writes to the unit.
//
// Made once for the main window after its language is applied; a child of it.

#include <QKeySequence>
#include <QObject>
#include <vector>

class QAbstractButton;
class QTabWidget;
class QWidget;

namespace gyvar {

class KeyboardNavigation : public QObject {
    Q_OBJECT

public:
    // The keys of the four transfers.
    static QKeySequence loadFromUnitKey() { return QKeySequence(Qt::CTRL | Qt::Key_L); }
    static QKeySequence saveToUnitKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return); }
    static QKeySequence importKey() { return QKeySequence(Qt::CTRL | Qt::Key_O); }
    static QKeySequence exportKey() { return QKeySequence(Qt::CTRL | Qt::Key_S); }

    explicit KeyboardNavigation(QWidget* form);
    ~KeyboardNavigation() override;

    // Whether Tab stops at `w` now: shown, enabled, taking Tab, and for a radio button of a group
    // with a checked button, that button.
    static bool canTakeTab(const QWidget* w);
    // Moves the focus to the next (previous) control of the chain that can take it.
    bool moveFocus(bool forward);

    // A transfer button's tooltip with its key ("Load, Device (Ctrl+L)"), or empty.
    static QString keyTip(const QWidget* button);

    // The controls Tab goes through, in order, whether or not they can take the focus now.
    const std::vector<QWidget*>& tabChain() const { return chain_; }

    // Shows the next (+1) or previous (-1) visible, enabled page; nothing while the pages are
    // hidden.
    void turnPage(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpTabChain();
    void setUpPageKeys();
    void setUpCommandKeys();
    void addCommand(const char* button, const QKeySequence& key, const QKeySequence& alternative = {});

    QWidget* form_;
    QTabWidget* pages_;
    std::vector<QWidget*> chain_;
};

} // namespace gyvar
