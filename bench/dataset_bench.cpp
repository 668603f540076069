// Measures the result dataset on a large table. One measurement per process, so peak memory
// belongs to that measurement alone:
//   dataset_bench bare    "<odbc string>" "<select>"   bare column-wise block fetch, keeps nothing
//   dataset_bench dataset "<odbc string>" "<select>" "<filter>" <key field> <key text>
//   dataset_bench worker  "<odbc string>" "<select>"   the same open run on a worker thread,
//                                                        its blocks taken on this thread
//   dataset_bench capi    "<sqlite file>" "<select>"   SQLite's C API reading every cell of
//                                                        every row by its type, keeping nothing
// Prints key=value lines (seconds, bytes).
#include "base/MemoryArena.h"
#include "db/sqlite/SqliteThreading.h"
#include "db/OpenSession.h"
#include "db/SessionQuery.h"
#include "db/odbc/OdbcSession.h"
#include "execution/SessionWorker.h"
#include "dataset/Dataset.h"
#include "execution/BackgroundStatement.h"
#include "db/odbc/OdbcHandles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Counts the minor page faults of the whole process since it started. Callers subtract two
// readings to get the faults of the step between them.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Reads one kibibyte figure from /proc/self/status, so it works only where that file exists. A
// line such as "VmRSS:   123456 kB" loses its key, is trimmed to "123456 kB" and is cut at the
// first space, giving 123456. It returns -1 when the file cannot be opened or no line starts with
// the key.
long StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').front().toLong();
    return -1;
}

long PeakResidentKiB()
{
    // VmHWM is the resident high-water mark since the process started, which is why each
    // measurement needs a process of its own.
    return StatusKiB("VmHWM:");
}

// The loop every fetch is measured against: texts into 256-byte buffers, numbers as numbers,
// 1024 rows per call, nothing kept.
int Bare(const QString& connectionString, const QString& sql)
{
    // The connection opens before the clock starts, so connecting is not counted. PlanSession is
    // asked for the ODBC-driver plan, and only its ODBC string is used.
    const std::unique_ptr<OdbcSession> c = OdbcSession::open(PlanSession(connectionString, true).odbcString, std::nullopt);
    QElapsedTimer t;
    t.start();
    odbc::Handle stmt = odbc::AllocStatement(c->handle());
    // Each SQLFetch fills up to 1024 rows and writes the number actually filled to fetched. For
    // example, 2,500 rows come as 1024, 1024 and 452, then SQL_NO_DATA.
    const SQLULEN rowset = 1024;
    // Integer statement attributes travel in the pointer argument itself, hence the cast of the
    // value rather than of its address.
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
    odbc::Check(SQLExecDirectW(stmt.get(), text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt.get());
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.get(), &columns);
    // There is one buffer and one indicator array per result column. With no row-bind type set,
    // binding is column-wise, so each column's buffer holds the rowset's values back to back.
    std::vector<std::vector<char>> buffers{std::size_t(columns)};
    std::vector<std::vector<SQLLEN>> indicators{std::size_t(columns), std::vector<SQLLEN>(rowset)};
    for (SQLUSMALLINT col = 1; col <= SQLUSMALLINT(columns); ++col) {
        SQLSMALLINT type = 0, decimals = 0, nullable = 0, nameLength = 0;
        SQLULEN size = 0;
        SQLWCHAR name[256];
        SQLDescribeColW(stmt.get(), col, name, 256, &nameLength, &type, &size, &decimals, &nullable);
        // Integer types are fetched as 64-bit integers and floating types as doubles, 8 bytes
        // each. Every other type, decimals and dates included, comes as text in a 256-byte slot.
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLLEN width = 256;
        if (type == SQL_INTEGER || type == SQL_BIGINT || type == SQL_SMALLINT) {
            cType = SQL_C_SBIGINT;
            width = 8;
        } else if (type == SQL_DOUBLE || type == SQL_FLOAT || type == SQL_REAL) {
            cType = SQL_C_DOUBLE;
            width = 8;
        }
        auto& b = buffers[col - 1];
        // A text column takes 256 × 1024 = 262,144 bytes and a number column 8 × 1024 = 8,192.
        // They are allocated once and reused by every fetch.
        b.resize(std::size_t(width) * rowset);
        SQLBindCol(stmt.get(), col, cType, b.data(), width, indicators[col - 1].data());
    }
    long long rows = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA)
            break;
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        // The count comes from the rows-fetched attribute, not the rowset size, so a short last
        // block is counted right.
        rows += (long long)fetched;
    }
    // The time covers statement allocation, execution, binding and every fetch.
    std::printf("rows=%lld\nbare_seconds=%.4f\n", rows, t.nsecsElapsed() / 1e9);
    return 0;
}

