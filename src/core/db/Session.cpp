/*
 * Implements the shared logic of Session on top of each driver's virtual primitives (command,
 * writeBound, selectRow, runStatements and the transaction hooks). Scripts go from run or
 * runInTransaction to runScript, which refuses read-only or client-data statements before anything
 * runs, splits the text, and hands each statement to runOne; runOne wraps it in a savepoint or in
 * a read-only transaction of its own. writeRow writes one edited record so that exactly one row
 * changes, undoing it through a savepoint, its own transaction, or a prior count, and
 * readBackInserted then finds an inserted row again. DecideWriteTarget picks the table and key,
 * and InsertRowsLoad serves loads that send one INSERT per row.
 */
#include "db/Session.h"

#include "base/DatabaseError.h"
#include "guard/StatementClassifier.h"
#include "sql/SqlStatements.h"
#include "lang/LanguageText.h"

#include <QStringList>

namespace {

// Counts what the statements of a text changed; rows of a result are let go.
class ChangeCounter final : public ResultSink {
public:
    void statementCounted(qint64 rows) override
    {
        // Starts at -1, meaning no statement gave a count. The first non-negative count replaces
        // it and later ones add: counts -1, 3, 2 give 5, while only -1 counts leave -1.
        if (rows >= 0)
            total = std::max<qint64>(total, 0) + rows;
    }
    // Descriptions and row blocks are dropped; execute() reports only the count.
    void resultDescribed(const std::vector<FieldInfo>&, bool) override {}
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&&) override {}
    qint64 total = -1;
};

[[noreturn]] void WrongCount(const WriteTarget& t, qint64 count)
{
    // A count of 0 means the WHERE matched nothing. Any other count goes into the second message
    // as given.
    if (count == 0)
        throw AppError(OwnText("No row of %1 matches this record any more: it was changed or deleted since it was "
                               "read. Nothing was changed.",
                               "%1 中已没有与此记录相符的行：读取之后它已被修改或删除。没有修改任何内容。")
                           .arg(t.displayTable));
    throw AppError(OwnText("This record cannot be told apart from other rows of %1: the change would have affected "
                           "%2 rows instead of one. Nothing was changed.",
                           "此记录无法与 %1 中的其他行区分：此修改将影响 %2 行而不是一行。没有修改任何内容。")
                       .arg(t.displayTable)
                       .arg(count));
}

const CellValue* GivenValue(const std::vector<std::pair<int, CellValue>>& inserted, int field)
{
    // Only a non-null value counts as given, so a field set to NULL is treated as absent. The
    // first matching entry wins.
    for (const auto& [f, v] : inserted)
        if (f == field && !v.null)
            return &v;
    return nullptr;
}

CellValue TextValue(const QString& text)
{
    // The text is bound as its UTF-8 bytes.
    const QByteArray b = text.toUtf8();
    return CellValue::Bytes(std::string(b.constData(), std::size_t(b.size())));
}

// The savepoint around one grid write. runOne uses a different name, so the two do not collide.
constexpr char kSavepoint[] = "kestrine_write";

}   // namespace

RunEnd Session::run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    return runScript(request, sink, stop, false);
}

RunEnd Session::runInTransaction(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop)
{
    return runScript(request, sink, stop, true);
}

void Session::beginTransactionIfNone()
{
    if (transactionOpen())
        return;
    // A read-only session first tries a read-only transaction. A plain one follows when the
    // session is writable or the database has no read-only transactions.
    if (!m_readOnly || !beginReadOnlyTransaction())
        beginTransaction();
}

