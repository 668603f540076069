/*
 * Reads the current result set of an ODBC statement into one ColumnValues per field, all sharing a
 * single BlockMemory. DescribeResult builds the FieldInfo list from SQLDescribeColW and column
 * attributes. FetchResult and FetchResultProgressively create the columns and run an OdbcReader.
 * The reader follows the FetchOptions: it either stages rows one at a time through StagedRowFetch
 * or fetches column-wise bound rowsets. In both cases it unbinds the statement before returning or
 * throwing. FetchOptionsFor derives the options from the database kind and whether the driver
 * reports SQL_GD_BLOCK.
 */
#include "db/odbc/ResultFetcher.h"

#include "db/odbc/FetchBindings.h"
#include "db/odbc/StagedRowFetch.h"
#include "base/DatabaseError.h"
#include "db/odbc/OdbcHandles.h"

#include <cstring>

namespace {

using fetch::Binding;
using fetch::CellSource;
using fetch::Kind;

// The length passed is one SQLWCHAR short of the array, so the last character stays zero. The
// driver reports the length in bytes, which may be the full untruncated length, so it is turned
// into characters and capped at 511. Returns an empty text on failure.
QString ColumnAttributeText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!odbc::Succeeded(SQLColAttributeW(stmt, column, field, buffer, sizeof buffer - sizeof(SQLWCHAR), &length, nullptr)))
        return {};
    return odbc::FromSqlW(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
}

// A failed call reads as false, the same as a driver answering SQL_FALSE.
bool ColumnAttributeFlag(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLLEN value = 0;
    return odbc::Succeeded(SQLColAttributeW(stmt, column, field, nullptr, 0, nullptr, &value)) && value == SQL_TRUE;
}

// A column's bound buffer, column-wise: its values one after another, then its indicators.
struct BoundColumn {
    std::vector<std::uint64_t> words;   // 64-bit words, so 8-byte values read as such
    std::vector<SQLLEN> indicators;
    [[nodiscard]] char* data() { return reinterpret_cast<char*>(words.data()); }
};

class OdbcReader {
public:
    OdbcReader(SQLHSTMT stmt, FetchedResult& result, const FetchOptions& options, const FetchProgress* progress = nullptr)
        : m_stmt(stmt), m_result(result), m_options(options), m_progress(progress)
    {
    }

    // False when stopped on request.
    bool run()
    {
        // The path is chosen like this: a long field with rowOffsets and no blockGetData goes to
        // the staged path. A long field without rowOffsets is bound one row at a time. Otherwise
        // rowsets of kBlockRows rows are bound.
        const auto& fields = m_result.fields;
        bool anyLong = false;
        for (const FieldInfo& f : fields)
            anyLong = anyLong || fetch::NeedsLongBuffer(f);
        m_bindings.reserve(fields.size());
        for (const FieldInfo& f : fields)
            m_bindings.push_back(fetch::BindingFor(f, m_options));

        bool stopped = false;
        try {
            if (anyLong && !m_options.blockGetData && m_options.rowOffsets)
                stopped = !runStaged();
            else
                stopped = !runBound(anyLong && !m_options.blockGetData ? 1 : ColumnValues::kBlockRows);
        } catch (...) {
            // The statement is unbound before rethrowing, so the driver keeps no pointers into
            // m_bound or into the local status and count variables of runBound, which die with the
            // reader.
            unbind();
            throw;
        }
        unbind();
        // The columns are finished before the last handOver, so the short last block reaches the
        // progress callback too.
        for (ColumnValues& c : m_result.columns)
            c.finishFetch();
        handOver();
        m_result.rows = m_stored;
        return !stopped;
    }

private:
    [[nodiscard]] bool stopRequested() const
    {
        // Either member of FetchProgress may be empty, so the function is tested before it is
        // called.
        return m_progress && m_progress->stopRequested && m_progress->stopRequested();
    }

