/*
 * Shows line numbers in a Margin child widget on the edit's left. The Margin takes its width from
 * marginWidth and hands its painting to paintMargin. placeMargin reserves that width as viewport
 * margin and places the Margin in it. It runs at construction, on block count changes, on resizes
 * and when numbers are toggled. updateRequest either scrolls the margin or repaints the matching
 * strip.
 */
#include "workspace/LineNumberedEdit.h"

#include <QPainter>
#include <QTextBlock>

namespace {
class Margin : public QWidget {
public:
    explicit Margin(LineNumberedEdit* edit) : QWidget(edit), m_edit(edit) {}
    QSize sizeHint() const override { return {m_edit->marginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_edit->paintMargin(event); }

private:
    LineNumberedEdit* m_edit;
};
}   // namespace

LineNumberedEdit::LineNumberedEdit(QWidget* parent) : QPlainTextEdit(parent), m_margin(new Margin(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { placeMargin(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        // A nonzero dy means the content scrolled, so the margin shifts by the same pixels instead
        // of repainting.
        if (dy)
            m_margin->scroll(0, dy);
        else
            m_margin->update(0, rect.y(), m_margin->width(), rect.height());
    });
    placeMargin();
}

void LineNumberedEdit::setLineNumbersShown(bool shown)
{
    m_shown = shown;
    m_margin->setVisible(shown);
    placeMargin();
}

int LineNumberedEdit::marginWidth() const
{
    if (!m_shown)
        return 0;
    // The width grows with the digit count of the line count. For example, 120 lines give 3
    // digits, and with a 7-pixel '9' that is 8 + 21 = 29. Hidden numbers give 0, which removes the
    // viewport margin.
    const int digits = QString::number(std::max(1, blockCount())).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void LineNumberedEdit::placeMargin()
{
    setViewportMargins(marginWidth(), 0, 0, 0);
    const QRect r = contentsRect();
    m_margin->setGeometry(QRect(r.left(), r.top(), marginWidth(), r.height()));
}

void LineNumberedEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    placeMargin();
}

void LineNumberedEdit::paintMargin(QPaintEvent* event)
{
    QPainter painter(m_margin);
    painter.fillRect(event->rect(), palette().alternateBase());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    // contentOffset converts the first visible block's top into viewport coordinates.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // Stops once past the bottom of the repainted area. Blocks above its top are not drawn, but
    // their heights still advance top.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(0, top, m_margin->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
    }
}
