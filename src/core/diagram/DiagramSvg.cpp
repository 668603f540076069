/*
 * Writes a laid-out schema diagram as SVG. DiagramSvg takes one box per table from the geometry
 * and writes every foreign key's line first, so the white table boxes come later in the document
 * and are painted over the line ends. It then writes each table's box, its bold name and one text
 * line per column. DiagramEdgePath picks a line's route from how the two boxes sit, and
 * DiagramColumnText builds each column's line.
 */
#include "diagram/DiagramSvg.h"

#include <QXmlStreamWriter>

QString DiagramColumnText(const DiagramColumn& c)
{
    QStringList marks;
    if (c.primaryKey)
        marks << QStringLiteral("PK");
    if (c.foreignKey)
        marks << QStringLiteral("FK");
    // The marks are joined by spaces and followed by one more space: a NOT NULL integer column
    // "id" that is both key kinds reads "PK FK id : integer NN".
    QString text = marks.isEmpty() ? QString() : marks.join(u' ') + u' ';
    text += c.name;
    if (!c.type.isEmpty())
        text += QStringLiteral(" : ") + c.type;
    if (c.notNull)
        text += QStringLiteral(" NN");
    return text;
}

std::vector<QPointF> DiagramEdgePath(const QRectF& from, const QRectF& to, bool self)
{
    // The loop is an open square of side 24 outside the right edge, starting 10 below the top. A
    // box with right 100 and top 0 gives (100,10), (124,10), (124,34), (100,34).
    if (self) {
        const double x = from.right(), y = from.top() + 10;
        return {QPointF(x, y), QPointF(x + 24, y), QPointF(x + 24, y + 24), QPointF(x, y + 24)};
    }
    // Boxes apart vertically are joined from the centre of one's facing edge, through a turn at
    // the midway height, to the other's centre. From bottom 50 to top 90 the line turns at y 70.
    if (from.bottom() <= to.top())   // the referenced box below
        return {QPointF(from.center().x(), from.bottom()), QPointF(from.center().x(), (from.bottom() + to.top()) / 2),
                QPointF(to.center().x(), (from.bottom() + to.top()) / 2), QPointF(to.center().x(), to.top())};
    if (to.bottom() <= from.top())
        return {QPointF(from.center().x(), from.top()), QPointF(from.center().x(), (to.bottom() + from.top()) / 2),
                QPointF(to.center().x(), (to.bottom() + from.top()) / 2), QPointF(to.center().x(), to.bottom())};
    // Boxes that overlap vertically get one straight segment between their facing sides, at mid
    // height.
    const bool right = to.center().x() > from.center().x();
    return {QPointF(right ? from.right() : from.left(), from.center().y()),
            QPointF(right ? to.left() : to.right(), to.center().y())};
}

QByteArray DiagramSvg(const SchemaDiagram& diagram, const DiagramGeometry& g)
{
    // The view box is the union of all boxes, grown by 20 on the left, top and bottom and by 60 on
    // the right, which leaves room for the 24-wide self-reference loops.
    QRectF all;
    for (const QRectF& r : g.boxes)
        all = all.isNull() ? r : all.united(r);
    all.adjust(-20, -20, 60, 20);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("svg"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("%1 %2 %3 %4").arg(all.x()).arg(all.y()).arg(all.width()).arg(all.height()));
    xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("sans-serif"));
    xml.writeAttribute(QStringLiteral("font-size"), QStringLiteral("12"));
    for (std::size_t k = 0; k < diagram.edges.size(); ++k) {
        const DiagramEdge& e = diagram.edges[k];
        // Edge ends index both the tables and the geometry's boxes, so the geometry needs one box
        // per table.
        const std::vector<QPointF> path = DiagramEdgePath(g.boxes[std::size_t(e.from)], g.boxes[std::size_t(e.to)], e.from == e.to);
        xml.writeStartElement(QStringLiteral("g"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("key-%1").arg(k + 1));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("key"));
        xml.writeTextElement(QStringLiteral("title"), QStringLiteral("%1 (%2) -> %3 (%4)")
                                                          .arg(diagram.tables[std::size_t(e.from)].object.name, e.fromColumns.join(QStringLiteral(", ")),
                                                               diagram.tables[std::size_t(e.to)].object.name, e.toColumns.join(QStringLiteral(", "))));
        QStringList points;
        for (const QPointF& p : path)
            points << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        xml.writeEmptyElement(QStringLiteral("polyline"));
        xml.writeAttribute(QStringLiteral("points"), points.join(u' '));
        xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#4060a0"));
        xml.writeEndElement();
    }
    for (std::size_t t = 0; t < diagram.tables.size(); ++t) {
        const DiagramTable& table = diagram.tables[t];
        const QRectF& r = g.boxes[t];
        xml.writeStartElement(QStringLiteral("g"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("table-%1").arg(t + 1));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("table"));
        xml.writeTextElement(QStringLiteral("title"), table.object.schema.isEmpty() ? table.object.name
                                                                                    : table.object.schema + u'.' + table.object.name);
        xml.writeEmptyElement(QStringLiteral("rect"));
        xml.writeAttribute(QStringLiteral("x"), QString::number(r.x()));
        xml.writeAttribute(QStringLiteral("y"), QString::number(r.y()));
        xml.writeAttribute(QStringLiteral("width"), QString::number(r.width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(r.height()));
        xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#ffffff"));
        xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#303030"));
        xml.writeStartElement(QStringLiteral("text"));
        xml.writeAttribute(QStringLiteral("x"), QString::number(r.x() + 6));
        // The y values are text baselines. The name sits 6 above the header's bottom, and column c
        // (counting from 0) sits 5 above the bottom of its line. With the defaults 22 and 18, the
        // first column's baseline is at top + 35.
        xml.writeAttribute(QStringLiteral("y"), QString::number(r.y() + g.headerHeight - 6));
        xml.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
        xml.writeCharacters(table.object.name);
        xml.writeEndElement();
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            xml.writeStartElement(QStringLiteral("text"));
            xml.writeAttribute(QStringLiteral("x"), QString::number(r.x() + 6));
            xml.writeAttribute(QStringLiteral("y"), QString::number(r.y() + g.headerHeight + g.lineHeight * double(c + 1) - 5));
            xml.writeCharacters(DiagramColumnText(table.columns[c]));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
