#pragma once
// A schema diagram as an SVG document: a group per table (its box, name and columns with their
// marks) and a group per foreign key (a line from the referencing box to the referenced one),
// each with an id naming it, so that the file can be read, searched and styled.
#include "diagram/SchemaDiagram.h"

#include <QByteArray>
#include <QRectF>
#include <vector>

struct DiagramGeometry {
    std::vector<QRectF> boxes;   // each table's box, in the order of the diagram's tables
    double headerHeight = 22;
    double lineHeight = 18;
};

[[nodiscard]] QByteArray DiagramSvg(const SchemaDiagram& diagram, const DiagramGeometry& geometry);

// The text a column line shows: "PK FK name : type" with the marks that apply, "NN" for NOT NULL.
[[nodiscard]] QString DiagramColumnText(const DiagramColumn& column);

// Where a key's line runs: from the referencing box's edge facing the referenced one to that
// box; a self-reference loops out of the box's right side.
[[nodiscard]] std::vector<QPointF> DiagramEdgePath(const QRectF& from, const QRectF& to, bool self);
