/*
 * Helpers for tests. TempWorkFolder points XDG_DATA_HOME at a temporary directory, and
 * PromptRecorder swaps the prompt and choice handlers to record prompts and feed queued answers.
 * TestSession opens a Session from a connection string. The free functions build connection
 * strings for SQLite, PostgreSQL and MariaDB from environment variables, run SQL through each
 * backend's own command-line client, read fixtures, and print datasets as text. RunWithFileLimit
 * runs a save in a forked child under a file-size limit, and SilentServer listens on a loopback
 * port without accepting.
 */
#include "common/TestSupport.h"
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include "base/AppError.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/StartupFiles.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "dataset/Dataset.h"
#include "db/ConnectionStringParser.h"
#include "db/OpenSession.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// The old value is kept so the destructor can put it back.
TempWorkFolder::TempWorkFolder(bool prepared) : m_oldXdg(qgetenv("XDG_DATA_HOME"))
{
    // The variable is set before the shared paths and language cache are reset, so whatever is
    // recomputed from it afterwards falls inside m_dir.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    ResetSharedPaths();
    InvalidateLanguageCache();
    if (prepared) {
        FormWorkFolder();
        // A non-empty result counts as failure, and failure ends the whole test program.
        if (!PrepareWorkFolder().isEmpty())
            qFatal("cannot prepare the working folder");
        WriteEmbeddedFiles();
        FormSharedPaths();
    }
}

TempWorkFolder::~TempWorkFolder()
{
    // A folder made while this one lived (`folder = std::make_unique<TempWorkFolder>()`) has
    // taken over: its environment and paths stay.
    if (qgetenv("XDG_DATA_HOME") != QFile::encodeName(m_dir.path()))
        return;
    // The caches are reset again so nothing keeps pointing into m_dir once the old variable is
    // back.
    ResetSharedPaths();
    InvalidateLanguageCache();
    qputenv("XDG_DATA_HOME", m_oldXdg);
}

QString TempWorkFolder::path(const QString& fileName) const
{
    // For example, path("option.xml") gives "<m_dir>/Qorvane/option.xml".
    return m_dir.path() + "/Qorvane/" + fileName;
}

void TempWorkFolder::writeOption(const QByteArray& text) const
{
    WriteFileAtomically(path("option.xml"), text);
}

PromptRecorder::PromptRecorder()
{
    // Every prompt is recorded. Kinds other than Confirm get true, and a Confirm takes the next
    // queued answer, or true when none is queued.
    m_previous = SetPromptHandler([this](const Prompt& p) {
        prompts.append(p);
        if (p.kind != PromptKind::Confirm)
            return true;
        return answers.isEmpty() ? true : answers.takeFirst();
    });
    // A choice takes the next queued index, or else the last offered one: three options give 2,
    // and none gives -1.
    m_previousChoice = SetChoiceHandler([this](const Prompt& p, const QStringList& offered) {
        prompts.append(p);
        return choices.isEmpty() ? int(offered.size()) - 1 : choices.takeFirst();
    });
}

PromptRecorder::~PromptRecorder()
{
    // The handlers are restored in the reverse order of installation.
    SetChoiceHandler(std::move(m_previousChoice));
    SetPromptHandler(std::move(m_previous));
}

QStringList PromptRecorder::texts() const
{
    QStringList out;
    for (const Prompt& p : prompts)
        out << p.text;
    return out;
}