RunEnd Session::runScript(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop,
                          bool inTransaction)
{
    // The whole script is checked before anything runs, so one writing statement stops every
    // statement in it. The refusal is reported to the completion handler and thrown with SQLSTATE
    // 25006.
    if (const QString refusal = readOnlyRefusal(request.sql); !refusal.isEmpty()) {
        reportExecuteComplete(request.sql, false, refusal);
        throw DatabaseError(refusal, QStringLiteral("25006"), 0);
    }
    if (const QString refusal = clientDataRefusal(); !refusal.isEmpty()) {
        // Checked only when the session refuses client-data statements at all. The first such
        // statement, cut to 200 characters, fills the refusal's %1.
        for (const ClassifiedStatement& s : ClassifyScript(request.sql, sqlDialect()))
            if (s.clientData) {
                const QString why = refusal.arg(s.text.left(200));
                reportExecuteComplete(request.sql, false, why);
                throw AppError(why);
            }
    }
    // A statement with parameters is one statement.
    if (!request.textParameters.isEmpty())
        return runOne(request, sink, stop, inTransaction);
    // The stop flag is read before each statement that runs. A statement that has begun ends only
    // when runStatements itself stops it.
    const SqlDialect dialect = sqlDialect();
    SqlStatementReader reader(request.sql, dialect, RunUnitOf(dialect));
    SqlStatement statement;
    while (reader.next(statement)) {
        if (!statement.runs())
            continue;
        if (stop.load())
            return RunEnd::Stopped;
        // Each statement is sent alone, without text parameters, keeping the request's
        // manualCommit.
        const StatementRequest one{statement.text(request.sql).toString(), {}, request.manualCommit};
        if (runOne(one, sink, stop, inTransaction) == RunEnd::Stopped)
            return RunEnd::Stopped;
    }
    return RunEnd::Completed;
}