    void handOver()
    {
        // Nothing is handed over until the first column holds a block; a result with no columns is
        // never handed over.
        if (m_progress && !m_result.columns.empty() && m_result.columns.front().blockCount() > 0)
            m_progress->blocksReady(m_result);
    }

    // Rows a row at a time into row-wise staged blocks. False when stopped.
    bool runStaged()
    {
        std::function<bool()> stop;
        if (m_progress)
            stop = m_progress->stopRequested;
        fetch::StagedRowFetch staged(m_stmt, m_bindings, m_options.numbersAsText, stop);
        // When the driver refuses a single-row array or a bind offset, the rows are read with
        // plain single-row column-wise binding instead.
        if (!staged.prepare())
            return runBound(1);
        return staged.run([this](const std::vector<CellSource>& sources, int rows) {
            for (std::size_t c = 0; c < sources.size(); ++c) {
                ColumnValues& out = m_result.columns[c];
                // Values too long for their buffer were already read whole while their row was
                // current and sit in the source's whole list, so each cell is stored without a
                // statement and with a rowset of 1.
                if (rows == ColumnValues::kBlockRows && fetch::StoreWholeBlock(out, sources[c], SQLULEN(rows)))
                    continue;
                for (int i = 0; i < rows; ++i)
                    fetch::StoreCell(out, sources[c], SQLULEN(i), nullptr, 1, SQLUSMALLINT(c + 1),
                                     m_bindings[c].cType, m_scratch);
            }
            m_stored += rows;
            handOver();
        });
    }

    // Column-wise bound rowsets of `rowset` rows (1 where the driver cannot re-read a long value
    // inside a rowset). False when stopped.
    bool runBound(SQLULEN rowset)
    {
        // If the driver refuses the array size, one row is used. A rowset of 1 is still set
        // explicitly, so a larger size left on the statement earlier does not apply.
        if (rowset > 1
            && !odbc::Succeeded(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                               reinterpret_cast<SQLPOINTER>(rowset), 0)))
            rowset = 1;
        if (rowset == 1)
            SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        m_rowset = rowset;

