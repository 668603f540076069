/*
 * Paints the product band: a vertical blue gradient over the whole pixmap, a gold drum centred
 * horizontally between y 22 and 86, and the product name centred in the strip from y 96 to 122.
 */
#include "dialogs/ProductBand.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap ProductBand(int width, int height)
{
    QPixmap band(width, height);
    QPainter p(&band);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(31, 78, 140));
    g.setColorAt(1, QColor(14, 40, 80));
    p.fillRect(band.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);

    // Left edge of the 50-wide drum; for width 178 it is 64, so the drum spans 64 to 114.
    const double x = (width - 50) / 2.0;
    p.setPen(QPen(QColor(255, 255, 255, 210), 2));
    p.setBrush(QColor(240, 190, 70));
    QPainterPath drum;
    drum.moveTo(x, 30);
    drum.lineTo(x, 78);
    // The bottom is the lower half of an ellipse 16 high, swept from 180 degrees through 360,
    // joining the two sides at y 78.
    drum.arcTo(QRectF(x, 70, 50, 16), 180, 180);
    drum.lineTo(x + 50, 30);
    p.drawPath(drum);
    p.setBrush(QColor(250, 214, 120));
    p.drawEllipse(QRectF(x, 22, 50, 16));

    QFont name;
    name.setPixelSize(width >= 160 ? 20 : 17);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 96, width, 26), Qt::AlignCenter, QStringLiteral("Kestrine CS"));
    return band;
}