RunEnd Session::runOne(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop,
                       bool inTransaction)
{
    // Manual commit: the statement runs under a savepoint of its own inside the window's
    // transaction, so a failure undoes it alone and the transaction stays open (PostgreSQL
    // included, where one error would abort the whole transaction).
    if (inTransaction) {
        beginTransactionIfNone();
        // Without savepoints the statement still runs inside the transaction, but a failure is not
        // undone on its own.
        if (!canUseSavepoints())
            return runStatements(request, sink, stop);
        const QString name = QStringLiteral("kestrine_statement");
        command(QStringLiteral("SAVEPOINT ") + name);
        try {
            const RunEnd end = runStatements(request, sink, stop);
            // A statement that ended the transaction itself (COMMIT, ROLLBACK, DDL on MariaDB)
            // took the savepoint with it.
            if (transactionOpen()) {
                try {
                    command(QStringLiteral("RELEASE SAVEPOINT ") + name);
                } catch (const std::exception&) {
                }
            }
            return end;
        } catch (...) {
            // The savepoint is rolled back and released only if the transaction survived. Errors
            // there are swallowed so that the statement's exception is the one rethrown.
            if (transactionOpen()) {
                try {
                    command(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
                    command(QStringLiteral("RELEASE SAVEPOINT ") + name);
                } catch (const std::exception&) {
                }
            }
            throw;
        }
    }
    // Read-only in automatic mode: each statement in a read-only transaction of its own, so no
    // setting a statement made before can let this one write.
    if (m_readOnly && !transactionOpen() && beginReadOnlyTransaction()) {
        // Commits only if the transaction is still open, since the database may have ended it.
        auto end = [this] {
            if (transactionOpen())
                command(QStringLiteral("COMMIT"));
        };
        RunEnd ended = RunEnd::Completed;
        try {
            ended = runStatements(request, sink, stop);
        } catch (...) {
            // The read-only transaction is ended even on failure. An error while ending it is
            // swallowed in favour of the statement's own.
            try {
                end();
            } catch (const std::exception&) {
            }
            throw;
        }
        end();
        return ended;
    }
    // Reached in automatic mode when the session is writable, a transaction is already open, or
    // the database has no read-only transactions.
    return runStatements(request, sink, stop);
}

void Session::makeReadOnly()
{
    // If enforceReadOnly throws, m_readOnly stays false and the session remains writable.
    m_readOnlyByDatabase = enforceReadOnly();
    m_readOnly = true;
}

QString Session::readOnlyRefusal(const QString& sql) const
{
    if (!m_readOnly)
        return {};
    const DatabaseKind kind = databaseKind();
    // Statements are tested in order and the first match decides. Within a statement the checks
    // run as access-mode change, transaction end (only where read-only transactions exist), opaque
    // code, then writes, so a statement that both writes and switches the mode gets the
    // access-mode message.
    for (const ClassifiedStatement& s : ClassifyScript(sql, sqlDialect())) {
        const QString text = s.text.left(200);
        if (s.changesAccessMode)
            return OwnText("This connection is read-only: \"%1\" would make it writable, so nothing was run.",
                           "此连接为只读：“%1”会使其可写，因此没有执行任何语句。")
                .arg(text);
        if (s.endsTransaction && hasReadOnlyTransactions())
            return OwnText("This connection is read-only and every statement runs in a read-only transaction: \"%1\" "
                           "would begin or end a transaction, so nothing was run.",
                           "此连接为只读，每条语句都在只读事务中执行：“%1”会开始或结束事务，因此没有执行任何语句。")
                .arg(text);
        // PostgreSQL keeps a procedure or a DO block inside the read-only transaction it runs in
        // (and refuses its COMMIT); elsewhere what such code runs cannot be checked.
        if (s.opaque && !(kind == DatabaseKind::Postgres && hasReadOnlyTransactions()))
            return OwnText("This connection is read-only: \"%1\" runs code whose effect cannot be read from its text "
                           "(a procedure or a prepared statement), so nothing was run.",
                           "此连接为只读：“%1”执行的代码无法从文本看出作用（存储过程或预备语句），因此没有执行任何语句。")
                .arg(text);
        if (s.writes)
            return OwnText("This connection is read-only: \"%1\" would write, so nothing was run.",
                           "此连接为只读：“%1”会写入数据，因此没有执行任何语句。")
                .arg(text);
    }
    return {};
}

void Session::reportExecuteComplete(const QString& commandText, bool succeeded, const QString& errorText) const
{
    if (m_onExecuteComplete)
        m_onExecuteComplete(commandText, succeeded, errorText);
}

qint64 Session::execute(const QString& sql)
{
    // The stop flag is never set, so every statement runs, and the counter discards any rows.
    ChangeCounter counter;
    const std::atomic<bool> never{false};
    try {
        run(StatementRequest{sql, {}}, counter, never);
    } catch (const AppError& e) {
        reportExecuteComplete(sql, false, e.message());
        throw;
    }
    reportExecuteComplete(sql, true, QString());
    return counter.total;
}

WriteDecision Session::writeTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    // The decision carries only the reason, with no target.
    if (m_readOnly) {
        WriteDecision d;
        d.readOnlyReason = OwnText("The connection is read-only.", "此连接为只读。");
        return d;
    }
    return decideWriteTarget(sql, fields);
}

WriteDecision Session::decideWriteTarget(const QString& sql, const std::vector<FieldInfo>& fields)
{
    return DecideWriteTarget(*this, sql, fields);
}

