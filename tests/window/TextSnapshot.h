/*
 * Builds a map from object name to that object's visible texts by walking every named child of a
 * form and trying each widget kind with qobject_cast. Each successful cast appends " key=value"
 * only for non-empty values, so one object can gather several kinds of text, and objects with none
 * get no entry. snapshot then flattens the map into "name:texts" lines.
 */
#pragma once
// Every text a user sees on a form, read straight from the Qt widgets (not through the language
// code): one line per named object that shows any text, hint, title, tab, column or dialog text.

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "window/FileDialogTexts.h"

namespace gyvar::test {

inline std::map<std::string, std::string> textsByName(const QWidget& form)
{
    std::map<std::string, std::string> out;
    // The window itself is stored under "(window)" and is always present. Even with an empty
    // caption and hint it reads "caption= hint=", so the snapshot is never empty.
    out["(window)"] = ("caption=" + form.windowTitle() + " hint=" + form.toolTip()).toStdString();
    for (QObject* o : form.findChildren<QObject*>()) {
        if (o->objectName().isEmpty() || o->objectName().startsWith("qt_")) continue;
        QString line;
        const auto add = [&line](const char* what, const QString& value) {
            if (!value.isEmpty()) line += QString(" %1=%2").arg(what, value);
        };
        if (auto* w = qobject_cast<QWidget*>(o)) add("hint", w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(o)) add("text", l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(o)) add("text", b->text());
        if (auto* g = qobject_cast<QGroupBox*>(o)) add("title", g->title());
        if (auto* t = qobject_cast<QTabWidget*>(o))
            for (int i = 0; i < t->count(); ++i) add("tab", t->tabText(i) + '/' + t->tabToolTip(i));
        if (auto* a = qobject_cast<QAction*>(o)) {
            add("text", a->text());
            add("tip", a->statusTip());
        }
        if (auto* d = qobject_cast<FileDialogTexts*>(o)) {
            add("title", d->title());
            add("filter", d->filter());
        }
        if (auto* v = qobject_cast<QTreeWidget*>(o))
            for (int i = 0; i < v->columnCount(); ++i) add("column", v->headerItem()->text(i));
        // The line is appended, not assigned, so two objects that share a name end up in one
        // entry, their texts joined in findChildren order.
        if (!line.isEmpty()) out[o->objectName().toStdString()] += line.toStdString();
    }
    return out;
}

inline std::vector<std::string> snapshot(const QWidget& form)
{
    std::vector<std::string> lines;
    // std::map iterates keys in byte order, so the lines come out sorted by name. "(window)" comes
    // before any name starting with a letter or digit, because '(' sorts below both.
    for (const auto& [name, texts] : textsByName(form)) lines.push_back(name + ':' + texts);
    return lines;
}

} // namespace gyvar::test
