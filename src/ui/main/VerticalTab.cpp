/*
 * A flat text-only tool button whose caption is turned a quarter turn clockwise.
 */
#include "main/VerticalTab.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

VerticalTab::VerticalTab(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QSize VerticalTab::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    // Width and height swap for the turned caption: a caption 60 wide and 14 high asks for 24 by
    // 76.
    return {text.height() + 10, text.width() + 16};
}

void VerticalTab::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the button without text. The painter then moves to the right edge and turns
    // so x runs downwards, and the caption is centred in a height-by-width box.
    option.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    p.translate(width(), 0);
    p.rotate(90);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}
