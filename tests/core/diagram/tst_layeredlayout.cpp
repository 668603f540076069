// The layered layout of schema diagrams: references point down, no crossing where none is
// needed, boxes never overlap, tables without references stand beside, cycles and
// self-references do not trouble it.
#include "diagram/LayeredLayout.h"

#include <QRectF>
#include <QTest>

namespace {
std::vector<QRectF> Rects(const std::vector<QSizeF>& boxes, const LayeredLayoutResult& r)
{
    std::vector<QRectF> out;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        out.emplace_back(r.positions[i], boxes[i]);
    return out;
}

bool Overlap(const std::vector<QRectF>& rects, QString& which)
{
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j])) {
                which = QStringLiteral("%1 and %2").arg(i).arg(j);
                return true;
            }
    return false;
}
}   // namespace

class TestLayeredLayout : public QObject {
    Q_OBJECT
private slots:
    void graphs_data();
    void graphs();
    void largeSchemaStaysApart();
};

void TestLayeredLayout::graphs_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QList<QPoint>>("edges");   // x refers to y
    QTest::addColumn<int>("crossings");        // at most
    // The shop: order_lines -> orders -> customers, order_lines -> products.
    QTest::newRow("shop") << 4 << QList<QPoint>{{2, 1}, {1, 0}, {2, 3}} << 0;
    // Given in a crossing order: 0 -> 3 and 1 -> 2 untangle.
    QTest::newRow("untangled") << 4 << QList<QPoint>{{0, 3}, {1, 2}} << 0;
    // A reference that skips a layer, beside short ones.
    QTest::newRow("long reference") << 5 << QList<QPoint>{{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 2}} << 0;
    // A cycle, a self-reference and a repeated reference.
    QTest::newRow("cycle") << 3 << QList<QPoint>{{0, 1}, {1, 2}, {2, 0}, {1, 1}, {0, 1}} << 1;
    // K(3,3) cannot be drawn without crossings; it still lays out.
    QTest::newRow("k33") << 6
                         << QList<QPoint>{{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}} << 9;
    // Tables without references only.
    QTest::newRow("no references") << 5 << QList<QPoint>{} << 0;
}

void TestLayeredLayout::graphs()
{
    QFETCH(int, boxes);
    QFETCH(QList<QPoint>, edges);
    QFETCH(int, crossings);
    std::vector<QSizeF> sizes;
    for (int i = 0; i < boxes; ++i)
        sizes.emplace_back(100 + 30 * (i % 3), 60 + 20 * (i % 2));
    std::vector<LayoutEdge> links;
    for (const QPoint& e : edges)
        links.push_back({e.x(), e.y()});
    const LayeredLayoutResult r = LayOut(sizes, links);
    QVERIFY2(r.crossings <= crossings, qPrintable(QString::number(r.crossings)));
    QString which;
    QVERIFY2(!Overlap(Rects(sizes, r), which), qPrintable(which));
    // A table that refers to another sits above it (a reference closing a cycle aside).
    if (QTest::currentDataTag() != QByteArray("cycle"))
        for (const QPoint& e : edges)
            if (e.x() != e.y())
                QVERIFY2(r.layer[std::size_t(e.x())] < r.layer[std::size_t(e.y())], qPrintable(QString("%1 -> %2").arg(e.x()).arg(e.y())));
    // Tables without references stand beside the layers, to their right.
    double layeredRight = 0;
    for (int i = 0; i < boxes; ++i)
        if (r.layer[std::size_t(i)] >= 0)
            layeredRight = std::max(layeredRight, r.positions[std::size_t(i)].x() + sizes[std::size_t(i)].width());
    for (int i = 0; i < boxes; ++i)
        if (r.layer[std::size_t(i)] < 0)
            QVERIFY(r.positions[std::size_t(i)].x() >= layeredRight);
}

void TestLayeredLayout::largeSchemaStaysApart()
{
    // 300 tables in clusters of 20, a few references across, some tables alone: no overlap.
    std::vector<QSizeF> sizes;
    std::vector<LayoutEdge> links;
    for (int i = 0; i < 300; ++i)
        sizes.emplace_back(120 + (i * 37) % 90, 50 + (i * 53) % 120);
    for (int i = 0; i < 300; ++i) {
        if (i % 20 == 19)
            continue;   // alone
        const int cluster = i / 20 * 20;
        links.push_back({i, cluster + (i * 7 + 3) % 20});
        if (i % 9 == 0)
            links.push_back({i, (i * 31 + 11) % 300});
    }
    const LayeredLayoutResult r = LayOut(sizes, links);
    QString which;
    QVERIFY2(!Overlap(Rects(sizes, r), which), qPrintable(which));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestLayeredLayout)
#include "tst_layeredlayout.moc"
