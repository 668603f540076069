/*
 * Streams rows into a MariaDB table with LOAD DATA LOCAL INFILE, reading them from an in-memory
 * CSV buffer. add() writes each row into m_buffer. Once 64 KiB are unpublished, it starts the
 * statement on a sender thread and publishes the new end. The LocalInfile callbacks hand that
 * thread the published bytes and wait when they run out. send() ends the batch at 16 MiB or on
 * finish(), checks the server's warnings and its stored-row count, then empties the buffer for the
 * next batch. When a warning names no row, locateBadRow() resends ever shorter starts of the batch
 * through sendRows() under the batch's savepoint.
 */
#include "db/mariadb/MariaDbLocalLoad.h"

#include "lang/LanguageText.h"

#include "base/DatabaseError.h"
#include "db/mariadb/MariaDbResultReader.h"

#include <QRegularExpression>
#include <cstring>
#include <errmsg.h>

namespace {
// A batch is sent once the buffer holds at least this many bytes (16 MiB), checked after each
// whole row.
constexpr qsizetype kBatchBytes = 16 << 20;
// The 4 MiB beyond kBatchBytes lets the row that crosses the batch mark fit without the buffer
// growing, as long as that row is under 4 MiB.
constexpr qsizetype kRoom = kBatchBytes + (4 << 20);   // the buffer's size while a batch is sent
// Unpublished bytes (64 KiB) that make add() start the statement, or hand it more, before the
// batch is full.
constexpr qsizetype kPublishEvery = 1 << 16;
const char kRefused[] = "this program sends no local file but the rows it is importing";
}   // namespace

// The connector's infile callbacks: the load being sent, or nothing (then every request fails).
struct LocalInfile {
    // The connector passes the pointer given to mysql_set_local_infile_handler as `load`. A
    // nonzero return fails the request, which is how RefuseLocalFiles (a null pointer) turns every
    // request down.
    static int init(void** state, const char*, void* load)
    {
        *state = load;
        return load ? 0 : 1;
    }
    // Returns the number of bytes copied. It returns 0 once the batch's end is reached, which ends
    // the file for the server. Without m_live (the sendRows path) the end is fixed at m_sendEnd;
    // with it, the end is m_published, which only grows until the last publish.
    static int read(void* state, char* buffer, unsigned int length)
    {
        auto* load = static_cast<MariaDbLocalLoad*>(state);
        if (!load)
            return -1;
        qint64 end = load->m_sendEnd;
        if (load->m_live) {   // wait for rows, or for the last of them
            std::unique_lock lock(load->m_mutex);
            // Blocks the sender thread until add() publishes bytes past m_read, or stopSending()
            // publishes the last. After that, end - m_read is 0 only when the batch is over.
            load->m_moved.wait(lock, [&] { return load->m_read < load->m_published || load->m_lastPublished; });
            end = load->m_published;
        }
        const qint64 n = std::min<qint64>(length, end - load->m_read);
        std::memcpy(buffer, load->m_sendData + load->m_read, std::size_t(n));
        load->m_read += n;
        return int(n);
    }
    static void end(void*) {}
    // Copies the refusal text cut to `length` and then terminates it, since strncpy writes no
    // terminator when the text fills the buffer.
    static int error(void*, char* message, unsigned int length)
    {
        std::strncpy(message, kRefused, length);
        if (length > 0)
            message[length - 1] = '\0';
        return CR_UNKNOWN_ERROR;
    }
};

// Installed after connecting and again after each batch, so a server's request between batches
// finds a null load and fails.
void MariaDbLocalLoad::RefuseLocalFiles(MYSQL* connection)
{
    mysql_set_local_infile_handler(connection, &LocalInfile::init, &LocalInfile::read, &LocalInfile::end,
                                   &LocalInfile::error, nullptr);
}

MariaDbLocalLoad::MariaDbLocalLoad(MYSQL* connection, const QString& quotedTable, const QStringList& quotedColumns,
                                   std::vector<bool> binaryColumns)
    : m_conn(connection), m_binary(std::move(binaryColumns))
{
    // Binary columns load into user variables and are converted in a SET clause. For columns a, b
    // with only b binary, the list is "(a, @kestrine_1)" followed by "SET b = UNHEX(@kestrine_1)".
    QStringList targets, unhex;
    for (qsizetype i = 0; i < quotedColumns.size(); ++i) {
        if (std::size_t(i) < m_binary.size() && m_binary[std::size_t(i)]) {
            targets << QStringLiteral("@kestrine_%1").arg(i);
            unhex << QStringLiteral("%1 = UNHEX(@kestrine_%2)").arg(quotedColumns[i]).arg(i);
        } else {
            targets << quotedColumns[i];
        }
    }
    m_sql = QStringLiteral("LOAD DATA LOCAL INFILE 'rows' INTO TABLE %1 CHARACTER SET utf8mb4 FIELDS TERMINATED BY ',' "
                           "OPTIONALLY ENCLOSED BY '\"' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (%2)%3")
                .arg(quotedTable, targets.join(QStringLiteral(", ")),
                     unhex.isEmpty() ? QString() : QStringLiteral(" SET ") + unhex.join(QStringLiteral(", ")))
                .toUtf8();
    // With the full room reserved up front, the first batch's buffer need not reallocate while its
    // statement reads it.
    m_buffer.reserve(kRoom);
}

