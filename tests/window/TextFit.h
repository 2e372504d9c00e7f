#pragma once
// Whether every text a user sees on a form fits its control and keeps clear of its neighbours.
// Used for the English layout and for translations, whose texts are longer; the pixel widths are
// only meaningful in the window's own font (Arial or its metric twin Liberation Sans).

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <string>
#include <vector>

namespace gyvar::test {

inline bool hasArialMetrics(const QWidget& form)
{
    const QString family = QFontInfo(form.font()).family();
    return family.contains("Liberation Sans") || family == "Arial";
}

inline QStringList textLines(const QString& text) { return text.split(QRegularExpression("\r\n|\n|\r")); }

inline int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : textLines(text)) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Shown once its page is up: the page control shows one page at a time, so a hidden page does not
// hide what is on it; anything else hidden on the way up to the form does.
inline bool shownOnItsPage(const QWidget* w, const QWidget* form)
{
    for (; w != nullptr && w != form; w = w->parentWidget()) {
        if (w->isHidden() && qobject_cast<const QStackedWidget*>(w->parentWidget()) == nullptr) return false;
    }
    return true;
}

// The text controls of the form that are shown on their page: labels, radio buttons, check boxes,
// buttons and group boxes with a title.
inline std::vector<const QWidget*> shownTextControls(const QWidget& form)
{
    std::vector<const QWidget*> out;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || !shownOnItsPage(w, &form)) continue;
        if (const auto* l = qobject_cast<const QLabel*>(w); l != nullptr && !l->text().isEmpty()) out.push_back(w);
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && !b->text().isEmpty()) out.push_back(w);
        if (const auto* g = qobject_cast<const QGroupBox*>(w); g != nullptr && !g->title().isEmpty()) out.push_back(w);
    }
    return out;
}

// One line per text that does not fit or that lies over a neighbour's; empty when all is well.
inline std::vector<std::string> textFitProblems(const QWidget& form)
{
    std::vector<std::string> problems;
    const auto report = [&problems](const QWidget* w, const QString& text, int need, int have, const char* what) {
        problems.push_back(QString("%1 \"%2\": needs %3 px %4, has %5")
                               .arg(w->objectName(), QString(text).replace('\n', "\\n"))
                               .arg(need)
                               .arg(what)
                               .arg(have)
                               .toStdString());
    };
    const std::vector<const QWidget*> controls = shownTextControls(form);
    for (const QWidget* w : controls) {
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    report(w, l->text(), l->heightForWidth(l->width()), l->height(), "high");
                continue;
            }
            const int lines = static_cast<int>(textLines(l->text()).size());
            if (widestLine(fm, l->text()) > room.width()) report(w, l->text(), widestLine(fm, l->text()), room.width(), "wide");
            const int high = fm.height() + (lines - 1) * fm.lineSpacing();
            if (high > room.height()) report(w, l->text(), high, room.height(), "high");
        } else if (qobject_cast<const QRadioButton*>(w) != nullptr || qobject_cast<const QCheckBox*>(w) != nullptr) {
            const auto* b = static_cast<const QAbstractButton*>(w);
            if (b->sizeHint().width() > b->width()) report(w, b->text(), b->sizeHint().width(), b->width(), "wide");
            if (b->sizeHint().height() > b->height()) report(w, b->text(), b->sizeHint().height(), b->height(), "high");
        } else if (const auto* pb = qobject_cast<const QPushButton*>(w)) {
            // The style's size hint of a push button has a floor of its own (80 px in Fusion) that the
            // written 65 px buttons never meet; what counts is the room the style draws the text in.
            QStyleOptionButton opt;
            opt.initFrom(pb);
            opt.text = pb->text();
            if (pb->isFlat()) opt.features |= QStyleOptionButton::Flat;
            const QRect room = pb->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, pb);
            if (widestLine(fm, pb->text()) > room.width()) report(w, pb->text(), widestLine(fm, pb->text()), room.width(), "wide");
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.lineWidth = 1;
            opt.textAlignment = g->alignment();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            const int need = fm.horizontalAdvance(g->title());
            if (need > g->width() || !g->rect().contains(title)) report(w, g->title(), title.right() + 1, g->width(), "wide");
        }
    }
    // Neighbours' texts must not lie over each other.
    for (const QWidget* a : controls) {
        for (const QWidget* b : controls) {
            if (a >= b || a->parentWidget() != b->parentWidget()) continue;
            if (a->geometry().intersects(b->geometry()))
                problems.push_back((a->objectName() + " overlaps " + b->objectName()).toStdString());
        }
    }
    return problems;
}

} // namespace gyvar::test
