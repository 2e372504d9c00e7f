#include "window/AccessibleNames.h"

#include <algorithm>

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "record/ParamCaptions.h"
#include "record/ParamTable.h"
#include "window/ControlIndex.h"
#include "window/KeyboardNavigation.h"
#include "window/RequiredControl.h"

namespace gyvar {

namespace {

constexpr std::string_view kWho = "AccessibleNames";
const QString kJoin = QStringLiteral(", ");

QString str(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const ParamSpec& specOf(std::uint8_t offset)
{
    for (const ParamSpec& p : kParams)
        if (p.offset == offset) return p;
    throw std::logic_error("AccessibleNames: no parameter at offset " + std::to_string(offset));
}

// The text a component of the form shows now (a language file may have replaced it).
QString shown(const ControlIndex& form, const UiText& t)
{
    if (t.empty()) return {};
    const QString name = str(t.object);
    if (const auto* label = form.find<QLabel>(QStringView(name))) return AccessibleNames::plain(label->text());
    if (const auto* group = form.find<QGroupBox>(QStringView(name))) return AccessibleNames::plain(group->title());
    if (const auto* button = form.find<QAbstractButton>(QStringView(name))) return AccessibleNames::plain(button->text());
    if (const auto* page = form.find<QWidget>(QStringView(name))) {
        for (auto* tabs = page->parentWidget(); tabs; tabs = tabs->parentWidget())
            if (auto* tw = qobject_cast<QTabWidget*>(tabs)) return AccessibleNames::plain(tw->tabText(tw->indexOf(page)));
    }
    return AccessibleNames::plain(str(t.text));
}

QString joined(const QString& a, const QString& b)
{
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + kJoin + b;
}

// A track bar's row, before it is known whether its group or page must be named too.
struct TrackName {
    QWidget* control;
    QString page, group, row;
    std::string_view groupObject;
    QString name;
};

} // namespace

QString AccessibleNames::plain(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) ++i;
            else continue;
        }
        out += c;
    }
    // A row label broken after a hyphen reads as one word.
    out.replace(QStringLiteral("-\n"), QStringLiteral("-"));
    return out.simplified();
}

QString AccessibleNames::nameOf(const QWidget* control) { return control ? control->accessibleName() : QString(); }

AccessibleNames::AccessibleNames(QWidget* form) : QObject(form)
{
    setObjectName(QStringLiteral("AccessibleNames"));
    // Some three hundred look-ups by name: one walk of the form for all of them.
    const ControlIndex controls(form);
    nameParameters(controls);
    nameCommands(controls);
    describeDifferences(controls);
}