QStringList PromptRecorder::texts(PromptKind kind) const
{
    QStringList out;
    for (const Prompt& p : prompts)
        if (p.kind == kind)
            out << p.text;
    return out;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // On failure these macros record the test failure and return from this function.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QString FixturePath(const QString& name)
{
    return QStringLiteral(KESTRINE_FIXTURES "/") + name;
}

QList<QStringList> ReadTsv(const QString& name)
{
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(ReadAll(FixturePath(name)));
    // Empty lines and lines starting with '#' are skipped, and each other line splits on tabs:
    // "a\tb" gives ["a", "b"].
    for (const QString& line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        rows << line.split(u'\t');
    }
    return rows;
}

QString TestPgOdbcString()
{
    return qEnvironmentVariable("KESTRINE_TEST_PG");
}

// A "-odbc" server backend returns empty when its variable is unset. An unknown backend falls
// through to a new plain SQLite file.
QString TestDatabaseString(const QString& backend, const QString& sqlitePath)
{
    if (backend == u"postgres")
        return TestPgOdbcString();
    if (backend == u"postgres-odbc")
        return TestPgOdbcString().isEmpty() ? QString() : ThroughTheDriver(TestPgOdbcString());
    if (backend == u"mariadb")
        return TestMariaDbOdbcString();
    if (backend == u"mariadb-odbc")
        return TestMariaDbOdbcString().isEmpty() ? QString() : ThroughTheDriver(TestMariaDbOdbcString());
    if (backend == u"sqlite-odbc")
        return ThroughTheDriver(NewSqliteFile(sqlitePath));
    return NewSqliteFile(sqlitePath);
}

QString TestMariaDbOdbcString()
{
    return qEnvironmentVariable("KESTRINE_TEST_MARIADB");
}

QString TestPgValue(const char* key)
{
    // A missing key gives an empty string.
    return ParseOdbcString(TestPgOdbcString()).value(QString::fromLatin1(key)).value_or(QString());
}

QString OwnClientQuery(const QString& backend, const QString& sqlitePath, const QString& sql)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // -X skips psqlrc, -A and -t print unaligned rows without headers, and -N -B make mariadb
    // print bare tab-separated rows.
    if (backend.startsWith(u"postgres")) {
        env.insert("PGPASSWORD", TestPgValue("PWD"));
        env.insert("PGCLIENTENCODING", "UTF8");
        client.setProcessEnvironment(env);
        client.start("psql", {"-X", "-A", "-t", "-h", TestPgValue("Server"), "-p", TestPgValue("Port"), "-U",
                              TestPgValue("UID"), "-d", TestPgValue("Database"), "-c", sql});
    } else if (backend.startsWith(u"mariadb")) {
        const auto value = [](const char* key) {
            return ParseOdbcString(TestMariaDbOdbcString()).value(QString::fromLatin1(key)).value_or(QString());
        };
        env.insert("MYSQL_PWD", value("PWD"));
        client.setProcessEnvironment(env);
        client.start("mariadb", {"--no-defaults", "-N", "-B", "--protocol=TCP", "-h", value("Server"), "-P",
                                 value("Port"), "-u", value("UID"), value("Database"), "-e", sql});
    } else {
        client.start("sqlite3", {"-batch", sqlitePath, sql});
    }
    // A timeout after 20 seconds or a non-zero exit returns "<failed: stderr>".
    if (!client.waitForFinished(20000) || client.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(client.readAllStandardError()).trimmed());
    // Tabs become '|' to match sqlite3's default separator, so "1\tx" reads "1|x".
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed().replace(u'\t', u'|');
}

QString NewSqliteFile(const QString& path)
{
    // Any existing file is truncated, so each call starts an empty database.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create %s", qPrintable(path));
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(path);
}

QString ThroughTheDriver(const QString& connectionString)
{
    QString s = connectionString.trimmed();
    // For example, "Driver=X;Database=y" becomes "Driver=X;Database=y;Description=through the
    // driver;".
    if (!s.endsWith(u';'))
        s += u';';
    return s + QStringLiteral("Description=through the driver;");
}

ChildOutcome RunWithFileLimit(unsigned long limit, const std::function<void()>& save)
{
    int channel[2];
    if (pipe(channel) != 0)
        qFatal("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(channel[0]);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child, so save() sees the failure.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &r);
        // Exit codes: 0 when save threw AppError (its message goes down the pipe), 2 when it
        // returned, 3 on any other exception, and 4 when the pipe write failed.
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
        // _exit skips the exit handlers and static destructors copied from the parent.
        _exit(code);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[4096];
    // The parent closed its write end first, so read reaches end-of-file once the child exits.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Success means the save failed with an AppError.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(text)};
}

SilentServer::SilentServer()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero, so the kernel picks a free port, and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("cannot listen on a loopback port");
    m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    ::close(m_socket);
}

QString SilentServer::connectionString(int timeoutSeconds) const
{
    return QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1:%1;location=x;User ID=u;"
                          "password=p;timeout=%2;")
        .arg(m_port)
        .arg(timeoutSeconds);
}

QString DatasetCells(const Dataset& d)
{
    QStringList rows;
    // Each row's cells are joined by '|' and rows by newlines, so two rows read "1|a\n2|<null>".
    for (qint64 r = 0; r < d.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < d.fieldCount(); ++f)
            cells << (d.isNull(r, f) ? QStringLiteral("<null>") : d.displayText(r, f));
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}

TestSession::TestSession() = default;
TestSession::~TestSession() = default;

void TestSession::open(const QString& connectionString, SessionOptions options)
{
    // Any earlier session is dropped before the new one opens.
    m_session.reset();
    ConnectionSettings settings;
    settings.useOdbcDriver = options.useOdbcDriver;
    settings.readOnly = options.readOnly;
    m_session = OpenSession(ProfileOfString(connectionString, settings));
}

void TestSession::close()
{
    m_session.reset();
}

qint64 TestSession::execute(const QString& sql)
{
    return (**this).execute(sql);
}

Session& TestSession::operator*() const
{
    // Every use of the session, execute included, passes through here.
    if (!m_session)
        throw AppError(QStringLiteral("the test's session is not open"));
    return *m_session;
}

bool Query(Dataset& dataset, TestSession& session, const QString& sql, const QStringList& textParameters)
{
    return FillDataset(dataset, *session, sql, textParameters);
}

QString Scalar(TestSession& c, const QString& sql)
{
    Dataset d;
    if (!Query(d, c, sql) || d.recordCount() == 0)
        return QStringLiteral("<none>");
    return d.isNull(0, 0) ? QStringLiteral("<null>") : d.displayText(0, 0);
}
