// The BLOB panel as a value viewer on a real SQLite file: each cell shown by what it holds (JSON
// text and tree, invalid JSON with its place, XML, a PNG image, a corrupt PNG and other bytes as a
// hex dump, text); a value saved to a file and loaded back byte for byte; bytes that are not UTF-8
// refused for a text field; a JSON value edited into something that is not JSON asked about.
#include "common/ShopWindow.h"
#include "config/Settings.h"
#include "lang/Prompts.h"
#include "main/MainPanels.h"
#include "main/MainWindow.h"
#include "workspace/BlobBinding.h"
#include "workspace/BlobTool.h"
#include "workspace/FrozenTableView.h"
#include "workspace/LineNumberedEdit.h"
#include "workspace/ResultModel.h"
#include "workspace/ResultWindow.h"

#include <QBuffer>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QByteArray PngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
}   // namespace

class TestValueViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_shop.reset(); }
    void showsEachKindOfContent();
    void filesRoundTripAndRefusals();
    void editedJsonIsChecked();

private:
    // Makes the cell of record `id` and field `field` current: the panel shows it.
    void showCell(int id, const QString& field);
    BlobTool* tool() const { return m_shop->window->panels().blobTool; }
    BlobBinding* binding() const { return m_shop->window->findChild<BlobBinding*>(); }
    std::unique_ptr<ShopWindow> m_shop;
    ResultWindow* m_frame = nullptr;
};

void TestValueViewer::init()
{
    const QByteArray png = PngBytes();
    QByteArray corrupt = png.left(40);
    corrupt += QByteArray(60, 'x');
    m_shop = std::make_unique<ShopWindow>(QStringList{
        "CREATE TABLE cells (id INTEGER PRIMARY KEY, body TEXT, data BLOB)",
        "INSERT INTO cells VALUES (1, '{\"name\": \"Ann\", \"tags\": [1, 2]}', NULL)",
        "INSERT INTO cells VALUES (2, '{\"name\": }', NULL)",
        "INSERT INTO cells VALUES (3, '<a><b>1</b></a>', X'" + png.toHex() + "')",
        "INSERT INTO cells VALUES (4, 'plain text', X'" + corrupt.toHex() + "')",
        "INSERT INTO cells VALUES (5, NULL, X'01FE8000FF')"});
    SetLanguage("English");
    QVERIFY(QTest::qWaitForWindowExposed(m_shop->window.get()));
    m_shop->openObject("cells");
    WaitForStatements(*m_shop->window);
    m_frame = m_shop->activeFrame();
    QCOMPARE(m_frame->result().recordCount(), qint64(5));
}

void TestValueViewer::showCell(int id, const QString& field)
{
    const int f = m_frame->result().fieldIndex(field);
    m_frame->grid()->setCurrentIndex(m_frame->resultModel()->index(id - 1, f));
    m_frame->gridCellClicked();
    QCOMPARE(binding()->field(), f);
}