void AccessibleNames::nameParameters(const ControlIndex& controls)
{
    std::vector<TrackName> tracks;
    // Row captions per page and group, to find groups whose rows repeat another group's.
    QMap<QString, QMap<QString, QStringList>> rowsOf;  // page -> group object -> rows
    auto* tabs = requireControl<QTabWidget>(controls, "Configs", kWho);

    for (const ParamCaption& c : kParamCaptions) {
        const ParamSpec& p = specOf(c.offset);
        const QString page = shown(controls, c.page);
        const QString group = shown(controls, c.group);
        const QString groupKey = str(c.group.object);
        switch (p.kind) {
        case Kind::Radio: {
            // The label over a group of choices says what they set, else the group's title does.
            const QString what = c.label[0].empty() ? group : shown(controls, c.label[0]);
            for (std::size_t i = 0; i < p.controlCount(); ++i) {
                auto* radio = requireControl<QRadioButton>(controls, p.controls[i], kWho);
                radio->setAccessibleName(joined(what, shown(controls, c.choices[i])));
            }
            break;
        }
        case Kind::Bits:
            for (std::size_t i = 0; i < p.controlCount(); ++i) {
                auto* slider = requireControl<QSlider>(controls, p.controls[i], kWho);
                const QString row = shown(controls, c.choices[i]);
                slider->setAccessibleName(joined(group, row));
                rowsOf[page][groupKey] << row;
                switches_.push_back({slider, requireControl<QLabel>(controls, c.off[i].object, kWho),
                                     requireControl<QLabel>(controls, c.on[i].object, kWho)});
            }
            break;
        case Kind::Track:
        case Kind::Reversed: {
            QString row = shown(controls, c.label[0]);
            const QString second = shown(controls, c.label[1]);
            if (!second.isEmpty()) row = row.endsWith(QLatin1Char('-')) ? row + second : joined(row, second).replace(kJoin, QStringLiteral(" "));
            auto* slider = requireControl<QSlider>(controls, p.controls[0], kWho);
            tracks.push_back({slider, page, group, row, c.group.object, row});
            rowsOf[page][groupKey] << row;
            // The value as its label shows it: the position in decimals.
            auto describe = [slider](int value) { slider->setAccessibleDescription(QString::number(value)); };
            describe(slider->value());
            connect(slider, &QSlider::valueChanged, this, describe);
            break;
        }
        }
    }

    // A group whose rows repeat a row of another group on its page names what its rows set.
    for (TrackName& t : tracks) {
        if (t.group.isEmpty()) continue;
        const auto& groups = rowsOf[t.page];
        const QStringList& mine = groups[str(t.groupObject)];
        bool repeats = false;
        for (auto g = groups.begin(); g != groups.end() && !repeats; ++g) {
            if (g.key() == str(t.groupObject)) continue;
            for (const QString& r : mine) repeats = repeats || g.value().contains(r);
        }
        if (repeats) t.name = joined(t.group, t.row);
    }
    // A name two pages share takes its page; what is still shared (a language file may give two
    // rows one caption) is numbered.
    std::vector<QString> names;
    for (const TrackName& t : tracks) {
        const auto same = std::count_if(tracks.begin(), tracks.end(), [&](const TrackName& o) { return o.name == t.name; });
        names.push_back(same > 1 ? joined(t.name, t.page) : t.name);
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto before = std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]);
        tracks[i].control->setAccessibleName(before > 0 ? QStringLiteral("%1 (%2)").arg(names[i]).arg(before + 1) : names[i]);
    }

    for (const Switch& s : switches_) {
        auto describe = [s](int value) { s.slider->setAccessibleDescription(plain(value != 0 ? s.on->text() : s.off->text())); };
        describe(s.slider->value());
        connect(s.slider, &QSlider::valueChanged, this, describe);
    }

    // The tab bar says which page it shows.
    QTabBar* bar = tabs->tabBar();
    auto namePage = [tabs, bar](int index) { bar->setAccessibleName(index >= 0 ? plain(tabs->tabText(index)) : QString()); };
    namePage(tabs->currentIndex());
    connect(tabs, &QTabWidget::currentChanged, this, namePage);
}

void AccessibleNames::nameCommands(const ControlIndex& controls)
{
    // The buttons of the bar name the device they work on: the caption under their icon.
    const struct {
        std::string_view button;
        std::string_view caption;  // empty: the button's own text says it all
    } commands[] = {
        {"sbReset", {}},           {"sbLoad", "Label43"},   {"sbSave", "Label43"}, {"sbImport", "Label52"},
        {"sbExport", "Label52"},   {"sbCopy", "Label50"},   {"sbPaste", "Label50"},
    };
    for (const auto& c : commands) {
        auto* button = requireControl<QAbstractButton>(controls, c.button, kWho);
        const QString device = c.caption.empty() ? QString() : plain(requireControl<QLabel>(controls, c.caption, kWho)->text());
        button->setAccessibleName(joined(plain(button->text()), device));
    }
    auto* retry = requireControl<QAbstractButton>(controls, "sbScanPort", kWho);
    retry->setAccessibleName(joined(plain(retry->text()), plain(requireControl<QGroupBox>(controls, "LabelScan", kWho)->title())));
}

void AccessibleNames::describeDifferences(const ControlIndex& controls)
{
    indicator_ = requireControl<QWidget>(controls, "EqualDevice", kWho);
    saveToUnit_ = requireControl<QAbstractButton>(controls, "sbSave", kWho);
    indicator_->setAccessibleName(plain(requireControl<QLabel>(controls, "Label43", kWho)->text()));
    indicator_->installEventFilter(this);
}

bool AccessibleNames::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == indicator_) {
        const QEvent::Type t = event->type();
        if (t == QEvent::ToolTipChange || t == QEvent::ShowToParent || t == QEvent::HideToParent) {
            // The indicator's hint lists what differs; shown, it is the news for "Save" too.
            const bool shownNow = t == QEvent::ShowToParent || (t != QEvent::HideToParent && !indicator_->isHidden());
            const QString list = shownNow ? indicator_->toolTip() : QString();
            indicator_->setAccessibleDescription(list);
            // Without differences the button describes itself by its hint and key.
            const QString own = KeyboardNavigation::keyTip(saveToUnit_);
            saveToUnit_->setAccessibleDescription(joined(own, QString(list).replace(QLatin1Char('\n'), kJoin)));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace gyvar
