#pragma once
// Shared test fixtures: a throw-away working folder and a recorder for message boxes.
#include "db/ConnectionProfile.h"
#include "db/SessionPlan.h"
#include "lang/Prompts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class Dataset;
class Session;

// A session opened for a test as the program opens one (OpenSession), held by value: open()
// replaces the one it held, execute() runs statements without rows.
class TestSession {
public:
    TestSession();
    ~TestSession();
    void open(const QString& connectionString, SessionOptions options = {});
    void close();
    [[nodiscard]] bool isOpen() const { return m_session != nullptr; }
    qint64 execute(const QString& sql);
    [[nodiscard]] Session& operator*() const;
    [[nodiscard]] Session* operator->() const { return &**this; }
    [[nodiscard]] Session* get() const { return m_session.get(); }

private:
    std::unique_ptr<Session> m_session;
};

// Runs a query on the session into the dataset (FillDataset).
bool Query(Dataset& dataset, TestSession& session, const QString& sql, const QStringList& textParameters = {});
// The first value of the statement's result as shown; "<none>" without a row, "<null>" for NULL.
[[nodiscard]] QString Scalar(TestSession& session, const QString& sql);

// Points XDG_DATA_HOME at a fresh temporary folder for its lifetime. With `prepared`, the
// working folder is created, the embedded files are written and the shared paths formed,
// as start-up leaves them.
class TempWorkFolder {
public:
    explicit TempWorkFolder(bool prepared = true);
    ~TempWorkFolder();

    [[nodiscard]] QString dataHome() const { return m_dir.path(); }
    [[nodiscard]] QString path(const QString& fileName) const;   // inside WorkFolder

    // Replaces option.xml with the given text (through the same atomic writer).
    void writeOption(const QByteArray& text) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
};

// Records every message box and answers Confirm prompts from a script (default: OK).
class PromptRecorder {
public:
    PromptRecorder();
    ~PromptRecorder();

    QList<Prompt> prompts;
    QList<bool> answers;   // consumed by Confirm prompts in order
    QList<int> choices;    // consumed by AskChoice in order; none left: the last choice (cancel)

    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] QStringList texts(PromptKind kind) const;

private:
    PromptHandler m_previous;
    ChoiceHandler m_previousChoice;
};

[[nodiscard]] QByteArray ReadAll(const QString& path);
// Replaces the file with the bytes; fails the test when it cannot.
void WriteAll(const QString& path, const QByteArray& bytes);
[[nodiscard]] QString FixturePath(const QString& name);
// Rows of a tab-separated fixture; lines starting with "#" are skipped.
[[nodiscard]] QList<QStringList> ReadTsv(const QString& name);

// The test PostgreSQL database as an ODBC connection string (KESTRINE_TEST_PG), or empty.
[[nodiscard]] QString TestPgOdbcString();
// One value of the test database's connection string (Server, Port, Database, UID, PWD).
[[nodiscard]] QString TestPgValue(const char* key);

// Skips the test when no test PostgreSQL is set up; under CI that is a failure instead.
#define REQUIRE_TEST_PG()                                                                   \
    do {                                                                                    \
        if (TestPgOdbcString().isEmpty()) {                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                            \
                QFAIL("KESTRINE_TEST_PG is not set: the test PostgreSQL was not started");  \
            QSKIP("KESTRINE_TEST_PG is not set (scripts/test.sh starts a test PostgreSQL)"); \
        }                                                                                   \
    } while (false)

// The test MariaDB database (KESTRINE_TEST_MARIADB), or empty.
[[nodiscard]] QString TestMariaDbOdbcString();

#define REQUIRE_TEST_MARIADB()                                                                      \
    do {                                                                                            \
        if (TestMariaDbOdbcString().isEmpty()) {                                                    \
            if (qEnvironmentVariableIsSet("CI"))                                                    \
                QFAIL("KESTRINE_TEST_MARIADB is not set: the test MariaDB was not started");        \
            QSKIP("KESTRINE_TEST_MARIADB is not set (scripts/test.sh starts a test MariaDB)");      \
        }                                                                                           \
    } while (false)

// What the database's own command-line client (sqlite3, psql, mariadb) prints for `sql`, one
// row per line, values separated by "|"; "<failed: ...>" when the client fails. `backend` as
// for TestDatabaseString; `sqlitePath` is the SQLite file.
[[nodiscard]] QString OwnClientQuery(const QString& backend, const QString& sqlitePath, const QString& sql);

// A test database by name: "sqlite" (an empty file at sqlitePath), "postgres" or "mariadb"
// (empty when that server is not set up; REQUIRE_TEST_DATABASE skips or fails the test then).
[[nodiscard]] QString TestDatabaseString(const QString& backend, const QString& sqlitePath);
#define REQUIRE_TEST_DATABASE(backend)      \
    do {                                    \
        if ((backend).startsWith(u"postgres")) \
            REQUIRE_TEST_PG();              \
        else if ((backend).startsWith(u"mariadb")) \
            REQUIRE_TEST_MARIADB();         \
    } while (false)

// A full disk, portably: `save` runs in a child process whose files cannot grow past `limit`
// bytes (RLIMIT_FSIZE, SIGXFSZ ignored), so writes past it fail as on a full disk. `failed` is
// true when it threw AppError, whose text is `message`.
struct ChildOutcome {
    bool failed = false;
    QString message;
};
[[nodiscard]] ChildOutcome RunWithFileLimit(unsigned long limit, const std::function<void()>& save);

// An empty SQLite file (the driver never creates one) and the ODBC string that opens it.
[[nodiscard]] QString NewSqliteFile(const QString& path);
// The same connection string with a key only the ODBC driver takes, so that the connection's
// statements go through the driver instead of SQLite's own library or libpq.
[[nodiscard]] QString ThroughTheDriver(const QString& connectionString);

// A server on a loopback port that accepts connections and never answers (a hung database).
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    [[nodiscard]] quint16 port() const { return m_port; }
    // A stored PostgreSQL connection string aimed at it, with the given login timeout.
    [[nodiscard]] QString connectionString(int timeoutSeconds) const;

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

// Every cell of a dataset as the grid shows it: rows joined by "\n", cells by "|", NULL as <null>.
[[nodiscard]] QString DatasetCells(const Dataset& dataset);