void Session::writeRow(const WriteTarget& target, const std::vector<FieldInfo>& fields, const BoundStatement& s,
                       bool isInsert)
{
    if (m_readOnly)
        throw AppError(OwnText("This connection is read-only: records cannot be changed.",
                               "此连接为只读：不能修改记录。"));
    try {
        // With no transactions at all, or a user's transaction without savepoints, the write
        // cannot be undone. An update or delete therefore counts its WHERE first and writes only
        // when exactly one row matches; an insert is written without a check.
        if (!canUseTransactions() || (!canUseSavepoints() && transactionOpen())) {
            if (!isInsert) {
                const QString count =
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(target.quotedTable, s.whereSql);
                FieldInfo number;
                number.storage = Storage::Int64;
                const auto row = selectRow(count, {number}, fields, s.whereParameters);
                // A missing or NULL count becomes -1 and goes to WrongCount like any count other
                // than 1.
                const qint64 n = row && !row->front().null ? qint64(row->front().word) : -1;
                if (n != 1)
                    WrongCount(target, n);
            }
            writeBound(s.sql, fields, s.parameters);
        } else if (transactionOpen()) {
            // A transaction the user began stays theirs to commit or roll back: the write is
            // kept or undone within it, at a savepoint.
            command(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(kSavepoint)));
            // Rolls back to the savepoint and releases it. Its own AppError is swallowed.
            auto undo = [&] {
                try {
                    command(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(QLatin1String(kSavepoint)));
                    command(QStringLiteral("RELEASE SAVEPOINT %1").arg(QLatin1String(kSavepoint)));
                } catch (const AppError&) {
                    // the write's own failure is the one to report
                }
            };
            qint64 n = 0;
            try {
                n = writeBound(s.sql, fields, s.parameters);
            } catch (...) {
                undo();
                throw;
            }
            // The write ran but changed 0 or several rows. It is undone at the savepoint before
            // the error, leaving the user's transaction as it was before the write.
            if (n != 1) {
                undo();
                WrongCount(target, n);
            }
            command(QStringLiteral("RELEASE SAVEPOINT %1").arg(QLatin1String(kSavepoint)));
        } else {
            // Autocommit: the write gets a transaction of its own, committed only when exactly one
            // row changed. A failed commit is rolled back too.
            beginWrite();
            auto rollback = [&] {
                try {
                    rollbackWrite();
                } catch (const AppError&) {
                    // the write's own failure is the one to report
                }
            };
            qint64 n = 0;
            try {
                n = writeBound(s.sql, fields, s.parameters);
            } catch (...) {
                rollback();
                throw;
            }
            if (n != 1) {
                rollback();
                WrongCount(target, n);
            }
            try {
                commitWrite();
            } catch (...) {
                rollback();
                throw;
            }
        }
        // Reached once, on success. Every AppError from the branches above, WrongCount included,
        // is reported as a failure and rethrown.
        reportExecuteComplete(s.sql, true, QString());
    } catch (const AppError& e) {
        reportExecuteComplete(s.sql, false, e.message());
        throw;
    }
}