        m_bound.resize(m_bindings.size());
        for (std::size_t c = 0; c < m_bindings.size(); ++c)
            bind(c);
        // The driver is given the addresses of these locals; unbind clears those pointers before
        // they go out of scope.
        std::vector<SQLUSMALLINT> status(rowset, SQL_ROW_SUCCESS);
        SQLULEN fetched = 0;
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);

        for (;;) {
            if (stopRequested())
                return false;
            fetched = 0;   // some drivers leave it untouched at the end
            const SQLRETURN rc = SQLFetch(m_stmt);
            if (rc == SQL_NO_DATA)
                break;
            odbc::Check(rc, SQL_HANDLE_STMT, m_stmt);
            // SQLFetch returned a row (it was not SQL_NO_DATA), so a zero count from a single-row
            // fetch means one row.
            if (rowset == 1 && fetched == 0)
                fetched = 1;
            // The rowset's count is kept here for the overflow check below, because the fast path
            // resets fetched to zero.
            const SQLULEN rows = fetched;
            // If every row succeeded, the rowset is stored column by column, and zeroing fetched
            // skips the per-row loop. Otherwise each row is handled alone: missing rows are
            // skipped, and a row in error throws. For example, after 1000 stored rows the error
            // message names row 1001.
            if (allRowsRead(status, fetched)) {
                // Column by column: numbers go from the bound arrays to the block at once.
                for (std::size_t c = 0; c < m_bindings.size(); ++c)
                    storeColumn(c, fetched);
                m_stored += std::int64_t(fetched);
                fetched = 0;
            }
            for (SQLULEN i = 0; i < fetched; ++i) {
                if (status[i] == SQL_ROW_NOROW)
                    continue;
                if (status[i] == SQL_ROW_ERROR) {
                    QString why = odbc::DiagnosticText(SQL_HANDLE_STMT, m_stmt);
                    if (why.isEmpty())
                        why = QStringLiteral("The driver could not read row %1 of the result.").arg(m_stored + 1);
                    throw DatabaseError(why, QString(), 0);
                }
                for (std::size_t c = 0; c < m_bindings.size(); ++c)
                    storeCell(c, i);
                ++m_stored;
            }
            // A value longer than its buffer is read again on its own; where that is common,
            // the column's buffers grow for the rows that follow.
            for (std::size_t c = 0; c < m_bindings.size(); ++c)
                if (fetch::WeighOverflow(m_bindings[c], rows,
                                         [&](SQLULEN i) { return m_bound[c].indicators[std::size_t(i)]; }))
                    bind(c);
            handOver();
        }
        return true;
    }

    void bind(std::size_t c)
    {
        const Binding& b = m_bindings[c];
        BoundColumn& bound = m_bound[c];
        // Rounded up to whole 8-byte words. For example, a width of 10 over 3 rows is 30 bytes,
        // which becomes 4 words (32 bytes). assign zeroes and may reallocate the buffer, which is
        // why SQLBindCol is called again right after.
        bound.words.assign((std::size_t(b.width) * m_rowset + 7) / 8, 0);
        bound.indicators.resize(m_rowset);
        odbc::Check(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), b.cType, bound.data(), b.width, bound.indicators.data()),
                    SQL_HANDLE_STMT, m_stmt);
    }

    // Describes the column-wise layout: values follow one another at the binding's width, and
    // indicators at sizeof(SQLLEN).
    [[nodiscard]] CellSource sourceOf(std::size_t c)
    {
        const Binding& b = m_bindings[c];
        CellSource s;
        s.kind = b.kind;
        s.room = b.room();
        s.values = m_bound[c].data();
        s.valueStride = std::size_t(b.width);
        s.indicators = reinterpret_cast<const char*>(m_bound[c].indicators.data());
        s.indicatorStride = sizeof(SQLLEN);
        return s;
    }

    void unbind()
    {
        // Resets every attribute either path may have set, including StagedRowFetch's bind offset
        // and row-wise bind type. This returns the statement to column-wise binding with no driver
        // pointers into this reader.
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0);
    }

    // Every row of the rowset was read (none missing, none in error).
    static bool allRowsRead(const std::vector<SQLUSMALLINT>& status, SQLULEN fetched)
    {
        // A status other than success or success-with-info sends the whole rowset down the per-row
        // path.
        for (SQLULEN i = 0; i < fetched; ++i)
            if (status[i] != SQL_ROW_SUCCESS && status[i] != SQL_ROW_SUCCESS_WITH_INFO)
                return false;
        return true;
    }

    void storeColumn(std::size_t c, SQLULEN rows)
    {
        // When StoreWholeBlock declines the block, the rows are stored one cell at a time.
        if (fetch::StoreWholeBlock(m_result.columns[c], sourceOf(c), rows))
            return;
        for (SQLULEN i = 0; i < rows; ++i)
            storeCell(c, i);
    }

    void storeCell(std::size_t c, SQLULEN i)
    {
        fetch::StoreCell(m_result.columns[c], sourceOf(c), i, m_stmt, m_rowset, SQLUSMALLINT(c + 1),
                         m_bindings[c].cType, m_scratch);
    }

    SQLHSTMT m_stmt;
    FetchedResult& m_result;
    const FetchOptions& m_options;
    const FetchProgress* m_progress;
    std::int64_t m_stored = 0;
    SQLULEN m_rowset = 1;
    std::vector<Binding> m_bindings;
    std::vector<BoundColumn> m_bound;
    std::string m_scratch;
};

}   // namespace

