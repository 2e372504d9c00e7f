#include "window/skin/ImageButton.h"

#include <QEvent>

#include "window/skin/ImageControl.h"

namespace gyvar {

namespace {
ImageButton* g_hot = nullptr;
}

ImageButton::ImageButton(ImageControl* image, const ImageList& stateList, int baseIndex)
    : QObject(image), image_(image), stateList_(stateList), baseIndex_(baseIndex)
{
    image_->installEventFilter(this);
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