MariaDbLocalLoad::~MariaDbLocalLoad()
{
    // Given up half way: the statement ends with what it has (the import rolls it back).
    if (m_live)
        stopSending();
}

void MariaDbLocalLoad::startSending()
{
    // Inside a transaction a savepoint lets a warning be traced to its row.
    m_traced = (m_conn->server_status & SERVER_STATUS_IN_TRANS) != 0;
    if (m_traced)
        quiet(QByteArrayLiteral("SAVEPOINT kestrine_load_batch"));
    // Counters are reset before the thread starts, because LocalInfile::read uses them on that
    // thread.
    m_read = 0;
    m_published = 0;
    m_lastPublished = false;
    m_sendData = m_buffer.constData();
    m_live = true;
    mysql_set_local_infile_handler(m_conn, &LocalInfile::init, &LocalInfile::read, &LocalInfile::end,
                                   &LocalInfile::error, this);
    // The statement runs to its end on this thread, pulling rows through LocalInfile::read.
    // m_failed is only read after stopSending() joins the thread.
    m_sender = std::thread([this] { m_failed = mysql_real_query(m_conn, m_sql.constData(), (unsigned long)m_sql.size()); });
}

void MariaDbLocalLoad::publish(bool last)
{
    {
        std::lock_guard lock(m_mutex);
        // add() publishes only after writing a row's newline, so the published end always falls
        // between whole rows.
        m_published = m_buffer.size();
        m_lastPublished = last;
    }
    m_moved.notify_all();
}

bool MariaDbLocalLoad::stopSending()
{
    // Publishing the last end lets read() return 0 once the rest is taken, so the statement
    // finishes and the join can return.
    publish(true);
    m_sender.join();
    m_live = false;
    RefuseLocalFiles(m_conn);
    return m_failed == 0;
}

void MariaDbLocalLoad::add(const BulkRow& row)
{
    // At most: every byte escaped or written in hexadecimal, quotes, a comma.
    qsizetype most = 1;
    for (const std::optional<QByteArrayView>& v : row)
        most += v ? 2 * v->size() + 3 : 3;
    // Only the existing capacity is used while a statement runs; growing the buffer would move the
    // bytes m_sendData points at.
    if (m_buffer.size() + most > m_buffer.capacity()) {
        if (m_live)
            send();   // the buffer may not move while its statement reads it
        if (m_buffer.size() + most > m_buffer.capacity())
            m_buffer.reserve(std::max(kRoom, m_buffer.size() + most));
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            m_buffer += ',';
        if (!row[i]) {
            // NULL goes unquoted as \N, the statement's escape for NULL.
            m_buffer += "\\N";
            continue;
        }
        m_buffer += '"';
        if (i < m_binary.size() && m_binary[i]) {
            // Hexadecimal digits need no escaping; the UNHEX in m_sql turns them back into bytes.
            m_buffer += row[i]->toByteArray().toHex();
            m_buffer += '"';
            continue;
        }
        const QByteArrayView text = *row[i];
        qsizetype from = 0;
        // Runs between special bytes are copied in one append. Each backslash, quote or NUL gets a
        // backslash before it, and NUL is written as \0. For example, a"b\c becomes "a\"b\\c".
        for (qsizetype at = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (c != '\\' && c != '"' && c != '\0')
                continue;
            m_buffer.append(text.sliced(from, at - from));
            m_buffer += '\\';
            m_buffer += c == '\0' ? '0' : c;
            from = at + 1;
        }
        m_buffer.append(text.sliced(from));
        m_buffer += '"';
    }
    m_buffer += '\n';
    ++m_rowsInBatch;
    // m_rowEnds[k] is the byte end of the batch's row k+1; sendRows uses it to cut the batch at
    // whole rows.
    m_rowEnds.push_back(m_buffer.size());
    if (m_buffer.size() >= kBatchBytes) {
        send();
    } else if (m_buffer.size() - m_published >= kPublishEvery) {
        if (!m_live)
            startSending();
        publish(false);
    }
}

void MariaDbLocalLoad::finish()
{
    send();
}

std::optional<std::pair<QString, int>> MariaDbLocalLoad::sendRows(qint64 rows)
{
    // Replays the batch from the start of m_buffer with m_live off, so read() stops at m_sendEnd
    // and never waits.
    m_read = 0;
    m_sendData = m_buffer.constData();
    // Example: rows = 3 sends through the end of the third row, and rows = 0 sends an empty file.
    m_sendEnd = rows > 0 ? m_rowEnds[std::size_t(rows - 1)] : 0;
    mysql_set_local_infile_handler(m_conn, &LocalInfile::init, &LocalInfile::read, &LocalInfile::end,
                                   &LocalInfile::error, this);
    const int failed = mysql_real_query(m_conn, m_sql.constData(), (unsigned long)m_sql.size());
    // The refusal is restored before any throw, so a failed statement leaves no handler pointing
    // at this load.
    RefuseLocalFiles(m_conn);
    if (failed)
        ThrowMariaDbError(m_conn);
    // Any further results are freed so the connection can take the next command.
    while (mysql_next_result(m_conn) == 0) {
        if (MYSQL_RES* r = mysql_store_result(m_conn))
            mysql_free_result(r);
    }
    return firstWarning();
}

