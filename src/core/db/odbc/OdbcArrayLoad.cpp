/*
 * Loads rows into one table through a single prepared INSERT with one marker per column. The
 * constructor prepares the statement and asks the driver for an array of up to 1000 parameter sets
 * bound by column. add appends each row's values to one UTF-8 buffer, with a start and length per
 * value, and calls send once the waiting rows reach the array size; finish sends whatever remains.
 * send lays each column out in fixed-width slots, then binds and executes them. When the database
 * refuses an array under a savepoint, send rolls it back and replays it row by row to find the
 * refused row, then throws.
 */
#include "db/odbc/OdbcArrayLoad.h"

#include "base/DatabaseError.h"

#include <QStringDecoder>
#include <cstring>

namespace {
// Upper bound on rows per execute. The driver may take fewer, and a larger size that it reports is
// clamped back to this.
constexpr SQLULEN kArrayRows = 1000;
}   // namespace

OdbcArrayLoad::OdbcArrayLoad(SQLHDBC connection, const QString& quotedTable, const QStringList& quotedColumns,
                             std::vector<bool> binaryColumns, bool narrowText, bool arraysOfBytes)
    : m_dbc(connection), m_stmt(odbc::AllocStatement(connection)), m_columns(std::size_t(quotedColumns.size())),
      m_binary(std::move(binaryColumns)), m_narrow(narrowText)
{
    // One ? marker per column, joined by commas; three columns give VALUES (?, ?, ?).
    QStringList markers;
    for (qsizetype i = 0; i < quotedColumns.size(); ++i)
        markers << QStringLiteral("?");
    std::vector<SQLWCHAR> sql = odbc::ToSqlW(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(quotedTable, quotedColumns.join(QStringLiteral(", ")),
                                                      markers.join(QStringLiteral(", "))));
    // ToSqlW adds a terminator, so the length is the vector's size less one. A failed prepare
    // throws out of the constructor.
    odbc::Check(SQLPrepareW(m_stmt.get(), sql.data(), SQLINTEGER(sql.size() - 1)), SQL_HANDLE_STMT, m_stmt.get());
    // A driver without arrays refuses the size or takes another; it then gets a row an execute.
    const bool bytes = std::find(m_binary.begin(), m_binary.end(), true) != m_binary.end();
    // With a byte column and no array support for bytes, m_arraySize stays 1, so every row is
    // executed alone.
    if (bytes && !arraysOfBytes)
        return;
    // send relies on column-wise binding, which gives each parameter one buffer of equal slots and
    // one length array.
    SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    if (odbc::Succeeded(SQLSetStmtAttr(m_stmt.get(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(kArrayRows), 0))) {
        SQLULEN taken = 0;
        // The size is read back because a driver may take another value than the one asked for.
        // Only a size of at least 1 is used, and m_arraySize stays 1 if either call fails.
        if (odbc::Succeeded(SQLGetStmtAttr(m_stmt.get(), SQL_ATTR_PARAMSET_SIZE, &taken, 0, nullptr)) && taken >= 1)
            m_arraySize = std::min(taken, kArrayRows);
    }
    // Room for one span per value of a full array.
    m_spans.reserve(std::size_t(m_arraySize) * m_columns);
}

void OdbcArrayLoad::add(const BulkRow& row)
{
    // send reads value c of waiting row r at index r * m_columns + c, so each row is expected to
    // give exactly m_columns values.
    for (const std::optional<QByteArrayView>& v : row) {
        if (!v) {
            // NULL is recorded as length -1, with no bytes added to m_text.
            m_spans.emplace_back(0, -1);
            continue;
        }
        // The start is the offset in m_text before appending: values "ab" then "cde" give spans
        // (0,2) and (2,3).
        m_spans.emplace_back(qint32(m_text.size()), qint32(v->size()));
        m_text.append(*v);
    }
    // With m_arraySize 1, every add sends its row at once.
    if (SQLULEN(++m_waiting) >= m_arraySize)
        send();
}

bool OdbcArrayLoad::run(const char* sql)
{
    // A statement of its own, freed on return, so savepoint commands leave m_stmt's bindings
    // untouched.
    const odbc::Handle stmt = odbc::AllocStatement(m_dbc);
    return odbc::Succeeded(SQLExecDirectA(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS));
}

void OdbcArrayLoad::finish()
{
    // With no waiting rows, send returns at once.
    send();
}

void OdbcArrayLoad::send()
{
    if (m_waiting == 0)
        return;
    const SQLULEN rows = SQLULEN(m_waiting);
    const SQLHSTMT stmt = m_stmt.get();
    // Column by column: each value in a slot as wide as the column's longest, and its length.
    // Bytes go as bytes, texts as UTF-16 (UTF-8 for narrow drivers).
    struct Binding {
        SQLSMALLINT cType, sqlType;
        std::size_t unit;
        SQLULEN size;
    };
    std::vector<Binding> bindings(m_columns);
    std::vector<std::vector<char>> buffers(m_columns);
    // One length or NULL indicator per row for each column.
    std::vector<std::vector<SQLLEN>> lengths(m_columns, std::vector<SQLLEN>(rows));
    // Stateless, so each value is decoded on its own and no bytes carry over from one value into
    // the next.
    QStringDecoder utf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (std::size_t c = 0; c < m_columns; ++c) {
        // Starting at 1 keeps the slot and the bound column size above zero when every value is
        // empty or NULL, since NULL spans have length -1.
        qsizetype widest = 1;   // UTF-8 bytes, at least as many as UTF-16 units
        for (SQLULEN r = 0; r < rows; ++r)
            widest = std::max<qsizetype>(widest, m_spans[r * m_columns + c].second);
        // Columns beyond the end of m_binary are text.
        const bool bytes = c < m_binary.size() && m_binary[c];
        const bool narrow = bytes || m_narrow;
        const std::size_t unit = narrow ? 1 : sizeof(SQLWCHAR);
        // Bytes bind as SQL_C_BINARY to VARBINARY. Narrow text binds as SQL_C_CHAR and wide text
        // as SQL_C_WCHAR, both to VARCHAR.
        bindings[c] = {bytes ? SQLSMALLINT(SQL_C_BINARY) : narrow ? SQLSMALLINT(SQL_C_CHAR) : SQLSMALLINT(SQL_C_WCHAR),
                       bytes ? SQLSMALLINT(SQL_VARBINARY) : SQLSMALLINT(SQL_VARCHAR), unit, SQLULEN(widest)};
        // One extra unit per slot leaves room for a terminator: widest 5 in wide text gives
        // (5+1)*2 = 12 bytes a row. A value's UTF-16 units never outnumber its UTF-8 bytes, so the
        // decoded text fits.
        const std::size_t slot = std::size_t(widest + 1) * unit;
        std::vector<char>& buffer = buffers[c];
        // The buffer is zero-filled, so each slot's unused tail is zeros.
        buffer.assign(slot * rows, 0);
        for (SQLULEN r = 0; r < rows; ++r) {
            const auto [start, length] = m_spans[r * m_columns + c];
            char* at = buffer.data() + slot * r;
            if (length < 0) {
                lengths[c][r] = SQL_NULL_DATA;
            } else if (narrow) {
                std::memcpy(at, m_text.constData() + start, std::size_t(length));
                lengths[c][r] = length;
            } else {
                QChar* out = reinterpret_cast<QChar*>(at);
                const QChar* end = utf16.appendToBuffer(out, QByteArrayView(m_text.constData() + start, length));
                // Lengths are in bytes: the decoded units times the size of SQLWCHAR.
                lengths[c][r] = SQLLEN(end - out) * SQLLEN(sizeof(SQLWCHAR));
            }
        }
        // The buffer length passed is the slot size, which column-wise binding also uses as the
        // step from one row's value to the next.
        odbc::Check(SQLBindParameter(stmt, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, bindings[c].cType, bindings[c].sqlType,
                                     bindings[c].size, 0, buffer.data(), SQLLEN(slot), lengths[c].data()),
                    SQL_HANDLE_STMT, stmt);
    }
    // An array goes under a savepoint where the database takes one, so that a refusal can be
    // traced to its row.
    const bool traced = m_arraySize > 1 && run("SAVEPOINT kestrine_load_batch");
    // Every status starts as unused, so an entry the driver leaves alone never reads as an error.
    std::vector<SQLUSMALLINT> statuses(rows, SQL_PARAM_UNUSED);
    if (m_arraySize > 1) {
        // Set on each send because the last array can be shorter than m_arraySize, and the replay
        // below sets the size to 1.
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0);
    }
    SQLRETURN rc = SQLExecute(stmt);
    // SQL_NO_DATA counts as accepted here, as it does in Check.
    bool refused = !odbc::Succeeded(rc) && rc != SQL_NO_DATA;
    qint64 bad = 0;
    // bad is the first refused row, counted from 1; statuses OK, OK, ERROR give 3. Statuses are
    // read only for arrays.
    for (SQLULEN r = 0; m_arraySize > 1 && r < rows && bad == 0; ++r)
        if (statuses[r] == SQL_PARAM_ERROR)
            bad = qint64(r) + 1;
    if (refused || bad > 0) {   // (the statement is given up with the load: no more executes)
        if (traced) {
            // Closes the cursor before the rollback and the single-row executes.
            SQLFreeStmt(stmt, SQL_CLOSE);
            run("ROLLBACK TO SAVEPOINT kestrine_load_batch");
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
            // Each parameter is rebound to row r's slot and length, so rows go one at a time. The
            // first refused row sets m_errorRow, and Check throws with that row's diagnostics.
            for (SQLULEN r = 0; r < rows; ++r) {
                for (std::size_t c = 0; c < m_columns; ++c) {
                    // Each buffer holds rows equal slots, so this recovers the slot size.
                    const SQLLEN slot = SQLLEN(buffers[c].size() / rows);
                    odbc::Check(SQLBindParameter(stmt, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, bindings[c].cType,
                                                 bindings[c].sqlType, bindings[c].size, 0,
                                                 buffers[c].data() + slot * SQLLEN(r), slot, &lengths[c][r]),
                                SQL_HANDLE_STMT, stmt);
                }
                rc = SQLExecute(stmt);
                if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) {
                    // Counted over the whole load: rows sent in earlier arrays plus the row's
                    // 1-based position.
                    m_errorRow = m_sent + qint64(r) + 1;
                    odbc::Check(rc, SQL_HANDLE_STMT, stmt);
                }
                SQLFreeStmt(stmt, SQL_CLOSE);
            }
        }
        // Without a replay, this is the first row with an error status. Otherwise it is row 1 when
        // the execute held a single row, and 0 when the row cannot be told.
        m_errorRow = m_sent + (bad > 0 ? bad : (rows == 1 ? 1 : 0));
        // If the execute returned success but a status flagged an error, SQL_ERROR is passed so
        // that Check still throws with the statement's diagnostics.
        odbc::Check(refused ? rc : SQL_ERROR, SQL_HANDLE_STMT, stmt);
        throw DatabaseError(QStringLiteral("the driver refused a row"), QStringLiteral("HY000"), 0);
    }
    // Consumes every result the execute produced before the statement is closed.
    while (odbc::Succeeded(SQLMoreResults(stmt))) {
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    if (m_arraySize > 1)
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    if (traced)
        run("RELEASE SAVEPOINT kestrine_load_batch");
    // Only after success are the waiting rows counted as sent and the buffers emptied for the next
    // array.
    m_sent += m_waiting;
    m_waiting = 0;
    m_text.clear();
    m_spans.clear();
}