// Columns are numbered from 1. With no result set, the count is 0 and the list is empty.
std::vector<FieldInfo> DescribeResult(SQLHSTMT stmt, const FetchOptions& options)
{
    SQLSMALLINT count = 0;
    odbc::Check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
    std::vector<FieldInfo> fields;
    fields.reserve(std::size_t(count));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        FieldInfo f;
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        odbc::Check(SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &decimals,
                                    &nullable),
                    SQL_HANDLE_STMT, stmt);
        // The name length is in characters and may exceed the buffer when the name was cut, hence
        // the cap of 511.
        f.column.name = odbc::FromSqlW(name, std::min<qsizetype>(nameLength, 511));
        f.column.sqlType = type;
        f.column.size = size;
        f.column.decimals = decimals;
        // Only SQL_NO_NULLS counts as not nullable; an unknown answer counts as nullable.
        f.column.nullable = nullable != SQL_NO_NULLS;
        f.column.autoIncrement = ColumnAttributeFlag(stmt, c, SQL_DESC_AUTO_UNIQUE_VALUE);
        f.type = FieldTypeOf(f.column);
        f.storage = StorageOf(f.type);
        // An unsigned 64-bit integer may not fit a signed one: it is kept as its exact text.
        if (options.unsignedAsText && type == SQL_BIGINT && ColumnAttributeFlag(stmt, c, SQL_DESC_UNSIGNED))
            f.storage = Storage::Decimal;
        f.dataSize = FieldDataSize(f.type, f.column);
        f.baseCatalog = ColumnAttributeText(stmt, c, SQL_DESC_CATALOG_NAME);
        f.baseSchema = ColumnAttributeText(stmt, c, SQL_DESC_SCHEMA_NAME);
        f.baseTable = ColumnAttributeText(stmt, c, SQL_DESC_BASE_TABLE_NAME);
        // Some drivers leave the base table name empty; the plain table name is used as a
        // fallback.
        if (f.baseTable.isEmpty())
            f.baseTable = ColumnAttributeText(stmt, c, SQL_DESC_TABLE_NAME);
        f.baseColumn = ColumnAttributeText(stmt, c, SQL_DESC_BASE_COLUMN_NAME);
        fields.push_back(std::move(f));
    }
    return fields;
}

FetchedResult FetchResult(SQLHSTMT statement, std::vector<FieldInfo> fields, const FetchOptions& options)
{
    FetchedResult result;
    result.fields = std::move(fields);
    result.columns.reserve(result.fields.size());
    const auto memory = std::make_shared<BlockMemory>();
    for (const FieldInfo& f : result.fields)
        result.columns.emplace_back(f.storage, memory);
    // No progress is given, so the reader never stops early, and its result can be ignored.
    OdbcReader(statement, result, options).run();
    return result;
}

bool FetchResultProgressively(SQLHSTMT statement, FetchedResult& result, const FetchOptions& options,
                              const FetchProgress& progress)
{
    // Only the columns are rebuilt; the caller must have filled result.fields beforehand.
    result.columns.clear();
    result.columns.reserve(result.fields.size());
    const auto memory = std::make_shared<BlockMemory>();
    for (const FieldInfo& f : result.fields)
        result.columns.emplace_back(f.storage, memory);
    return OdbcReader(statement, result, options, &progress).run();
}

FetchOptions FetchOptionsFor(SQLHDBC dbc, DatabaseKind kind)
{
    FetchOptions options;
    const bool sqlite = kind == DatabaseKind::Sqlite, mariadb = kind == DatabaseKind::MariaDb;
    options.narrowText = sqlite || mariadb;
    SQLUINTEGER extensions = 0;
    // Block re-reads are used only when the driver reports SQL_GD_BLOCK, and never for MariaDB,
    // even if it reports it.
    options.blockGetData = odbc::Succeeded(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))
                           && (extensions & SQL_GD_BLOCK) && !mariadb;
    options.realAsFloat = kind == DatabaseKind::Access;
    options.rowOffsets = sqlite || mariadb;
    options.numbersAsText = sqlite;
    // SQLite's integers are signed whatever their declaration says.
    options.unsignedAsText = !sqlite;
    return options;
}