std::optional<std::pair<QString, int>> MariaDbLocalLoad::firstWarning()
{
    if (mysql_warning_count(m_conn) == 0)
        return std::nullopt;
    QString message = QStringLiteral("LOAD DATA warning");
    int code = 0;
    const QByteArray show = QByteArrayLiteral("SHOW WARNINGS LIMIT 1");
    if (mysql_real_query(m_conn, show.constData(), (unsigned long)show.size()) == 0) {
        if (MYSQL_RES* r = mysql_store_result(m_conn)) {
            // SHOW WARNINGS returns Level, Code and Message. If the query or the row is missing,
            // the generic message and code 0 are returned.
            if (MYSQL_ROW w = mysql_fetch_row(r); w && w[1] && w[2]) {
                code = std::atoi(w[1]);
                message = QString::fromUtf8(w[2]);
            }
            mysql_free_result(r);
        }
    }
    return std::make_pair(message, code);
}

void MariaDbLocalLoad::quiet(const QByteArray& sql)
{
    if (mysql_real_query(m_conn, sql.constData(), (unsigned long)sql.size()) != 0)
        ThrowMariaDbError(m_conn);
    if (MYSQL_RES* r = mysql_store_result(m_conn))
        mysql_free_result(r);
}

qint64 MariaDbLocalLoad::locateBadRow()
{
    const QByteArray rollback = QByteArrayLiteral("ROLLBACK TO SAVEPOINT kestrine_load_batch");
    // [0, good) loads cleanly, [0, bad) draws a warning.
    qint64 good = 0, bad = m_rowsInBatch;
    while (bad - good > 1) {
        // Each probe starts from the savepoint, which undoes whatever the previous probe, or the
        // batch itself, loaded.
        quiet(rollback);
        if (mysql_warning_count(m_conn) > 0)   // a table that keeps no transactions: the rows stayed
            return 0;
        const qint64 middle = good + (bad - good) / 2;
        if (sendRows(middle))
            bad = middle;
        else
            good = middle;
    }
    // Leaves the whole batch undone before the error is thrown.
    quiet(rollback);
    return bad;
}

void MariaDbLocalLoad::send()
{
    // An empty batch sends nothing, so finish() right after a full batch runs no empty statement.
    if (m_rowsInBatch == 0)
        return;
    // A batch under kPublishEvery never started its statement. It starts here with all its rows
    // already written, and stopSending publishes them at once.
    if (!m_live)
        startSending();
    if (!stopSending()) {
        m_errorRow = 0;
        ThrowMariaDbError(m_conn);
    }
    // What the server says it stored: a server that takes fewer rows than it was sent (one that
    // skips some without a warning) fails the load.
    const my_ulonglong stored = mysql_affected_rows(m_conn);
    while (mysql_next_result(m_conn) == 0) {
        if (MYSQL_RES* r = mysql_store_result(m_conn))
            mysql_free_result(r);
    }
    if (const auto warning = firstWarning()) {
        // "at row N" (or "Row N was truncated") names the row; a duplicate key does not.
        static const QRegularExpression atRow(QStringLiteral("\\brow (\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = atRow.match(warning->first);
        qint64 row = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        if (row == 0 && m_traced)
            row = locateBadRow();
        // Warning rows count from 1 within the batch. For example, row 12 after three earlier
        // batches of 1000 rows gives 3012.
        m_errorRow = row > 0 ? m_rowsSent + row : 0;
        throw DatabaseError(warning->first, QStringLiteral("22000"), warning->second);
    }
    // my_ulonglong(-1) means the count is not known, and the check is skipped.
    if (stored != my_ulonglong(-1) && qint64(stored) < m_rowsInBatch) {
        m_errorRow = 0;
        throw DatabaseError(OwnText("The server stored %1 of the %2 rows sent in this batch, without saying why; "
                                    "the import is not complete.",
                                    "服务器只保存了此批发送的 %2 行中的 %1 行，且未说明原因；导入不完整。")
                                .arg(qint64(stored))
                                .arg(m_rowsInBatch),
                            QStringLiteral("22000"), 0);
    }
    if (m_traced)
        quiet(QByteArrayLiteral("RELEASE SAVEPOINT kestrine_load_batch"));
    m_rowsSent += m_rowsInBatch;
    m_rowsInBatch = 0;
    m_buffer.resize(0);   // keeps its room
    // Reset so the next batch's publishing counts from the start of the buffer.
    m_published = 0;
    m_rowEnds.clear();
}
