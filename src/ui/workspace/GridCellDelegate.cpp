/*
 * Paints grid cells with a fast path for plain, single-line, left-to-right text and hands every
 * other case to QStyledItemDelegate::paint. Text widths come from TextWidths objects kept per font
 * in the mutable m_widths; widthsIn finds the entry for a font or creates it. prepare fills those
 * entries for a font and its italic before the first page is painted.
 */
#include "workspace/GridCellDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {
// One line of text without control characters, laid out left to right.
bool IsPlainLine(const QString& text)
{
    // Rejects characters below 0x20 (tab and newline among them), the right-to-left script ranges
    // tested here, surrogates, and the separator and directional control ranges. Any one of them
    // sends the cell the general way.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF)
            || ch.isSurrogate() || (u >= 0x2028 && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}
}   // namespace

TextWidths& GridCellDelegate::widthsIn(const QFont& font) const
{
    for (TextWidths& w : m_widths)
        if (w.font() == font)
            return w;
    // Holds at most 8 fonts. When the cache is full, the earliest added entry is dropped, whatever
    // its use. A reference returned earlier stays valid only until a call that adds a font.
    if (m_widths.size() >= 8)
        m_widths.erase(m_widths.begin());
    return m_widths.emplace_back(font);
}

void GridCellDelegate::prepare(const QFont& font) const
{
    QFont italic = font;
    italic.setItalic(true);
    (void)widthsIn(italic).of(QStringLiteral("NULL"));
    (void)widthsIn(font).of(QStringLiteral("0123456789 \u4e2d\u6587"));
    // The glyphs of digits and Latin letters rasterized once, as a window's surface takes them.
    QString ascii;
    // 0x21 to 0x7E: every printable ASCII character except space.
    for (char16_t u = 0x21; u < 0x7F; ++u)
        ascii += QChar(u);
    // The 8×8 image is only a target; the text is drawn to rasterize its glyphs, not to be seen.
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter painter(&scratch);
    for (const QFont& f : {font, italic}) {
        painter.setFont(f);
        painter.drawText(QPointF(0, 0), ascii);
    }
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const auto special = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator
                         | QStyleOptionViewItem::WrapText;
    // Decorations, check indicators, wrapped text, focus, editing, a non-left-to-right direction
    // or text that is not plain all go to the base class. It is passed the original option, since
    // it initializes its own copy.
    if ((opt.features & special) || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        || opt.direction != Qt::LeftToRight || !IsPlainLine(opt.text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();

    painter->save();
    // The style draws the background and selection highlight; only the text is drawn by hand
    // below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        // The text's place as the general painting gives it: inside the focus frame's margin,
        // one line high, aligned in the cell.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
        TextWidths& widths = widthsIn(opt.font);
        const QFontMetricsF& metrics = widths.metrics();
        QString shown = opt.text;
        qreal width = widths.of(shown);
        // Elides only when the summed width exceeds the room. For example, with room 100 and width
        // 140, the text is elided by opt.textElideMode and measured again, so alignment uses the
        // shortened width.
        if (width > room.width()) {
            shown = metrics.elidedText(shown, opt.textElideMode, room.width());
            width = metrics.horizontalAdvance(shown);
        }
        const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        qreal x = room.left();
        if (align & Qt::AlignRight)
            x = room.left() + room.width() - width;
        else if (align & Qt::AlignHCenter)
            x = room.left() + (room.width() - width) / 2;
        const qreal lineHeight = std::ceil(metrics.ascent() + metrics.descent());
        qreal top = room.top();
        if (align & Qt::AlignBottom)
            top = room.top() + room.height() - lineHeight;
        else if (align & Qt::AlignVCenter)
            top = room.top() + std::floor((room.height() - lineHeight) / 2);
        // Uses the Disabled, Inactive or Normal colour group, and HighlightedText for selected
        // cells.
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
        painter->setFont(opt.font);
        // Clips only when the line is taller than the cell, so most cells set no clip.
        if (lineHeight > opt.rect.height())
            painter->setClipRect(opt.rect);
        painter->drawText(QPointF(x, top + metrics.ascent()), shown);
    }
    // Undoes the pen, font and clip set above.
    painter->restore();
}