void TestValueViewer::showsEachKindOfContent()
{
    showCell(1, "body");
    QCOMPARE(tool()->view(), BlobTool::View::Memo);
    QVERIFY(tool()->memo->toPlainText().startsWith("{\n    \"name\": \"Ann\""));
    QVERIFY(tool()->kindLabel->text().startsWith("JSON"));
    tool()->treeButton->click();
    QCOMPARE(tool()->view(), BlobTool::View::JsonTree);
    QCOMPARE(tool()->jsonTree->topLevelItemCount(), 2);
    QTreeWidgetItem* tags = tool()->jsonTree->topLevelItem(1);
    QCOMPARE(tags->text(0), QString("tags"));
    QCOMPARE(tags->childCount(), 2);
    QCOMPARE(tags->child(1)->text(1), QString("2"));

    showCell(2, "body");
    QCOMPARE(tool()->view(), BlobTool::View::Memo);
    QVERIFY(!tool()->problemLabel->isHidden());
    QVERIFY2(tool()->problemLabel->text().contains("line 1"), qPrintable(tool()->problemLabel->text()));

    showCell(3, "body");
    QVERIFY(tool()->kindLabel->text().startsWith("XML"));
    QCOMPARE(tool()->memo->toPlainText(), QString("<a>\n  <b>1</b>\n</a>"));

    showCell(3, "data");
    QCOMPARE(tool()->view(), BlobTool::View::Picture);
    QVERIFY2(tool()->kindLabel->text().startsWith("PNG image, 40 × 30"), qPrintable(tool()->kindLabel->text()));
    QVERIFY(!tool()->picture->pixmap().isNull());

    showCell(4, "data");
    QCOMPARE(tool()->view(), BlobTool::View::Hex);
    QVERIFY2(tool()->problemLabel->text().contains("do not decode"), qPrintable(tool()->problemLabel->text()));
    QVERIFY(tool()->hexView->toPlainText().startsWith("00000000  89 50 4e 47"));

    showCell(5, "data");
    QCOMPARE(tool()->view(), BlobTool::View::Hex);
    QVERIFY(tool()->hexView->toPlainText().startsWith("00000000  01 fe 80 00 ff "));
    QVERIFY(tool()->hexView->toPlainText().endsWith(" |.....|\n"));

    showCell(4, "body");
    QCOMPARE(tool()->view(), BlobTool::View::Memo);
    QCOMPARE(tool()->memo->toPlainText(), QString("plain text"));
    QVERIFY(m_shop->prompts.prompts.isEmpty());
}

namespace {
// Loads or saves through the panel and waits for the file work to end; whether it succeeded.
bool Finished(const std::function<void(std::function<void(bool)>)>& start)
{
    std::optional<bool> outcome;
    start([&](bool ok) { outcome = ok; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
        return false;
    return *outcome;
}
}   // namespace

void TestValueViewer::filesRoundTripAndRefusals()
{
    const QString saved = m_shop->folder.dataHome() + "/picture.png";
    showCell(3, "data");
    QVERIFY(Finished([&](auto done) { binding()->saveFile(saved, done); }));
    QCOMPARE(ReadAll(saved), PngBytes());

    // Loaded into another record's byte field: stored as those bytes exactly.
    showCell(5, "data");
    QVERIFY(Finished([&](auto done) { binding()->loadFile(saved, done); }));
    m_frame->waitForIdle();
    TestSession c;
    c.open(m_shop->connectionString);
    Dataset stored;
    QVERIFY(Query(stored, c, "SELECT hex(data) FROM cells WHERE id = 5"));
    QCOMPARE(stored.displayText(0, 0).toLatin1(), PngBytes().toHex().toUpper());
    QCOMPARE(tool()->view(), BlobTool::View::Picture);

    // Bytes that are not UTF-8 go only into byte fields.
    const QString binary = m_shop->folder.dataHome() + "/binary.bin";
    WriteAll(binary, QByteArray("\x01\xfe\x80", 3));
    showCell(4, "body");
    QVERIFY(!Finished([&](auto done) { binding()->loadFile(binary, done); }));
    QCOMPARE(m_shop->prompts.texts(PromptKind::Warning).size(), 1);
    QVERIFY(m_shop->prompts.texts(PromptKind::Warning)[0].contains("not valid UTF-8"));
    QCOMPARE(m_frame->result().displayText(3, 1), QString("plain text"));
}

void TestValueViewer::editedJsonIsChecked()
{
    showCell(1, "body");
    // Declined: nothing written; accepted: written as typed.
    for (bool accept : {false, true}) {
        m_shop->prompts.prompts.clear();
        m_shop->prompts.answers = {accept};
        showCell(1, "body");
        tool()->memo->setPlainText("{\"name\": ");
        // Leaving the memo writes it.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(tool()->memo, &out);
        m_frame->waitForIdle();
        QCOMPARE(m_shop->prompts.texts(PromptKind::Confirm).size(), 1);
        QVERIFY(m_shop->prompts.texts(PromptKind::Confirm)[0].contains("no longer valid JSON"));
        QVERIFY2((m_frame->result().displayText(0, 1) == "{\"name\": ") == accept,
                 qPrintable(m_frame->result().displayText(0, 1) + m_shop->prompts.texts().join('|')));
    }
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestValueViewer)
#include "tst_valueviewer.moc"
