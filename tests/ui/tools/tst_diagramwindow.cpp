// The diagram window on a real SQLite file: a box per table and a line per key, laid out without
// overlaps; a dragged box takes its lines along; a table found by name; the SVG export parses
// and holds a group per table and per key; PNG and PDF are written.
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "tools/DiagramWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QLabel>
#include <QAction>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

class TestDiagramWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_folder.reset();   // (its end restores the environment the next one would set)
        m_folder = std::make_unique<TempWorkFolder>();
    }
    void shopDiagram();
    void keptPositionsAndNeighbours();
    void printsFittedOrOverPages();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

namespace {
// A saved "Custom Connect" connection of that name on the string.
ConnectionProfile Profile(const QString& name, const QString& connection)
{
    ConnectionProfile profile = ProfileOfString(connection);
    profile.type = QStringLiteral("Custom Connect");
    profile.name = name;
    return profile;
}

// customers <- orders <- order_lines -> products; notes alone.
QString MakeShop(const QString& db)
{
    const QString connection = TestDatabaseString("sqlite", db);
    TestSession c;
    c.open(connection);
    c.execute("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    c.execute("CREATE TABLE products (id INTEGER PRIMARY KEY, title TEXT)");
    c.execute("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers (id))");
    c.execute("CREATE TABLE order_lines (order_id INTEGER REFERENCES orders (id), product INTEGER REFERENCES products (id),"
              " PRIMARY KEY (order_id, product))");
    c.execute("CREATE TABLE notes (text TEXT)");
    return connection;
}

QStringList Names(const DiagramWindow& w)
{
    QStringList names;
    for (const DiagramTable& t : w.diagram().tables)
        names << t.object.name;
    names.sort();
    return names;
}
}   // namespace

void TestDiagramWindow::shopDiagram()
{
    const QString connection = MakeShop(m_folder->dataHome() + "/shop.db");

    DiagramWindow w({Profile("shop", connection), {}});
    w.resize(900, 700);
    w.QWidget::show();
    QTRY_VERIFY_WITH_TIMEOUT(w.isReady(), 30000);
    QCOMPARE(w.boxes().size(), 5);
    QCOMPARE(w.lines().size(), 3);
    QVERIFY2(w.statusLabel->text().contains("5") && w.statusLabel->text().contains("3"), qPrintable(w.statusLabel->text()));
    for (int i = 0; i < w.boxes().size(); ++i)
        for (int j = i + 1; j < w.boxes().size(); ++j)
            QVERIFY(!w.boxes()[i]->sceneBoundingRect().intersects(w.boxes()[j]->sceneBoundingRect()));

    // Dragging the referenced table takes the line's end along.
    const auto indexOf = [&](const QString& name) {
        for (std::size_t i = 0; i < w.diagram().tables.size(); ++i)
            if (w.diagram().tables[i].object.name == name)
                return int(i);
        return -1;
    };
    int line = -1;
    for (std::size_t k = 0; k < w.diagram().edges.size(); ++k)
        if (w.diagram().edges[k].to == indexOf("customers"))
            line = int(k);
    QVERIFY(line >= 0);
    const QRectF before = w.lines()[line]->path().boundingRect();
    QGraphicsItem* customers = w.boxes()[indexOf("customers")];
    customers->moveBy(400, 300);
    QVERIFY(w.lines()[line]->path().boundingRect() != before);

    QVERIFY(w.findTable("LINES"));
    QVERIFY(!w.findTable("nothing like it"));

    // SVG: a group per table and per key, named.
    const QString svg = m_folder->dataHome() + "/shop.svg";
    QVERIFY(w.exportTo(svg));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int tables = 0, keys = 0;
    QStringList titles;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"g") {
            const QStringView cls = xml.attributes().value("class");
            tables += cls == u"table";
            keys += cls == u"key";
        } else if (xml.name() == u"title") {
            titles << xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(tables, 5);
    QCOMPARE(keys, 3);
    QVERIFY(titles.contains("order_lines (product) -> products (id)"));
    for (const char* type : {"png", "pdf"}) {
        const QString path = m_folder->dataHome() + "/shop." + type;
        QVERIFY(w.exportTo(path));
        QVERIFY(QFileInfo(path).size() > 1000);
    }
}


void TestDiagramWindow::keptPositionsAndNeighbours()
{
    const QString connection = MakeShop(m_folder->dataHome() + "/shop.db");
    const auto boxOf = [](const DiagramWindow& w, const QString& name) -> QGraphicsItem* {
        for (std::size_t i = 0; i < w.diagram().tables.size(); ++i)
            if (w.diagram().tables[i].object.name == name)
                return w.boxes()[qsizetype(i)];
        return nullptr;
    };
    QPointF placed;
    {
        DiagramWindow w({Profile("shop", connection), {}});
        QTRY_VERIFY_WITH_TIMEOUT(w.isReady(), 30000);
        QGraphicsItem* box = boxOf(w, "products");
        box->setPos(box->pos() + QPointF(1234, 567));
        placed = box->pos();
        w.rememberPositions();
    }
    // Kept for the connection: a new window, and a diagram of some of its tables, put it there.
    DiagramWindow again({Profile("shop", connection), {}});
    QTRY_VERIFY_WITH_TIMEOUT(again.isReady(), 30000);
    QCOMPARE(boxOf(again, "products")->pos(), placed);
    DiagramWindow other({Profile("another", connection), {}});
    QTRY_VERIFY_WITH_TIMEOUT(other.isReady(), 30000);
    QVERIFY(boxOf(other, "products")->pos() != placed);

    // Chosen tables, then the tables they refer to, then those that refer to them.
    DiagramWindow some({Profile("shop", connection), {SchemaObject{"", "orders", "\"orders\""}}});
    QTRY_VERIFY_WITH_TIMEOUT(some.isReady(), 30000);
    QCOMPARE(Names(some), QStringList({"orders"}));
    QVERIFY(some.addReferencedAction->isVisible() || !some.isVisible());
    some.addNeighbours(true, false);
    QTRY_VERIFY_WITH_TIMEOUT(some.isReady(), 30000);
    QCOMPARE(Names(some), QStringList({"customers", "orders"}));
    QCOMPARE(some.lines().size(), 1);
    some.addNeighbours(false, true);
    QTRY_VERIFY_WITH_TIMEOUT(some.isReady(), 30000);
    QCOMPARE(Names(some), QStringList({"customers", "order_lines", "orders"}));
    QCOMPARE(some.lines().size(), 2);
    some.addNeighbours(true, false);
    QTRY_VERIFY_WITH_TIMEOUT(some.isReady(), 30000);
    QCOMPARE(Names(some), QStringList({"customers", "order_lines", "orders", "products"}));
    QCOMPARE(boxOf(some, "products")->pos(), placed);

    // The window's texts follow a language switch, the status line too.
    for (const char* language : {"English", "Chinese"}) {
        SetLanguage(language);
        some.retranslate();
        const bool english = QString(language) == "English";
        QCOMPARE(some.findChild<QAction*>("DiagramFitAction")->text(), QString(english ? "Fit" : "适合窗口"));
        QVERIFY2(some.statusLabel->text().contains(english ? "tables" : "个表"), qPrintable(some.statusLabel->text()));
    }

    // Laid out again: the kept place is given up.
    again.layOutAgain();
    QVERIFY(boxOf(again, "products")->pos() != placed);
    DiagramWindow third({Profile("shop", connection), {}});
    QTRY_VERIFY_WITH_TIMEOUT(third.isReady(), 30000);
    QCOMPARE(boxOf(third, "products")->pos(), boxOf(again, "products")->pos());
}

void TestDiagramWindow::printsFittedOrOverPages()
{
    {
        // Tables without any key between them (as MDBTools reports every database): said, and shown.
        const QString plain = TestDatabaseString("sqlite", m_folder->dataHome() + "/plain.db");
        TestSession c;
        c.open(plain);
        c.execute("CREATE TABLE a (x int)");
        c.execute("CREATE TABLE b (y int)");
        DiagramWindow w({Profile("plain", plain), {}});
        QTRY_VERIFY_WITH_TIMEOUT(w.isReady(), 30000);
        QCOMPARE(w.boxes().size(), 2);
        QVERIFY2(w.statusLabel->text().contains("no foreign keys") || w.statusLabel->text().contains("没有报告外键"),
                 qPrintable(w.statusLabel->text()));
    }
    const QString connection = MakeShop(m_folder->dataHome() + "/shop.db");
    DiagramWindow w({Profile("shop", connection), {}});
    QTRY_VERIFY_WITH_TIMEOUT(w.isReady(), 30000);
    // Spread wide, so that at its own size it needs pages across.
    w.boxes().last()->moveBy(3000, 0);
    for (bool fit : {true, false}) {
        w.fitToPageAction->setChecked(fit);
        const QString pdf = m_folder->dataHome() + QString("/print-%1.pdf").arg(fit);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const int pages = w.printTo(&printer);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const qsizetype written = bytes.count("/Type /Page") - bytes.count("/Type /Pages");
        QCOMPARE(written, qsizetype(pages));
        if (fit)
            QCOMPARE(pages, 1);
        else
            QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    }
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestDiagramWindow)
#include "tst_diagramwindow.moc"
