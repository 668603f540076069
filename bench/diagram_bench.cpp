// Measures schema diagrams (run offscreen):
//   diagram_bench make <file.db>        writes the generated schema: 1,000 tables in 50 clusters of
//                                        20, 5 to 10 columns each, 1,500 foreign keys (90 % inside a
//                                        cluster, 10 % across), 5 % of the tables without keys;
//                                        fixed seed
//   diagram_bench time "<connection>"   the catalogue read, the layout, and a diagram window from
//                                        its opening until the scene is built and first painted
// Prints key=value lines (seconds).
#include "db/OpenSession.h"
#include "db/Session.h"
#include "diagram/LayeredLayout.h"
#include "diagram/SchemaDiagram.h"
#include "tools/DiagramWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <cstdio>
#include <random>
#include <set>

namespace {
// Builds the test schema in a fresh SQLite file. Every key is drawn first, then each table is
// created with its plain columns and its references.
int Make(const QString& path)
{
    // The old file is removed and an empty one created, so the session opens a new database and
    // not an earlier schema.
    QFile::remove(path);
    QFile(path).open(QIODevice::WriteOnly);
    std::unique_ptr<Session> s = OpenSession(ProfileOfString(QStringLiteral("Driver=SQLite3;Database=%1;").arg(path)));
    // A fixed seed makes every run produce the same schema.
    std::mt19937 random(20261214);
    constexpr int kTables = 1000, kCluster = 20, kKeys = 1500;
    std::vector<std::vector<int>> refersTo(kTables);
    std::set<std::pair<int, int>> taken;
    int keys = 0;
    while (keys < kKeys) {
        const int from = int(random() % kTables);
        // Tables 19, 39, 59 and so on, the last of each cluster of 20, never hold a key. The check
        // on to below also keeps them from being referenced.
        if (from % kCluster == kCluster - 1)   // the last of each cluster has no keys at all (5 %)
            continue;
        int to;
        // Nine draws in ten pick a target inside the source's own cluster; for table 437 that is
        // 420 to 439.
        if (random() % 10 < 9)
            to = from / kCluster * kCluster + int(random() % kCluster);
        else
            to = int(random() % kTables);
        // Self-references, references to a cluster's last table and repeated pairs are drawn
        // again, so the loop ends with exactly 1,500 distinct keys.
        if (to == from || to % kCluster == kCluster - 1 || !taken.insert({from, to}).second)
            continue;
        refersTo[std::size_t(from)].push_back(to);
        ++keys;
    }
    // One transaction wraps all 1,000 CREATE TABLE statements, so they are committed together.
    s->execute(QStringLiteral("BEGIN"));
    for (int t = 0; t < kTables; ++t) {
        QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY")};
        // This gives 4 to 9 plain columns, which with id makes 5 to 10.
        const int plain = 5 + int(random() % 6) - 1;
        // The plain columns cycle through INTEGER, TEXT NOT NULL and REAL.
        for (int c = 0; c < plain; ++c)
            columns << QStringLiteral("c%1 %2").arg(c).arg(c % 3 == 0 ? "INTEGER" : c % 3 == 1 ? "TEXT NOT NULL" : "REAL");
        for (std::size_t k = 0; k < refersTo[std::size_t(t)].size(); ++k)
            columns << QStringLiteral("ref%1 INTEGER REFERENCES t%2 (id)").arg(k).arg(refersTo[std::size_t(t)][k], 4, 10, QChar(u'0'));
        // Names are zero-padded to four digits, so table 7 becomes t0007, the same form the
        // references use.
        s->execute(QStringLiteral("CREATE TABLE t%1 (%2)").arg(t, 4, 10, QChar(u'0')).arg(columns.join(QStringLiteral(", "))));
    }
    s->execute(QStringLiteral("COMMIT"));
    std::printf("tables=%d\nkeys=%d\n", kTables, keys);
    return 0;
}

int Time(const QString& connection)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Session> s = OpenSession(ProfileOfString(connection));
    // catalogue_seconds covers opening the session and reading the diagram.
    const SchemaDiagram d = ReadSchemaDiagram(*s);
    const double catalogue = double(clock.nsecsElapsed()) / 1e9;
    std::vector<QSizeF> sizes;
    // Each box is 160 wide and 22 + 18 per column + 4 high; 6 columns give 134.
    for (const DiagramTable& t : d.tables)
        sizes.emplace_back(160, 22 + 18 * double(t.columns.size()) + 4);
    std::vector<LayoutEdge> edges;
    for (const DiagramEdge& e : d.edges)
        edges.push_back({e.from, e.to});
    clock.restart();
    // The layout is timed alone, on sizes and edges built outside the timing.
    const LayeredLayoutResult placed = LayOut(sizes, edges);
    const double layout = double(clock.nsecsElapsed()) / 1e9;

    clock.restart();
    // The window is given the connection profile, not the diagram read above, and window_seconds
    // starts at its construction.
    DiagramWindow window({ProfileOfString(connection), {}});
    window.resize(1200, 800);
    window.QWidget::show();
    // Waits in slices of at most 20 ms until the window reports itself ready.
    while (!window.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // A synchronous repaint makes the first paint fall inside window_seconds.
    window.view->viewport()->repaint();
    const double whole = double(clock.nsecsElapsed()) / 1e9;
    std::printf("tables=%zu\nkeys=%zu\ncrossings=%d\ncatalogue_seconds=%.4f\nlayout_seconds=%.4f\nwindow_seconds=%.4f\n",
                d.tables.size(), d.edges.size(), placed.crossings, catalogue, layout, whole);
    return 0;
}
}   // namespace

int main(int argc, char** argv)
{
    // This is set before the QApplication exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"make")
        return Make(args[2]);
    if (args.size() == 3 && args[1] == u"time")
        return Time(args[2]);
    std::fprintf(stderr, "usage: diagram_bench make FILE.db | time CONNECTION\n");
    return 2;
}