std::optional<std::vector<CellValue>> Session::readBackInserted(const WriteTarget& t, const std::vector<FieldInfo>& fields,
                                                               const std::vector<std::pair<int, CellValue>>& inserted)
{
    // Selects every result field, so the row read back has the fields' layout.
    QStringList columns;
    for (const FieldInfo& f : fields)
        columns << QuotedColumn(t, f);
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns.join(QStringLiteral(", ")), t.quotedTable);
    // Every index passed in must have a non-null inserted value. That holds for the key only when
    // none of it is missing, and for the given list below by construction.
    auto by = [&](const std::vector<int>& which) {
        std::vector<CellValue> values(fields.size(), CellValue::Null());
        for (const int f : which)
            values[std::size_t(f)] = *GivenValue(inserted, f);
        const BoundStatement s = BuildConditions(t, fields, values, which);
        return selectRow(select + s.whereSql, fields, fields, s.whereParameters);
    };

    // The whole key was given.
    std::vector<int> missingKey;
    for (const int k : t.keyFields)
        if (!GivenValue(inserted, k))
            missingKey.push_back(k);
    // The whole key was given, so no generated value is needed.
    if (!t.keyFields.empty() && missingKey.empty())
        return by(t.keyFields);

    // The row the database has just made on this connection.
    const auto fromGenerated = [&](const QString& sql, const std::vector<std::pair<int, CellValue>>& params = {},
                                   const std::vector<FieldInfo>& parameterFields = {})
        -> std::optional<std::vector<CellValue>> {
        try {
            return selectRow(sql, fields, parameterFields, params);
        } catch (const AppError&) {
            return std::nullopt;   // not a table of that kind (no rowid, no sequence): try the values
        }
    };
    // Without a key, records are found by their values: the new one must be unique in them.
    std::optional<std::vector<CellValue>> row;
    const DatabaseKind kind = databaseKind();
    // Without a key the lookup goes straight to the values. A key missing two or more columns also
    // falls through here, except on SQLite.
    if (t.keyFields.empty()) {
    } else if (kind == DatabaseKind::Sqlite) {
        // SQLite looks up any keyed table by the connection's last inserted rowid, however many
        // key columns are missing.
        row = fromGenerated(select + QStringLiteral("rowid = last_insert_rowid()"));
    } else if (missingKey.size() == 1) {
        const FieldInfo& keyField = fields[std::size_t(missingKey.front())];
        const QString key = QuotedColumn(t, keyField);
        if (kind == DatabaseKind::Postgres) {
            // The key column's own sequence (serial and identity columns have one), bound as texts.
            FieldInfo name;
            name.storage = Storage::Text;
            name.column.sqlType = -9;   // SQL_WVARCHAR
            name.column.size = 1024;
            const QString keyColumn = keyField.baseColumn.isEmpty() ? keyField.column.name : keyField.baseColumn;
            // The quoted table and the key's base column are bound as text. pg_get_serial_sequence
            // finds the sequence, and currval gives the value this session last drew from it.
            row = fromGenerated(select + key + QStringLiteral(" = currval(pg_get_serial_sequence(?, ?))"),
                                {{0, TextValue(t.quotedTable)}, {1, TextValue(keyColumn)}}, {name, name});
        } else if (kind == DatabaseKind::MariaDb) {
            // MariaDB and SQL Server compare the key with the connection's last generated value.
            // Other kinds leave row empty.
            row = fromGenerated(select + key + QStringLiteral(" = LAST_INSERT_ID()"));
        } else if (kind == DatabaseKind::SqlServer) {
            row = fromGenerated(select + key + QStringLiteral(" = @@IDENTITY"));
        }
    }
    if (row)
        return row;

    // By the inserted values, when exactly one row has them.
    std::vector<int> given;
    // Binary values are left out of the search. selectRow returns a row only when exactly one
    // matches, so values shared with another row give nullopt.
    for (const auto& [f, v] : inserted)
        if (!v.null && fields[std::size_t(f)].storage != Storage::Binary)
            given.push_back(f);
    if (given.empty())
        return std::nullopt;
    return by(given);
}

WriteDecision DecideWriteTarget(Session& session, const QString& sql, const std::vector<FieldInfo>& fields)
{
    WriteDecision decision;
    // An empty name means the statement does not read a single table.
    const QString table = SingleTableOf(sql, session.sqlDialect());
    if (table.isEmpty() || fields.empty()) {
        decision.readOnlyReason = OwnText("This result does not come from a single table, so it is read-only.",
                                          "此结果不是来自单个表，因此是只读的。");
        return decision;
    }
    // Every field's base table must match case-insensitively. The first mismatch is named in the
    // reason.
    for (const FieldInfo& f : fields)
        if (f.baseTable.compare(table, Qt::CaseInsensitive) != 0) {
            decision.readOnlyReason = OwnText("Not every column of this result comes from table %1 (column \"%2\"), so "
                                              "it is read-only.",
                                              "此结果并非所有列都来自表 %1（列“%2”），因此是只读的。")
                                          .arg(table, f.column.name);
            return decision;
        }
    auto target = std::make_unique<WriteTarget>();
    // Trimmed, and an empty quote leaves names unchanged. Otherwise the quote is doubled inside
    // and put at both ends: with quote " the name a"b becomes "a""b".
    target->quote = session.identifierQuote().trimmed();
    auto quoted = [&](const QString& name) {
        if (target->quote.isEmpty())
            return name;
        QString inner = name;
        inner.replace(target->quote, target->quote + target->quote);
        return target->quote + inner + target->quote;
    };
    // Schema and table name are taken from the first field.
    const FieldInfo& first = fields.front();
    target->quotedTable = first.baseSchema.isEmpty() ? quoted(first.baseTable)
                                                     : quoted(first.baseSchema) + u'.' + quoted(first.baseTable);
    target->displayTable = first.baseSchema.isEmpty() ? first.baseTable : first.baseSchema + u'.' + first.baseTable;

    // The primary key, when every one of its columns is in the result.
    try {
        const QStringList keyColumns = session.primaryKey(first.baseSchema, first.baseTable);
        std::vector<int> keyFields;
        // Each key column is matched by base column (or the column name when there is none),
        // case-insensitively. One key column missing from the result clears the whole key: a key
        // (id, ver) with only id present gives no key.
        for (const QString& column : keyColumns) {
            int found = -1;
            for (std::size_t i = 0; i < fields.size() && found < 0; ++i) {
                const FieldInfo& f = fields[i];
                const QString& base = f.baseColumn.isEmpty() ? f.column.name : f.baseColumn;
                if (base.compare(column, Qt::CaseInsensitive) == 0)
                    found = int(i);
            }
            if (found < 0) {
                keyFields.clear();
                break;
            }
            keyFields.push_back(found);
        }
        target->keyFields = std::move(keyFields);
    } catch (const AppError&) {
        // No primary key information: records are found by all their values.
    }
    decision.target = std::move(target);
    return decision;
}

