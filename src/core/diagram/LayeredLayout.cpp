/*
 * Places boxes joined by references in layers. Self and repeated references are dropped and cycles
 * are broken depth first. Each box's layer comes from its longest chain of references, so
 * referenced boxes sit lower. Long references get a placeholder node in each layer they cross.
 * Barycentre sweeps then reorder the layers, keeping the order with the fewest crossings, and x
 * positions are packed and pulled towards neighbours. Boxes with no references go into a
 * near-square grid to the right.
 */
#include "diagram/LayeredLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {
// A node of the layered graph: a box, or a placeholder a long reference passes through.
struct Node {
    int box = -1;   // -1 for a placeholder
    int layer = 0;
    double width = 0;
    double height = 0;
    // These are node indexes, placeholders included; each segment appears in the lists of both its
    // ends.
    std::vector<int> up;     // neighbours in the layer above
    std::vector<int> down;   // neighbours in the layer below
};

// Crossings between two adjacent layers, given each node's position in its layer.
int CrossingsBetween(const std::vector<int>& upper, const std::vector<Node>& nodes, const std::vector<int>& position)
{
    // Each segment becomes a pair (upper position, lower position). After sorting, two segments
    // cross when the later one starts further right but ends further left: (0,1) and (1,0) cross
    // once. Segments that share an end never count.
    std::vector<std::pair<int, int>> segments;
    for (const int u : upper)
        for (const int d : nodes[std::size_t(u)].down)
            segments.emplace_back(position[std::size_t(u)], position[std::size_t(d)]);
    std::sort(segments.begin(), segments.end());
    int crossings = 0;
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size(); ++j)
            if (segments[j].first > segments[i].first && segments[j].second < segments[i].second)
                ++crossings;
    return crossings;
}

int CountCrossings(const std::vector<std::vector<int>>& layers, const std::vector<Node>& nodes, std::vector<int>& position)
{
    // Positions are rewritten from the current layer order before counting, so they always match
    // the layers passed in.
    for (const std::vector<int>& layer : layers)
        for (std::size_t i = 0; i < layer.size(); ++i)
            position[std::size_t(layer[i])] = int(i);
    int total = 0;
    for (std::size_t l = 0; l + 1 < layers.size(); ++l)
        total += CrossingsBetween(layers[l], nodes, position);
    return total;
}