// The floor of the native engine: every cell read as SQLite hands it out.
int CApi(const QString& file, const QString& sql)
{
    // Here the clock includes opening the file, unlike Bare, whose connection opens before timing.
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    const int columns = sqlite3_column_count(stmt);
    long long rows = 0;
    std::uint64_t sum = 0;   // so that no read is left out
    // Any step result other than SQLITE_ROW ends the loop, so an error partway stops the count
    // where it happened.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            // Doubles are truncated to integers. Text and blob cells are read through their
            // pointers so that SQLite produces the value, and their byte lengths are added. NULL
            // cells fall to default and add nothing.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: sum += std::uint64_t(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: sum += std::uint64_t(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT:
                sum += reinterpret_cast<std::uintptr_t>(sqlite3_column_text(stmt, c)) & 1;
                sum += std::uint64_t(sqlite3_column_bytes(stmt, c));
                break;
            case SQLITE_BLOB:
                sum += reinterpret_cast<std::uintptr_t>(sqlite3_column_blob(stmt, c)) & 1;
                sum += std::uint64_t(sqlite3_column_bytes(stmt, c));
                break;
            default: break;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The checksum is printed, so every read feeds the output.
    std::printf("rows=%lld\ncapi_seconds=%.4f\nchecksum=%llu\n", rows, t.nsecsElapsed() / 1e9,
                (unsigned long long)sum);
    return 0;
}

int Measure(Session& c, const QString& sql, const QString& filter, const QString& keyField, const QString& key)
{
    // One dataset carries through three timed steps: filling, filtering and locating.
    Dataset d;
    // This is the resident memory before the fill, to set against peak_kib after it.
    std::printf("before_kib=%ld\n", StatusKiB("VmRSS:"));
    QElapsedTimer t;
    t.start();
    FillDataset(d, c, sql);
    std::printf("rows=%lld\nopen_seconds=%.4f\nengine=%s\n", (long long)d.recordCount(), t.nsecsElapsed() / 1e9,
                qPrintable(c.engineName()));
    // Read right after the fill, so the high-water mark covers the connection and the fill but not
    // the filter or locate that follow.
    std::printf("peak_kib=%ld\n", PeakResidentKiB());

    // The faults counted during the filter show how many fresh pages it touches.
    const long faultsBefore = MinorFaults();
    t.restart();
    // The filter text is set and then switched on, both inside the timing, and recordCount is read
    // while the filter is still on.
    d.setFilter(filter);
    d.setFiltered(true);
    std::printf("filter_seconds=%.4f\nfilter_rows=%lld\nfilter_faults=%ld\n", t.nsecsElapsed() / 1e9,
                (long long)d.recordCount(), MinorFaults() - faultsBefore);
    // Filtering is switched off again so that the locate searches every record.
    d.setFiltered(false);

    t.restart();
    // fieldIndex resolves the key field's name, and recNo then reports the record the locate
    // stopped on.
    const bool found = d.locate(d.fieldIndex(keyField), key);
    std::printf("locate_seconds=%.4f\nlocate_found=%d\nlocate_recno=%lld\n", t.nsecsElapsed() / 1e9, int(found),
                (long long)d.recNo());
    return 0;
}

// The dataset filled as a result window fills it: the statement on a worker thread, the blocks
// appended here as they arrive.
int Worker(std::unique_ptr<Session> session, const QString& sql)
{
    // The worker takes ownership of the session, whose statement then runs on the worker's thread.
    SessionWorker worker;
    worker.adopt(std::move(session));
    Dataset d;
    BackgroundStatement run;
    bool done = false;
    std::vector<StatementCount> counts;
    // Moves whatever has arrived into the dataset in order. The field list, when present, starts
    // the fetch, and the blocks follow. The finished flag ends the fetch and lets the wait below
    // return.
    const auto takeAll = [&] {
        BackgroundStatement::Delivery delivery = run.take();
        if (delivery.fields)
            d.beginFetch(nullptr, sql, std::move(*delivery.fields), counts);
        for (auto& blocks : delivery.blocks)
            d.appendBlocks(std::move(blocks));
        if (delivery.finished) {
            d.endFetch(std::move(delivery.decision), QString());
            done = true;
        }
    };
    // With the run as context object, the lambda runs on this thread both when progress is
    // signalled and on each timer tick.
    QObject::connect(&run, &BackgroundStatement::progressed, &run, takeAll);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &run, takeAll);
    poll.start(BackgroundStatement::kNoticeIntervalMs);
    QElapsedTimer t;
    t.start();
    // The clock starts just before the statement is issued, so the time runs from there to the
    // last block taken.
    run.start(worker, StatementRequest{sql, {}});
    // Events are processed until takeAll has seen the finished delivery.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("rows=%lld\nworker_seconds=%.4f\n", (long long)d.recordCount(), t.nsecsElapsed() / 1e9);
    std::printf("peak_kib=%ld\n", PeakResidentKiB());
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    // These two calls come before the application object and before any session exists.
    UseOneMemoryArena();
    UseSqliteWithoutConnectionLocks();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Every mode needs a connection or file and a select. The dataset mode also needs a filter, a
    // key field and a key, seven arguments in all. Usage errors exit with 2.
    if (args.size() < 4 || (args[1] == u"dataset" && args.size() < 7)) {
        std::fprintf(stderr, "usage: dataset_bench bare|dataset|worker|capi <connection or file> <select> [<filter> <key field> <key>]\n");
        return 2;
    }
    // capi runs before the try and reports its own failures through its return value.
    if (args[1] == u"capi")
        return CApi(args[2], args[3]);
    try {
        if (args[1] == u"bare")
            return Bare(args[2], args[3]);
        // Worker and Measure share this session. Bare opens its own ODBC session instead.
        std::unique_ptr<Session> c = OpenSession(ProfileOfString(args[2]));
        if (args[1] == u"worker")
            return Worker(std::move(c), args[3]);
        return Measure(*c, args[3], args[4], args[5], args[6]);
    } catch (const AppError& e) {
        // An AppError from any of the other modes prints its message and exits with 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
