#include "window/ControlIndex.h"

namespace gyvar {

ControlIndex::ControlIndex(const QObject* form)
{
    if (form == nullptr) return;
    gather(form);
    // Each name's objects chained in the order of the walk.
    sameName_.assign(all_.size(), -1);
    byName_.reserve(static_cast<qsizetype>(all_.size()));
    for (int i = 0; i < static_cast<int>(all_.size()); ++i) {
        const QString name = all_[static_cast<std::size_t>(i)]->objectName();
        if (name.isEmpty()) continue;
        const auto first = byName_.constFind(name);
        if (first == byName_.cend()) {
            byName_.insert(name, i);
            continue;
        }
        // A name seen before (rare): append to its chain.
        int at = *first;
        while (sameName_[static_cast<std::size_t>(at)] >= 0) at = sameName_[static_cast<std::size_t>(at)];
        sameName_[static_cast<std::size_t>(at)] = i;
    }
}

void ControlIndex::gather(const QObject* parent)
{
    // findChild looks at all of a parent's children before it goes down into the first of them.
    const QObjectList& children = parent->children();
    all_.insert(all_.end(), children.begin(), children.end());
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
    for (int i = *it; i >= 0; i = sameName_[static_cast<std::size_t>(i)])
        if (QObject* o = all_[static_cast<std::size_t>(i)]; type.cast(o)) return o;
    return nullptr;
}

} // namespace gyvar