// Sorts a layer by the mean position of each node's neighbours on the given side; a node
// without neighbours there keeps its place.
void SortByBarycentre(std::vector<int>& layer, const std::vector<Node>& nodes, const std::vector<int>& position, bool byUpper)
{
    std::vector<std::pair<double, int>> keyed;
    for (std::size_t i = 0; i < layer.size(); ++i) {
        const Node& n = nodes[std::size_t(layer[i])];
        const std::vector<int>& neighbours = byUpper ? n.up : n.down;
        // A node with no neighbours on this side keys on its own index, and the stable sort keeps
        // equal keys in order. Neighbours at positions 0 and 3 give a key of 1.5.
        double key = double(i);
        if (!neighbours.empty()) {
            double sum = 0;
            for (const int m : neighbours)
                sum += position[std::size_t(m)];
            key = sum / double(neighbours.size());
        }
        keyed.emplace_back(key, layer[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < layer.size(); ++i)
        layer[i] = keyed[i].second;
}
}   // namespace

LayeredLayoutResult LayOut(const std::vector<QSizeF>& boxes, const std::vector<LayoutEdge>& edges,
                           const LayeredLayoutOptions& options)
{
    const int count = int(boxes.size());
    LayeredLayoutResult result;
    // Every box gets a position. Its layer stays -1 when it has no reference to another box.
    result.positions.assign(std::size_t(count), QPointF());
    result.layer.assign(std::size_t(count), -1);

    // References between two different boxes, each pair once.
    std::vector<std::vector<int>> refersTo(static_cast<std::size_t>(count));
    std::vector<bool> joined(std::size_t(count), false);
    for (const LayoutEdge& e : edges) {
        // Invalid ends and self-references are ignored, so a box that refers only to itself stays
        // unjoined and goes into the grid.
        if (e.from < 0 || e.to < 0 || e.from >= count || e.to >= count || e.from == e.to)
            continue;
        std::vector<int>& targets = refersTo[std::size_t(e.from)];
        if (std::find(targets.begin(), targets.end(), e.to) == targets.end())
            targets.push_back(e.to);
        joined[std::size_t(e.from)] = joined[std::size_t(e.to)] = true;
    }
    // Cycles broken: a reference that closes one (found depth first) is left out of the layering.
    std::vector<int> state(std::size_t(count), 0);   // 0 unseen, 1 on the path, 2 done
    std::vector<std::vector<int>> acyclic(static_cast<std::size_t>(count));
    std::function<void(int)> visit = [&](int v) {
        state[std::size_t(v)] = 1;
        for (const int w : refersTo[std::size_t(v)]) {
            // A reference to a box that is still on the depth-first path closes a cycle and is
            // left out of acyclic. With a→b and b→a, the visit from a drops b→a.
            if (state[std::size_t(w)] == 1)
                continue;
            acyclic[std::size_t(v)].push_back(w);
            if (state[std::size_t(w)] == 0)
                visit(w);
        }
        state[std::size_t(v)] = 2;
    };
    for (int v = 0; v < count; ++v)
        if (state[std::size_t(v)] == 0)
            visit(v);
    // Height: 0 for a box that refers to none, else one more than the highest it refers to.
    std::vector<int> height(std::size_t(count), -1);
    std::function<int(int)> heightOf = [&](int v) {
        int& h = height[std::size_t(v)];
        if (h >= 0)
            return h;
        h = 0;
        for (const int w : acyclic[std::size_t(v)])
            h = std::max(h, heightOf(w) + 1);
        return h;
    };
    int top = 0;
    // top is the greatest height of any joined box. The layer is top minus height, so boxes that
    // refer to nothing end up in the bottom layer. For a→b→c the heights are 2, 1, 0 and the
    // layers 0, 1, 2.
    for (int v = 0; v < count; ++v)
        if (joined[std::size_t(v)])
            top = std::max(top, heightOf(v));

    std::vector<Node> nodes;
    std::vector<int> nodeOfBox(std::size_t(count), -1);
    std::vector<std::vector<int>> layers(static_cast<std::size_t>(top + 1));
    for (int v = 0; v < count; ++v) {
        if (!joined[std::size_t(v)])
            continue;
        Node n;
        n.box = v;
        n.layer = top - heightOf(v);
        n.width = boxes[std::size_t(v)].width();
        n.height = boxes[std::size_t(v)].height();
        nodeOfBox[std::size_t(v)] = int(nodes.size());
        layers[std::size_t(n.layer)].push_back(int(nodes.size()));
        nodes.push_back(n);
        result.layer[std::size_t(v)] = n.layer;
    }
    // Each reference runs downward (a turned-back one is drawn the other way round), through a
    // placeholder in every layer it passes.
    for (int v = 0; v < count; ++v)
        for (const int w : refersTo[std::size_t(v)]) {
            // refersTo still holds the references dropped to break cycles, so they are drawn too,
            // each turned to run from the upper node down. Boxes in the same layer get no segment,
            // as the check below shows.
            int a = nodeOfBox[std::size_t(v)], b = nodeOfBox[std::size_t(w)];
            if (nodes[std::size_t(a)].layer > nodes[std::size_t(b)].layer)
                std::swap(a, b);
            // A reference from layer 0 to layer 3 passes through new placeholders in layers 1 and
            // 2, each linked up and down.
            for (int l = nodes[std::size_t(a)].layer + 1; l < nodes[std::size_t(b)].layer; ++l) {
                Node placeholder;
                placeholder.layer = l;
                placeholder.width = 0;
                const int p = int(nodes.size());
                nodes.push_back(placeholder);
                layers[std::size_t(l)].push_back(p);
                nodes[std::size_t(a)].down.push_back(p);
                nodes[std::size_t(p)].up.push_back(a);
                a = p;
            }
            if (nodes[std::size_t(a)].layer != nodes[std::size_t(b)].layer) {
                nodes[std::size_t(a)].down.push_back(b);
                nodes[std::size_t(b)].up.push_back(a);
            }
        }

    // Order within layers: sweeps down (by the layer above) and up (by the layer below).
    std::vector<int> position(nodes.size(), 0);
    std::vector<std::vector<int>> best = layers;
    // The starting order is scored first. Sweeps stop as soon as no crossings remain, and best
    // changes only on a strict improvement, so sweeping never leaves more crossings than the
    // start.
    int fewest = CountCrossings(layers, nodes, position);
    for (int sweep = 0; sweep < options.sweeps && fewest > 0; ++sweep) {
        const bool downward = sweep % 2 == 0;
        if (downward) {
            // Each layer is sorted against the positions just written for the layer above, so each
            // change carries on through the rest of the sweep.
            for (std::size_t l = 1; l < layers.size(); ++l) {
                SortByBarycentre(layers[l], nodes, position, true);
                for (std::size_t i = 0; i < layers[l].size(); ++i)
                    position[std::size_t(layers[l][i])] = int(i);
            }
        } else {
            // l counts down from the second-to-last layer to 0; decrementing in the condition
            // keeps the unsigned index from wrapping.
            for (std::size_t l = layers.size() - 1; l-- > 0;) {
                SortByBarycentre(layers[l], nodes, position, false);
                for (std::size_t i = 0; i < layers[l].size(); ++i)
                    position[std::size_t(layers[l][i])] = int(i);
            }
        }
        const int crossings = CountCrossings(layers, nodes, position);
        if (crossings < fewest) {
            fewest = crossings;
            best = layers;
        }
    }
    layers = best;
    result.crossings = fewest;

    // Coordinates: packed left to right, then each box pulled towards the centre of its
    // neighbours as far as its own neighbours in the layer allow, a few times down and up.
    std::vector<double> x(nodes.size(), 0);
    for (const std::vector<int>& layer : layers) {
        // Starting x: each layer is packed from 0, with a full column gap after a box and half a
        // gap after a placeholder.
        double at = 0;
        for (const int n : layer) {
            x[std::size_t(n)] = at;
            at += nodes[std::size_t(n)].width + (nodes[std::size_t(n)].box >= 0 ? options.columnGap : options.columnGap / 2);
        }
    }
    const auto centre = [&](int n) { return x[std::size_t(n)] + nodes[std::size_t(n)].width / 2; };
    const auto gapAfter = [&](int n) { return nodes[std::size_t(n)].box >= 0 ? options.columnGap : options.columnGap / 2; };
    for (int pass = 0; pass < 8; ++pass) {
        const bool downward = pass % 2 == 0;
        for (std::size_t k = 0; k < layers.size(); ++k) {
            const std::vector<int>& layer = layers[downward ? k : layers.size() - 1 - k];
            for (std::size_t i = 0; i < layer.size(); ++i) {
                const Node& n = nodes[std::size_t(layer[i])];
                const std::vector<int>& neighbours = downward ? n.up : n.down;
                if (neighbours.empty())
                    continue;
                double sum = 0;
                for (const int m : neighbours)
                    sum += centre(m);
                // The node is centred on its neighbours' mean centre but kept one gap right of the
                // node before it. It may move left, even below 0; the later shift by left corrects
                // for that.
                double want = sum / double(neighbours.size()) - n.width / 2;
                const double least = i == 0 ? -1e18 : x[std::size_t(layer[i - 1])] + nodes[std::size_t(layer[i - 1])].width + gapAfter(layer[i - 1]);
                want = std::max(want, least);
                x[std::size_t(layer[i])] = want;
            }
            // Boxes pushed right by the ones before them keep their order and gaps.
            for (std::size_t i = 1; i < layer.size(); ++i) {
                const double least = x[std::size_t(layer[i - 1])] + nodes[std::size_t(layer[i - 1])].width + gapAfter(layer[i - 1]);
                x[std::size_t(layer[i])] = std::max(x[std::size_t(layer[i])], least);
            }
        }
    }
    // left is the smallest x of any node, placeholders included, and right is the largest right
    // edge. Box positions are shifted so that the leftmost node sits at 0.
    double left = 0, right = 0;
    bool any = false;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (!any || x[n] < left)
            left = x[n];
        right = std::max(right, x[n] + nodes[n].width);
        any = true;
    }
    // Layers are stacked from y 0, each as tall as its tallest box plus the layer gap.
    // Placeholders add no height.
    double y = 0;
    for (const std::vector<int>& layer : layers) {
        double tallest = 0;
        for (const int n : layer)
            if (nodes[std::size_t(n)].box >= 0) {
                result.positions[std::size_t(nodes[std::size_t(n)].box)] = QPointF(x[std::size_t(n)] - left, y);
                tallest = std::max(tallest, nodes[std::size_t(n)].height);
            }
        y += tallest + options.layerGap;
    }

    // Tables without references: a grid to the right, about as many columns as rows.
    std::vector<int> alone;
    for (int v = 0; v < count; ++v)
        if (!joined[std::size_t(v)])
            alone.push_back(v);
    if (!alone.empty()) {
        // Five lone boxes give ceil(sqrt(5)) = 3 columns in two rows.
        const int columns = std::max(1, int(std::ceil(std::sqrt(double(alone.size())))));
        double widest = 0;
        for (const int v : alone)
            widest = std::max(widest, boxes[std::size_t(v)].width());
        // The grid starts two column gaps right of the layered part, or at 0 when no box is
        // joined. Every cell is as wide as the widest lone box.
        const double startX = any ? right - left + options.columnGap * 2 : 0;
        double rowY = 0, rowHeight = 0;
        for (std::size_t i = 0; i < alone.size(); ++i) {
            // Each new row starts below the previous row's tallest box plus the layer gap.
            if (i > 0 && i % std::size_t(columns) == 0) {
                rowY += rowHeight + options.layerGap;
                rowHeight = 0;
            }
            const int v = alone[i];
            result.positions[std::size_t(v)] =
                QPointF(startX + double(i % std::size_t(columns)) * (widest + options.columnGap), rowY);
            rowHeight = std::max(rowHeight, boxes[std::size_t(v)].height());
        }
    }
    return result;
}
