#include "window/ControlIndex.h"

namespace gyvar {

ControlIndex::ControlIndex(const QObject* form)
{
    if (form != nullptr) gather(form);
}

void ControlIndex::gather(const QObject* parent)
{
    // findChild looks at all of a parent's children before it goes down into the first of them.
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        all_.push_back(child);
        const QString name = child->objectName();
        if (!name.isEmpty()) byName_[name].push_back(child);
    }
    for (QObject* child : children) gather(child);
}

QObject* ControlIndex::first(QStringView name, const QMetaObject& type) const
{
    // A null name matches every object, as it does for findChild.
    if (name.isNull()) {
        for (QObject* o : all_)
            if (type.cast(o)) return o;
        return nullptr;
    }
    // An empty name matches the objects that have none.
    if (name.isEmpty()) {
        for (QObject* o : all_)
            if (o->objectName().isEmpty() && type.cast(o)) return o;
        return nullptr;
    }
    const auto it = byName_.constFind(name.toString());
    if (it == byName_.cend()) return nullptr;
    for (QObject* o : *it)
        if (type.cast(o)) return o;
    return nullptr;
}

} // namespace gyvar
