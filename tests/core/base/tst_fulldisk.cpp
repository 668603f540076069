// Saves on a full disk: each one fails with the path and the reason, and the file it would have
// replaced stays byte for byte as it was. The full disk is a file-size limit (RLIMIT_FSIZE) set
// in a child process that ignores SIGXFSZ, so writes past the limit fail as on a full disk.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/ConfigDocument.h"
#include "config/SavedConnections.h"
#include "export/TableExport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct ChildOutcome {
    bool failed = false;   // the save threw AppError
    QString message;
};

// Runs `save` in a child process whose files cannot grow past `limit` bytes.
ChildOutcome RunWithFileLimit(rlim_t limit, const std::function<void()>& save)
{
    int channel[2];
    if (pipe(channel) != 0)
        qFatal("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        int code = 2;
        QByteArray text;
        try {
            save();
        } catch (const AppError& e) {
            code = 0;
            text = e.what();
        } catch (...) {
            code = 3;
        }
        if (!text.isEmpty() && ::write(channel[1], text.constData(), size_t(text.size())) < 0)
            code = 4;
        _exit(code);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(text)};
}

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
    WriteFileAtomically(path, "the old contents\r\n");
    const QByteArray before = ReadAll(path);
    const ChildOutcome outcome = RunWithFileLimit(rlim_t(limit), [&] { WriteFileAtomically(path, QByteArray(size, 'n')); });
    QVERIFY2(outcome.failed, "the save reported success");
    QVERIFY2(outcome.message.contains(QDir::toNativeSeparators(path)), qPrintable(outcome.message));
    QCOMPARE(ReadAll(path), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_folder->path(QString())).entryList({"document.xml*"}, QDir::Files | QDir::Hidden),
             QStringList({"document.xml"}));

    // An export over an earlier one behaves the same.
    const QString csv = m_folder->path("export.csv");
    WriteFileAtomically(csv, "old;export");
    const ChildOutcome exported = RunWithFileLimit(rlim_t(limit), [&] { SaveTable(csv, ExportFormat::Csv, Rows()); });
    QVERIFY(exported.failed);
    QCOMPARE(ReadAll(csv), QByteArray("old;export"));
}

void TestFullDisk::configurationChangeOnAFullDisk()
{
    AddConnection("MySQL", "kept", "u", "p", "h", "d", "Standard", "OLE2");
    const QByteArray before = ReadAll(m_folder->path("option.xml"));
    const ChildOutcome outcome = RunWithFileLimit(4096, [] {
        AddConnection("MySQL", "new", "u", "p", "h", "d", "Standard", "OLE2");
    });
    QVERIFY(outcome.failed);
    QVERIFY2(outcome.message.contains("option.xml"), qPrintable(outcome.message));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), before);
    QCOMPARE(ListConnections("MySQL").size(), 1);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
