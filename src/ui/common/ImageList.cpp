/*
 * Draws the shared icon set in code: each image is a few vector shapes on a 16-unit grid, Paint
 * scales a painter so those units fill a pixmap of the asked size, and Draw picks the shapes for
 * an index, often through small helpers for recurring motifs. SharedImage keeps one icon per index
 * in a static array and fills it the first time that index is asked for, so later calls reuse the
 * rendered pixmaps.
 */
#include "common/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

// Palette shared by the helpers and cases; kInk outlines most shapes.
const QColor kInk(40, 52, 72);
const QColor kBlue(46, 110, 196);
const QColor kLightBlue(200, 222, 250);
const QColor kGreen(34, 150, 70);
const QColor kRed(204, 46, 46);
const QColor kAmber(232, 166, 30);
const QColor kPaper(252, 252, 248);

// A page with a folded top-right corner, outlined on half units so a one-unit pen covers whole
// pixels at 16 px; with `lines` it adds four grey rules at y 6.5, 8.5, 10.5 and 12.5.
void Page(QPainter& p, bool lines = true)
{
    QPainterPath path;
    path.moveTo(3, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(13, 4.5);
    path.lineTo(13, 14.5);
    path.lineTo(3, 14.5);
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    if (lines) {
        p.setPen(QPen(QColor(150, 160, 175), 1));
        for (int y = 6; y <= 12; y += 2)
            p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
    }
}

// A table: white frame, a three-unit header band in the given colour, one row line at y 9.5 and
// two column lines at x 6.5 and 10.5 below the header.
void Grid(QPainter& p, const QColor& header)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(2, 3, 12, 3), header);
    p.setPen(QPen(QColor(140, 150, 165), 1));
    p.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
    p.drawLine(QPointF(6.5, 6), QPointF(6.5, 13));
    p.drawLine(QPointF(10.5, 6), QPointF(10.5, 13));
}

// A drum: the body from two side lines and the lower half of a flat ellipse, then a lighter full
// ellipse drawn over the top as its lid.
void Cylinder(QPainter& p, const QColor& body)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(body);
    QPainterPath path;
    path.moveTo(2.5, 3.5);
    path.lineTo(2.5, 12.5);
    // Starting at 180 degrees with a positive 180-degree sweep, the arc runs across the bottom
    // from the left side at x 2.5 to the right side at 13.5, where the next line climbs back up.
    path.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    path.lineTo(13.5, 3.5);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(body.lighter(130));
    p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
}

// A seven-point block arrow: a shaft from x 2 to 8 between y 6 and 10 and a head reaching x 14;
// with `right` false the same points are mirrored about x 8.
void Arrow(QPainter& p, const QColor& c, bool right)
{
    QPolygonF poly;
    if (right)
        poly << QPointF(2, 6) << QPointF(8, 6) << QPointF(8, 2.5) << QPointF(14, 8) << QPointF(8, 13.5) << QPointF(8, 10)
             << QPointF(2, 10);
    else
        poly << QPointF(14, 6) << QPointF(8, 6) << QPointF(8, 2.5) << QPointF(2, 8) << QPointF(8, 13.5) << QPointF(8, 10)
             << QPointF(14, 10);
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawPolygon(poly);
}

void Cross(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void Check(QPainter& p)
{
    p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF() << QPointF(2.5, 8.5) << QPointF(6.5, 12.5) << QPointF(13.5, 3.5));
}

void Funnel(QPainter& p)
{
    QPolygonF poly;
    poly << QPointF(1.5, 2.5) << QPointF(13.5, 2.5) << QPointF(9, 8) << QPointF(9, 13.5) << QPointF(6, 12) << QPointF(6, 8);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kLightBlue);
    p.drawPolygon(poly);
}

void Magnifier(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(220, 236, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
}

// Eight spokes 45 degrees apart around `c`, then a filled body and a white hole. Each spoke is
// drawn along the y axis after translate and rotate, inside save and restore so the rotations do
// not add up. For r = 5 the spokes run from 3.5 to 5.75 out with a 2.5-wide pen, the body radius
// is 4 and the hole's is 1.5.
void Gear(QPainter& p, const QPointF& c, double r, const QColor& color)
{
    p.setPen(QPen(color, r * 0.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, r * 0.7), QPointF(0, r * 1.15));
        p.restore();
    }
    p.setPen(QPen(color, 1));
    p.setBrush(color);
    p.drawEllipse(c, r * 0.8, r * 0.8);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

// A calendar leaf: a red top band with `mark` in 7 px bold centred in the space below it.
void Calendar(QPainter& p, const QString& mark)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), kRed);
    QFont f;
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(1.5, 6, 13, 8.5), Qt::AlignCenter, mark);
}

