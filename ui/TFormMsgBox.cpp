#include "ui/TFormMsgBox.h"

#include <QLabel>

#include <algorithm>

#include "skin/ImageControl.h"

namespace gyvar {

TFormMsgBox::TFormMsgBox(QWidget* parent) : TFormTip(parent)
{
    setObjectName(QStringLiteral("FormMsgBox"));
    resize(187, kOneLineHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(15, 32);
    Label1->setTextFormat(Qt::PlainText);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(lp);
    Label1->adjustSize();

    imageCls()->hide();
}

void TFormMsgBox::ShowText(const QString& text)
{
    Label1->setText(text);
    // Auto-sized: exactly as wide as its text, so an empty text takes no room.
    Label1->adjustSize();
    if (text.isEmpty()) Label1->resize(0, Label1->height());
    Label1->move(15, Label1->y());
    Shaped = false;
    // 82 high for one line; every further line (the not-found message with its hint, a translated
    // text with line breaks) adds its height, so that no line is cut off by the body's edge.
    const int oneLine = Label1->fontMetrics().height();
    const int height = std::max(kOneLineHeight, kOneLineHeight + Label1->height() - oneLine);
    ShapeBalloon(Label1->width() + 50, height, 0, TailBelow);
    Label1->raise();
}

void TFormMsgBox::PointAt(const QWidget* control)
{
    if (!control) return;
    const QPoint local(control->width() / 2, TailBelow ? 3 : control->height() - 3);
    const QPoint p = control->mapToGlobal(local);
    PlaceAt(p.x(), p.y());
}

} // namespace gyvar
