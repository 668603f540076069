// The import dialog on a real SQLite file: a GBK file previewed as it will land, mapped onto an
// existing table and imported after the emptying is confirmed; a bad row reported with its line
// and nothing kept; a new table whose day-first dates the dialog asks about instead of guessing.
#include "common/TestSupport.h"
#include "import/ImportController.h"
#include "tools/ImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>

class TestImportDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void previewMapAndImport();
    void newTableAsksAboutDates();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    QString query(const QString& sql) { return OwnClientQuery("sqlite", m_db, sql); }
    std::unique_ptr<ImportDialog> openDialog(const std::optional<SchemaObject>& table);
    static void waitForTypes(ImportDialog& d);
    static ImportOutcome runImport(ImportDialog& d);
    std::unique_ptr<TempWorkFolder> m_folder;
    QString m_db;
    QString m_connection;
    QStringList m_told;
    QStringList m_asked;
    int m_answer = 0;
};

void TestImportDialog::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_db = m_folder->dataHome() + "/imp.db";
    m_connection = TestDatabaseString("sqlite", m_db);
    TestSession c;
    c.open(m_connection);
    c.execute("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, born DATE)");
    c.execute("INSERT INTO people VALUES (100, 'old', NULL)");
    m_told.clear();
    m_asked.clear();
}

QString TestImportDialog::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_folder->dataHome() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

std::unique_ptr<ImportDialog> TestImportDialog::openDialog(const std::optional<SchemaObject>& table)
{
    auto d = std::make_unique<ImportDialog>("imp", ProfileOfString(m_connection), table);
    d->tell = [this](const QString& text, bool) { m_told << text; };
    d->ask = [this](const QString& question, const QStringList&) {
        m_asked << question;
        return m_answer;
    };
    return d;
}

void TestImportDialog::waitForTypes(ImportDialog& d)
{
    QTRY_VERIFY_WITH_TIMEOUT(d.typesFinal(), 30000);
}

ImportOutcome TestImportDialog::runImport(ImportDialog& d)
{
    QSignalSpy ended(&d, &ImportDialog::importFinished);
    d.startImport();
    if (!d.controller()->importing())
        return ImportOutcome{false, 0, 0, 0, 0, "not started"};
    if (!ended.wait(60000))
        return ImportOutcome{false, 0, 0, 0, 0, "did not end"};
    return d.lastOutcome();
}

void TestImportDialog::previewMapAndImport()
{
    // A file from Chinese Windows: GBK, semicolons, its columns in another order than the table's.
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(QString("Name;ID;born\n王小明;1;2001-02-03\n\"李 四\";2;\n"));
    const QString path = writeFile("people.csv", bytes);
    SchemaObject people{QString(), "people", "\"people\""};
    std::unique_ptr<ImportDialog> d = openDialog(people);
    QTRY_VERIFY_WITH_TIMEOUT(d->controller()->hasSession(), 30000);
    QVERIFY(d->existingTableRadio->isChecked());
    d->fileEdit->setText(path);
    d->readFile();
    waitForTypes(*d);
    QVERIFY2(d->detectedLabel->text().contains("GB18030"), qPrintable(d->detectedLabel->text()));
    QTRY_COMPARE_WITH_TIMEOUT(d->previewTable->rowCount(), 2, 30000);
    // Mapped by name, letter case aside; the empty date lands as NULL.
    // (the table's fields arrive from the import's session, perhaps after the types)
    QTRY_COMPARE_WITH_TIMEOUT(d->previewTable->horizontalHeaderItem(0)->text(), QString("name"), 30000);
    QCOMPARE(d->previewTable->horizontalHeaderItem(1)->text(), QString("id"));
    QCOMPARE(d->previewTable->item(0, 0)->text(), QString("王小明"));
    QCOMPARE(d->previewTable->item(1, 0)->text(), QString("李 四"));
    QCOMPARE(d->previewTable->item(1, 2)->text(), QString("NULL"));

    d->emptyFirstCheck->setChecked(true);
    m_answer = -1;   // the emptying is declined: nothing happens
    QCOMPARE(runImport(*d).error, QString("not started"));
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked[0].contains("1") && m_asked[0].contains("people"), qPrintable(m_asked[0]));
    QCOMPARE(query("SELECT count(*) FROM people"), QString("1"));
    m_answer = 0;
    const ImportOutcome done = runImport(*d);
    QVERIFY2(done.succeeded, qPrintable(done.error));
    QCOMPARE(query("SELECT id, name, coalesce(born, 'null') FROM people ORDER BY id"),
             QString("1|王小明|2001-02-03\n2|李 四|null"));
    QVERIFY2(m_told.last().contains("2"), qPrintable(m_told.last()));

    // A repeated key at line 3: the message names the line, nothing of the file stays.
    d->emptyFirstCheck->setChecked(false);
    d->fileEdit->setText(writeFile("dup.csv", "id,name\n7,x\n1,again\n"));
    d->readFile();
    waitForTypes(*d);
    const ImportOutcome failed = runImport(*d);
    QVERIFY(!failed.succeeded);
    QVERIFY2(m_told.last().startsWith("第 3 行") && m_told.last().contains("没有导入任何内容"), qPrintable(m_told.last()));
    QCOMPARE(query("SELECT count(*) FROM people"), QString("2"));
    // Skipping bad rows: the rejected file is proposed beside the file; the good row lands.
    d->skipBadRadio->setChecked(true);
    QCOMPARE(d->rejectedFileEdit->text(), m_folder->dataHome() + "/dup.rejected.csv");
    const ImportOutcome skipped = runImport(*d);
    QVERIFY2(skipped.succeeded && skipped.rows == 1 && skipped.rejected == 1, qPrintable(skipped.error));
    QVERIFY(QFile::exists(m_folder->dataHome() + "/dup.rejected.csv"));
    QCOMPARE(query("SELECT count(*) FROM people"), QString("3"));
}

void TestImportDialog::newTableAsksAboutDates()
{
    std::unique_ptr<ImportDialog> d = openDialog(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(d->controller()->hasSession(), 30000);
    QVERIFY(d->newTableRadio->isChecked());
    d->fileEdit->setText(writeFile("visits.csv", "day,count\n01/02/2024,3\n03/04/2024,4\n"));
    d->readFile();
    waitForTypes(*d);
    QCOMPARE(d->newTableEdit->text(), QString("visits"));
    QVERIFY2(d->warningLabel->text().contains("01/02/2024"), qPrintable(d->warningLabel->text()));
    QVERIFY(d->columnsTable->item(0, 3)->text().contains("01/02/2024"));
    // The first start asks day-first or month-first, and reads the file again with the answer.
    m_answer = 0;
    QCOMPARE(runImport(*d).error, QString("not started"));
    QCOMPARE(m_asked.size(), 1);
    waitForTypes(*d);
    QCOMPARE(d->previewTable->item(0, 0)->text(), QString("2024-02-01"));
    const ImportOutcome done = runImport(*d);
    QVERIFY2(done.succeeded, qPrintable(done.error));
    QCOMPARE(query("SELECT day, count FROM visits ORDER BY day"), QString("2024-02-01|3\n2024-04-03|4"));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestImportDialog)
#include "tst_importdialog.moc"