// A rounded tile with centred white text; text longer than one character drops from 10 to 7 px, so
// "SQL" fits the 13-unit tile while "i" keeps the larger size.
void Letter(QPainter& p, const QString& text, const QColor& bg)
{
    p.setPen(QPen(bg.darker(130), 1));
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont f;
    f.setPixelSize(text.size() > 1 ? 7 : 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, text);
}

// Picks the shapes for an image index in the 16-unit space Paint sets up; an index with no case
// leaves the transparent pixmap blank.
void Draw(QPainter& p, int index)
{
    switch (index) {
    case 0: Page(p, false); p.setPen(QPen(kGreen, 2)); p.drawLine(QPointF(8, 6), QPointF(8, 12)); p.drawLine(QPointF(5, 9), QPointF(11, 9)); break;
    case 1: {   // open folder
        p.setPen(QPen(kInk, 1));
        p.setBrush(kAmber);
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        p.setBrush(kAmber.lighter(130));
        p.drawPolygon(QPolygonF() << QPointF(3.5, 7.5) << QPointF(15, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5));
        break;
    }
    case 2: {   // disk
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(4, 2, 8, 5), Qt::white);
        p.fillRect(QRectF(4, 10, 8, 4), QColor(60, 70, 90));
        break;
    }
    case 3: {   // printer
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(160, 168, 180));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    }
    case 4: Cross(p, QRectF(3.5, 3.5, 9, 9)); break;
    case 5: {   // scissors
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 10, 4.5, 4.5));
        p.drawEllipse(QRectF(10, 10, 4.5, 4.5));
        p.drawLine(QPointF(5, 10.5), QPointF(11.5, 1.5));
        p.drawLine(QPointF(11, 10.5), QPointF(4.5, 1.5));
        break;
    }
    case 6: {   // clock: waiting
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(255, 246, 214));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    }
    case 7: Gear(p, QPointF(8, 8), 5, kBlue); break;
    case 8: {   // run
        p.setPen(QPen(kGreen.darker(130), 1));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF() << QPointF(3.5, 2) << QPointF(13.5, 8) << QPointF(3.5, 14));
        break;
    }
    // The translations add up: the first page lands at (-1.5, -1) and the second at (+1.5, +1),
    // giving two overlapping pages.
    case 9:   // copy
        p.translate(-1.5, -1);
        Page(p);
        p.translate(3, 2);
        Page(p);
        break;
    case 10: {   // paste: clipboard
        p.setPen(QPen(kInk, 1));
        p.setBrush(kAmber);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 5.5, 7, 7.5));
        p.setBrush(QColor(120, 128, 140));
        p.drawRect(QRectF(5.5, 1, 5, 3));
        break;
    }
    case 11: {   // select all
        p.setPen(QPen(kBlue, 1, Qt::DashLine));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        break;
    }
    case 12: Magnifier(p); break;
    case 13: Page(p); break;
    case 14: {   // refresh
        p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles here are in sixteenths of a degree: the arc starts at 100 degrees and runs 290,
        // ending at 30, so the gap is at the upper right and the arrowhead below sits at the arc's
        // start near the top.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF() << QPointF(6, 0.5) << QPointF(10.5, 3) << QPointF(6, 5.5));
        break;
    }
    case 15: Calendar(p, QStringLiteral("31")); break;
    case 16: {   // first record
        p.fillRect(QRectF(2, 3, 2, 10), kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF() << QPointF(13.5, 3) << QPointF(5, 8) << QPointF(13.5, 13));
        break;
    }
    // The mirror of case 16: the bar on the right and the triangle pointing at it.
    case 17:
        p.fillRect(QRectF(12, 3, 2, 10), kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF() << QPointF(2.5, 3) << QPointF(11, 8) << QPointF(2.5, 13));
        break;
    case 18: Check(p); break;
    case 19: {   // clear: eraser
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(240, 130, 150));
        p.drawPolygon(QPolygonF() << QPointF(6, 3) << QPointF(14, 3) << QPointF(10, 12) << QPointF(2, 12));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
        break;
    }
    case 20: Arrow(p, kGreen, true); break;
    case 21: {   // count: sigma
        QFont f;
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kBlue);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(0x03A3)));
        break;
    }
    case 22: {   // edit: pencil
        p.setPen(QPen(kInk, 1));
        p.setBrush(kAmber);
        p.drawPolygon(QPolygonF() << QPointF(11, 1.5) << QPointF(14.5, 5) << QPointF(5, 14.5) << QPointF(1.5, 14.5)
                                  << QPointF(1.5, 11));
        break;
    }
    case 23: {   // stop
        p.setPen(QPen(kRed.darker(140), 1));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
        break;
    }
    case 24: Funnel(p); break;
    case 25: Funnel(p); Cross(p, QRectF(9.5, 9.5, 5, 5)); break;
    case 26: {   // field list
        for (int i = 0; i < 4; ++i) {
            // Four rows 3.3 units apart, each a blue bullet and a dark line; the last bullet ends
            // near y 14.
            p.fillRect(QRectF(1.5, 2 + i * 3.3, 2.5, 2.2), kBlue);
            p.fillRect(QRectF(5.5, 2.4 + i * 3.3, 9, 1.4), kInk);
        }
        break;
    }
    case 27: Grid(p, kBlue); break;
    case 28: {   // connection: database with a plug
        Cylinder(p, QColor(110, 160, 220));
        p.setPen(QPen(kGreen.darker(120), 1));
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        p.setPen(QPen(Qt::white, 1.4));
        p.drawLine(QPointF(10.5, 12), QPointF(13.5, 12));
        break;
    }
    case 29: {   // log book
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(150, 90, 50));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.fillRect(QRectF(5, 4, 7, 3), kPaper);
        p.fillRect(QRectF(3, 2, 1.2, 12), QColor(110, 60, 30));
        break;
    }
    case 30: Letter(p, QStringLiteral("i"), kBlue); break;
    case 31: Cylinder(p, QColor(240, 190, 70)); break;
    case 32: {   // exit: door and arrow
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(180, 120, 70));
        p.drawRect(QRectF(1.5, 1.5, 7, 13));
        // Scale and translation compose, so arrow points map to 0.7 (x + 7), 0.7 (y + 4): the
        // arrow lands between x 6.3 and 14.7 and y 4.55 and 12.25, over the door's right side.
        p.scale(0.7, 0.7);
        p.translate(7, 4);
        Arrow(p, kRed, true);
        break;
    }
    case 33: Gear(p, QPointF(8, 8), 5, QColor(120, 130, 145)); break;
    case 34: {   // bulk export: database to page
        p.scale(0.75, 0.75);
        Cylinder(p, QColor(110, 160, 220));
        // Resetting also drops the size/16 scale that Paint set, so that scale is set again from
        // the pixmap's own size; the arrow then spans x 7.2 to 14.4 and y 6.5 to 13.1, over the
        // shrunk drum's lower right.
        p.resetTransform();
        p.scale(p.device()->width() / 16.0, p.device()->height() / 16.0);
        p.translate(6, 5);
        p.scale(0.6, 0.6);
        Arrow(p, kGreen, true);
        break;
    }
    case 35: {   // welcome: house
        p.setPen(QPen(kInk, 1));
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF() << QPointF(8, 1.5) << QPointF(15, 8) << QPointF(1, 8));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
        p.fillRect(QRectF(7, 10.5, 2.5, 4), kBlue);
        break;
    }
    case 36: {   // explorer: a small tree
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(3.5, 4), QPointF(3.5, 12.5));
        p.drawLine(QPointF(3.5, 8.5), QPointF(7, 8.5));
        p.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
        p.fillRect(QRectF(1.5, 1.5, 5, 3.5), kAmber);
        p.fillRect(QRectF(7.5, 7, 7, 3), kBlue);
        p.fillRect(QRectF(7.5, 11, 7, 3), kBlue);
        break;
    }
    case 37: Letter(p, QStringLiteral("SQL"), kBlue); break;
    case 38: {   // output console
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(30, 36, 48));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(QColor(120, 230, 140), 1.3));
        p.drawPolyline(QPolygonF() << QPointF(4, 6) << QPointF(6.5, 8) << QPointF(4, 10));
        p.drawLine(QPointF(8, 10.5), QPointF(11.5, 10.5));
        break;
    }
    case 39: {   // switch view
        p.setPen(QPen(kInk, 1));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(1.5, 1.5, 8, 8));
        p.setBrush(QColor(255, 236, 180));
        p.drawRect(QRectF(6.5, 6.5, 8, 8));
        break;
    }
    case 40: {   // view: a grid seen through glasses
        Grid(p, kGreen);
        p.setPen(QPen(kInk, 1.3));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 9, 4, 4));
        p.drawEllipse(QRectF(9, 9, 4, 4));
        p.drawLine(QPointF(7, 11), QPointF(9, 11));
        break;
    }
    case 41:
        Grid(p, QColor(130, 130, 140));
        // A small red gear of radius 3 on the grid's lower-right corner.
        Gear(p, QPointF(11.5, 11.5), 3, kRed);
        break;
    default: break;
    }
}

QPixmap Paint(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    Draw(p, index);
    return pixmap;
}

}   // namespace

// Out-of-range indexes return a null icon before the array is touched. The static array starts
// with null icons; an entry is painted only while still null, at 16, 20, 24, 32 and 48 px so QIcon
// can choose the nearest size, and later calls for that index return the cached icon.
QIcon SharedImage(int index)
{
    if (index < 0 || index >= kImageCount)
        return {};
    static std::array<QIcon, kImageCount> icons;
    QIcon& icon = icons[std::size_t(index)];
    if (icon.isNull())
        for (const int size : {16, 20, 24, 32, 48})
            icon.addPixmap(Paint(index, size));
    return icon;
}
