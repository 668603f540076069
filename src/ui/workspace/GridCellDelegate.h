#pragma once
// Paints the cells of a result grid. A value on one line, the common case, is drawn straight
// at its place (its width summed from its characters' advances, elided only when it does not
// fit); the general item painting lays every cell's text out as a paragraph first, which
// costs a page of a wide result many milliseconds. A cell with the focus or an editor, a value
// of several lines or right-to-left text is painted the general way.
#include "workspace/TextWidths.h"

#include <QStyledItemDelegate>

#include <vector>

class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Loads what a first page in `font` is drawn with, while nothing waits for it: the font, its
    // italic (NULL cells) and the fallback font of Chinese text, each of which costs the first
    // page that needs it milliseconds.
    void prepare(const QFont& font) const;

private:
    [[nodiscard]] TextWidths& widthsIn(const QFont& font) const;

    mutable std::vector<TextWidths> m_widths;   // per font seen (a grid has a few)
};
