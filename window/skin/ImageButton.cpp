#include "window/skin/ImageButton.h"

#include <QEvent>
#include <QKeyEvent>

#include "window/skin/ImageControl.h"

namespace gyvar {

namespace {
ImageButton* g_hot = nullptr;
}

ImageButton::ImageButton(ImageControl* image, const ImageList& stateList, int baseIndex)
    : QObject(image), image_(image), stateList_(stateList), baseIndex_(baseIndex)
{
    image_->installEventFilter(this);
    // Tab only: a click must not take the focus from the control the pilot is working with.
    image_->setFocusPolicy(Qt::TabFocus);
    draw(Normal);
}

ImageButton::~ImageButton()
{
    if (g_hot == this) g_hot = nullptr;
}

void ImageButton::draw(int state)
{
    state_ = state;
    image_->setPixmap(stateList_.picture(baseIndex_ + state));
    lit_ = state != Normal;
}

ImageButton* ImageButton::of(const ImageControl* image)
{
    return image ? image->findChild<ImageButton*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ImageButton* ImageButton::hotButton()
{
    return g_hot;
}

bool ImageButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != image_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        draw(Pressed);
        held_ = true;
        break;
    case QEvent::MouseMove:
        if (!lit_) {
            clearHotButton();
            g_hot = this;
            draw(Hovered);
        }
        break;
    case QEvent::MouseButtonRelease:
        // The hot button stays: the next move over the image draws it hovered again.
        draw(Normal);
        held_ = false;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (key->key() == Qt::Key_Space) {
            if (!key->isAutoRepeat()) draw(Pressed);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The click may close or hide the window: nothing of this object is used after it.
            Q_EMIT image_->clicked();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier)) return false;
        // A Space pressed elsewhere and released here does not click.
        if (state_ != Pressed) return true;
        draw(Normal);
        Q_EMIT image_->clicked();
        return true;
    }
    case QEvent::FocusOut:
        // A Space held while the focus moves away is no click.
        if (state_ == Pressed && !held_) draw(Normal);
        break;
    default:
        break;
    }
    // The image still sees the event: it decides about the click.
    return false;
}

void clearHotButton()
{
    if (!g_hot) return;
    ImageButton* hot = g_hot;
    g_hot = nullptr;
    hot->draw(ImageButton::Normal);
}

} // namespace gyvar
