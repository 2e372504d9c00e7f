#pragma once
// What a screen reader learns of an image control. One that drives an image button (the frame's
// close and minimise, the balloon's OK) is a push button named by its hint ("Close", "Minimize"),
// focusable, with the one action "press"; without this the buttons of the frameless window would
// be anonymous "filler" that no screen reader user could find or use. Any other image is a
// graphic (the containers leave the merely illustrative ones out of the tree).
//
// The role is decided at each call, not when the interface is made: the accessibility bridge may
// ask for an image while the window is still being built, before it becomes a button.

#include <QAccessibleWidget>

namespace gyvar {

class ImageControl;

class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(ImageControl* image);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    ImageControl* image() const;
    bool isButton() const;
};

} // namespace gyvar
