#pragma once
// The named objects under a form, gathered in one walk of its tree, for the classes that look up
// dozens of controls by name while the window is built. A `findChild` by name walks the whole tree
// for every control (the main window has several hundred objects), which made the look-ups a tenth
// of the work done before the window shows.
//
// A look-up answers exactly what `form->findChild<T*>(name)` answers at the time the index was
// made: the walk visits the objects in findChild's order (a parent's children first, then each
// child's subtree in turn), and the first object of that name and class wins. Objects made or
// renamed after the walk are not seen, so an index is made where it is used and dropped after.

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

namespace gyvar {

class ControlIndex {
public:
    explicit ControlIndex(const QObject* form);

    // What `form->findChild<T*>(name)` returned when the index was made.
    template <typename T>
    T* find(QStringView name) const
    {
        return static_cast<T*>(first(name, std::remove_cv_t<std::remove_pointer_t<T*>>::staticMetaObject));
    }
    template <typename T>
    T* find(std::string_view name) const
    {
        return find<T>(QStringView(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
    }

private:
    QObject* first(QStringView name, const QMetaObject& type) const;
    void gather(const QObject* parent);

    std::vector<QObject*> all_;     // in findChild's order
    std::vector<int> sameName_;     // per object of all_: the next one of its name, or -1
    QHash<QString, int> byName_;    // each name's first object in all_
};

} // namespace gyvar