// One INSERT of every column a row, its values bound as text the database converts.
class InsertRowsLoad final : public BulkLoad {
public:
    InsertRowsLoad(Session& session, const QString& quotedTable, const QStringList& quotedColumns,
                   const std::vector<bool>& binaryColumns)
        : m_session(session), m_fields(std::size_t(quotedColumns.size()))
    {
        // One marker per column: three columns give VALUES (?, ?, ?).
        QStringList markers;
        for (qsizetype i = 0; i < quotedColumns.size(); ++i)
            markers << QStringLiteral("?");
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quotedTable, quotedColumns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i].storage = i < binaryColumns.size() && binaryColumns[i] ? Storage::Binary : Storage::Text;
    }
    void add(const BulkRow& row) override
    {
        // Counted before the write, so when writeBound throws, rowOfError is the 1-based number of
        // the row just added.
        ++m_rows;
        std::vector<std::pair<int, CellValue>> parameters;
        parameters.reserve(row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            parameters.emplace_back(int(i), row[i] ? CellValue::Bytes(std::string(row[i]->data(), std::size_t(row[i]->size())))
                                                   : CellValue::Null());
        m_session.writeBound(m_sql, m_fields, parameters);
    }
    // Nothing to send: add has already written each row.
    void finish() override {}
    [[nodiscard]] qint64 rowOfError() const override { return m_rows; }

private:
    Session& m_session;
    QString m_sql;
    std::vector<FieldInfo> m_fields;
    qint64 m_rows = 0;
};

std::unique_ptr<BulkLoad> Session::beginBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    // Refused with SQLSTATE 25006 before any driver load begins.
    if (m_readOnly)
        throw DatabaseError(OwnText("This connection is read-only: nothing can be loaded into its tables.",
                                    "此连接为只读：不能向其中的表载入数据。"),
                            QStringLiteral("25006"), 0);
    return startBulkLoad(quotedTable, quotedColumns, binaryColumns);
}

std::unique_ptr<BulkLoad> Session::beginRowByRowLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    if (m_readOnly)
        throw DatabaseError(OwnText("This connection is read-only: nothing can be loaded into its tables.",
                                    "此连接为只读：不能向其中的表载入数据。"),
                            QStringLiteral("25006"), 0);
    return std::make_unique<InsertRowsLoad>(*this, quotedTable, quotedColumns, binaryColumns);
}

// The default for sessions without a faster path: one INSERT per row, the same as
// beginRowByRowLoad.
std::unique_ptr<BulkLoad> Session::startBulkLoad(const QString& quotedTable, const QStringList& quotedColumns, const std::vector<bool>& binaryColumns)
{
    return std::make_unique<InsertRowsLoad>(*this, quotedTable, quotedColumns, binaryColumns);
}
