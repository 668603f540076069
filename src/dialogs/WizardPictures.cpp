/*
 * Paints the connection wizard's pictures at run time: a 178 by 425 side band with a dark vertical
 * gradient, a drum emblem, the program's title and one line per new-connection type, and a small
 * arrow marker that is laid over the band beside one type name.
 */
#include "dialogs/WizardPictures.h"

#include "app/CommandTable.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap WizardBandPicture()
{
    QPixmap band(178, 425);
    QPainter p(&band);
    QLinearGradient g(0, 0, 0, band.height());
    g.setColorAt(0, QColor(31, 78, 140));
    g.setColorAt(1, QColor(14, 40, 80));
    p.fillRect(band.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);

    // The emblem: a database drum.
    p.setPen(QPen(QColor(255, 255, 255, 210), 2));
    p.setBrush(QColor(240, 190, 70));
    QPainterPath drum;
    drum.moveTo(64, 30);
    drum.lineTo(64, 78);
    drum.arcTo(QRectF(64, 70, 50, 16), 180, 180);
    drum.lineTo(114, 30);
    p.drawPath(drum);
    p.setBrush(QColor(250, 214, 120));
    p.drawEllipse(QRectF(64, 22, 50, 16));
    QFont name;
    name.setPixelSize(20);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 96, 178, 26), Qt::AlignCenter, QStringLiteral("Kestrine CS"));

    // The type names: line i is centred on the marker at 156 + 14 i (marker 11 high).
    QFont types;
    types.setPixelSize(11);
    p.setFont(types);
    p.setPen(QColor(225, 234, 247));
    int i = 0;
    for (const char* type : NewConnectionTypes()) {
        // Example: the third type (i = 2) gets a marker top of 184, and its text box spans 182 to
        // 197, whose middle 189.5 is also the middle of an 11-high marker placed at 184.
        const int markerTop = 156 + 14 * i++;
        p.drawText(QRectF(52, markerTop - 2, 124, 15), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(type));
    }
    return band;
}

QPixmap WizardMarkerPicture()
{
    QPixmap marker(9, 11);
    marker.fill(Qt::transparent);
    QPainter p(&marker);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    // The tip sits at half the height (5.5 of 11), so the arrow points at the middle of the line
    // it marks.
    p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(9, 5.5) << QPointF(0, 11));
    return marker;
}
