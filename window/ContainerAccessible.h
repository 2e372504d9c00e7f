#pragma once
// A window, page, panel, group or status label as the accessibility tree shows it, without the pictures in it
// that only illustrate (the frame pieces, the logo, the mounting and swashplate drawings): a
// screen reader walking the tree meets the controls and their captions, not a row of unnamed
// images. A picture stays when it means something: an image button, or an image given a name (the
// unsaved-changes sign).

#include <QAccessibleWidget>
#include <QList>

namespace gyvar {

class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* container, QAccessible::Role role);

    // A picture that only illustrates: an image control that drives no image button and has no
    // accessible name.
    static bool illustrative(const QObject* child);
    // True when `container` holds such a picture directly.
    static bool holdsPictures(const QWidget* container);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;

private:
    QList<QWidget*> children() const;
};

} // namespace gyvar
