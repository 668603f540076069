/*
 * Draws the wizard's pictures: the product band with each new-connection type name listed down it
 * (14 pixels apart from y 156), and a gold triangle marker that points right.
 */
#include "dialogs/WizardPictures.h"

#include "commands/CommandTable.h"
#include "dialogs/ProductBand.h"

#include <QPainter>

QPixmap WizardBandPicture()
{
    QPixmap band = ProductBand(178, 425);
    QPainter p(&band);
    p.setRenderHint(QPainter::Antialiasing);

    // The type names: line i is centred on the marker at 156 + 14 i (marker 11 high).
    QFont types;
    types.setPixelSize(11);
    p.setFont(types);
    p.setPen(QColor(225, 234, 247));
    int i = 0;
    for (const char* type : NewConnectionTypes()) {
        const int markerTop = 156 + 14 * i++;
        // A text box 15 high starting 2 above the marker top centres the text at markerTop + 5.5,
        // the marker's middle; e.g. for i = 2 the marker top is 184 and the text is centred at
        // 189.5.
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
    p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(9, 5.5) << QPointF(0, 11));
    return marker;
}
