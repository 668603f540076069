#pragma once
// Places the boxes of a schema diagram in layers: a table that refers to others sits above the
// tables it refers to. Layers come from the longest path of references (cycles are broken by
// turning back the references that close them), long references pass through placeholders in
// the layers between, the order in each layer comes from barycentre sweeps down and up (the
// order with the fewest crossings is kept), and boxes are then placed left to right without
// overlapping, each pulled towards the boxes it is joined to. Tables without references stand
// in a grid to the right.
#include <QPointF>
#include <QSizeF>
#include <vector>

struct LayoutEdge {
    int from = 0;   // the referencing box
    int to = 0;     // the referenced box
};

struct LayeredLayoutOptions {
    double columnGap = 40;    // between boxes side by side
    double layerGap = 60;     // between layers
    int sweeps = 12;          // barycentre passes down and up
};

struct LayeredLayoutResult {
    std::vector<QPointF> positions;   // each box's top-left corner
    std::vector<int> layer;           // each box's layer from the top; -1 for the grid beside
    int crossings = 0;                // between the references of adjacent layers, as laid out
};

[[nodiscard]] LayeredLayoutResult LayOut(const std::vector<QSizeF>& boxes, const std::vector<LayoutEdge>& edges,
                                         const LayeredLayoutOptions& options = {});
