#pragma once
// Prints a part of a diagram's scene: scaled to fit one page, or at its own size over as many
// pages as it needs (across, then down), each page's share with a little overlap.
#include <QRectF>

class QGraphicsScene;
class QPrinter;

// The number of pages printed; 0 when the printer could not be started.
int PrintDiagramScene(QPrinter* printer, QGraphicsScene* scene, const QRectF& area, bool fitToPage);
