/*
 * Renders a rectangle of a graphics scene onto a printer, either scaled into one page or at a
 * fixed scale tiled over a grid of pages, row by row, whose shares overlap, and returns the number
 * of pages it produced.
 */
#include "tools/DiagramPrinter.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>
#include <cmath>

int PrintDiagramScene(QPrinter* printer, QGraphicsScene* scene, const QRectF& area, bool fitToPage)
{
    QPainter painter;
    if (area.isEmpty() || !painter.begin(printer))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved to start at 0,0 because the painter's coordinates begin at the corner of the printable
    // area.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution()).translated(
        -printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    if (fitToPage) {
        scene->render(&painter, page, area, Qt::KeepAspectRatio);
        painter.end();
        return 1;
    }
    // A scene unit is a screen pixel at 96 per inch; a page holds this much of the scene.
    const double scale = printer->resolution() / 96.0;
    const double overlap = 12;
    const QSizeF share(page.width() / scale - overlap, page.height() / scale - overlap);
    // At 600 dpi the scale is 6.25, so a 4800-pixel-wide page holds 768 - 12 = 756 scene units; an
    // area 1500 wide needs ceil(1488 / 756) = 2 pages across.
    const int across = std::max(1, int(std::ceil((area.width() - overlap) / share.width())));
    const int down = std::max(1, int(std::ceil((area.height() - overlap) / share.height())));
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            if (row || column)
                printer->newPage();
            const QRectF source(area.left() + column * share.width(), area.top() + row * share.height(),
                                share.width() + overlap, share.height() + overlap);
            scene->render(&painter, QRectF(page.topLeft(), source.size() * scale), source, Qt::IgnoreAspectRatio);
        }
    painter.end();
    return across * down;
}
