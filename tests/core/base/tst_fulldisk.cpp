// Saves on a full disk: each one fails with the path and the reason, and the file it would have
// replaced stays byte for byte as it was.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/ConfigDocument.h"
#include "config/SavedConnections.h"
#include "export/TableExport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// A table source of 5000 rows in two columns, a row number and 40 'x' characters. Every row
// carries at least 41 bytes of cell text, so any export of it runs past 200,000 bytes, beyond the
// largest limit in the rows below.
class Rows : public TableSource {
public:
    int rowCount() const override { return 5000; }
    int columnCount() const override { return 2; }
    QString title(int c) const override { return c == 0 ? "id" : "text"; }
    QString cell(int r, int c) const override { return c == 0 ? QString::number(r) : QString(40, u'x'); }
    bool isNumeric(int c) const override { return c == 0; }
};
}   // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void cleanup() { m_folder.reset(); }
    void savesLeaveTheOldFile_data();
    void savesLeaveTheOldFile();
    void configurationChangeOnAFullDisk();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

// Each row's document is larger than its limit, so every save must fail. A limit of 0 lets no byte
// through at all.
void TestFullDisk::savesLeaveTheOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::newRow("nothing fits, small document") << 0 << 300;
    QTest::newRow("cut inside the buffer") << 100 << 3000;
    QTest::newRow("cut after several buffers") << 40000 << 200000;
}

void TestFullDisk::savesLeaveTheOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    const QString path = m_folder->path("document.xml");
    // The old file is written in this process, outside the limit, so only the child's save meets
    // the full disk.
    WriteFileAtomically(path, "the old contents\r\n");
    const QByteArray before = ReadAll(path);
    // Only the child process runs under the limit. Its outcome says whether it threw AppError, and
    // with what text.
    const ChildOutcome outcome = RunWithFileLimit(limit, [&] { WriteFileAtomically(path, QByteArray(size, 'n')); });
    QVERIFY2(outcome.failed, "the save reported success");
    // The path is compared in native form, as the error message shows it.
    QVERIFY2(outcome.message.contains(QDir::toNativeSeparators(path)), qPrintable(outcome.message));
    QCOMPARE(ReadAll(path), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_folder->path(QString())).entryList({"document.xml*"}, QDir::Files | QDir::Hidden),
             QStringList({"document.xml"}));

    // An export over an earlier one behaves the same.
    const QString csv = m_folder->path("export.csv");
    WriteFileAtomically(csv, "old;export");
    // The export must fail as the document save did, and leave the earlier export as it was.
    const ChildOutcome exported = RunWithFileLimit(limit, [&] { SaveTable(csv, ExportFormat::Csv, Rows()); });
    QVERIFY(exported.failed);
    QCOMPARE(ReadAll(csv), QByteArray("old;export"));
}

void TestFullDisk::configurationChangeOnAFullDisk()
{
    // The first connection is saved without a limit, so option.xml exists and holds "kept" before
    // the failing save.
    AddConnection("MySQL", "kept", "u", "p", "h", "d", "Standard", "OLE2");
    const QByteArray before = ReadAll(m_folder->path("option.xml"));
    // Under a 4096-byte limit the child's save of option.xml must fail. Its message has to name
    // that file.
    const ChildOutcome outcome = RunWithFileLimit(4096, [] {
        AddConnection("MySQL", "new", "u", "p", "h", "d", "Standard", "OLE2");
    });
    QVERIFY(outcome.failed);
    QVERIFY2(outcome.message.contains("option.xml"), qPrintable(outcome.message));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), before);
    // This reads option.xml again in this process, so only "kept" is there. The child's change
    // never reached the file.
    QCOMPARE(ListConnections("MySQL").size(), 1);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestFullDisk)
#include "tst_fulldisk.moc"
