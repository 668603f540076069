/*
 * Prints a view's model in one painter session. It collects the visible columns, converts their
 * screen widths to printer pixels and shrinks them proportionally when they exceed the page. It
 * then prints pages of perPage rows, each with a title row, the records and a centred page number.
 * Nothing is printed when the view has no model or the painter cannot begin on the printer.
 */
#include "workspace/GridPrinter.h"

#include "workspace/ResultModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

void PrintGrid(QPrinter* printer, const QTableView* grid)
{
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    QPainter p;
    if (!p.begin(printer))
        return;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    QFont font = grid->font();
    font.setPointSizeF(9);
    p.setFont(font);
    const QFontMetricsF metrics(font, printer);
    const double rowHeight = metrics.height() * 1.4;
    // Treats view widths as 96-dpi pixels. For example, a 600-dpi printer gives 6.25, so a
    // 100-pixel column becomes 625.
    const double scaleToPrinter = printer->resolution() / 96.0;

    QList<int> columns;
    QList<double> widths;
    double total = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        columns << c;
        widths << grid->columnWidth(c) * scaleToPrinter;
        total += widths.back();
    }
    // For example, a total of 6000 on a 4800-wide page multiplies every width by 0.8.
    if (total > page.width())
        for (double& w : widths)
            w *= page.width() / total;

    const auto drawRow = [&](double y, auto text, bool title) {
        double x = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const QRectF cell(x, y, widths[i], rowHeight);
            if (title)
                p.fillRect(cell, QColor(230, 234, 242));
            p.drawRect(cell);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       metrics.elidedText(text(columns[i]), Qt::ElideRight, cell.width() - 6));
            x += widths[i];
        }
    };
    // Leaves room for the title row and the page-number row, keeps one more row spare, and prints
    // at least 1 row. For example, a page height of 6000 and a row height of 100 give 57 rows.
    const int perPage = std::max(1, int((page.height() - 2 * rowHeight) / rowHeight) - 1);
    const int rows = model->rowCount();
    int page_number = 1;
    // The first == 0 test lets an empty model print one page with the titles only; the break below
    // ends that loop.
    for (int first = 0; first < rows || first == 0; first += perPage, ++page_number) {
        if (first > 0)
            printer->newPage();
        // Width 0 is a cosmetic pen, one device pixel wide at any resolution.
        p.setPen(QPen(Qt::black, 0));
        drawRow(0, [&](int c) { return model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); }, true);
        double y = rowHeight;
        for (int r = first; r < std::min(rows, first + perPage); ++r, y += rowHeight)
            drawRow(y, [&](int c) {
                // Prefers kPlainTextRole when the model provides it, else the display text.
                const QVariant plain = model->index(r, c).data(kPlainTextRole);
                return plain.isValid() ? plain.toString() : model->index(r, c).data().toString();
            }, false);
        p.drawText(QRectF(0, page.height() - rowHeight, page.width(), rowHeight), Qt::AlignCenter,
                   QString::number(page_number));
        if (rows == 0)
            break;
    }
    p.end();
}
