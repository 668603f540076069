#include "dataset/RecordWriter.h"

#include "dataset/CellText.h"
#include "db/ColumnCatalog.h"
#include "db/Connection.h"
#include "db/DateTimeValue.h"
#include "db/PostgresCommands.h"
#include "db/odbc/OdbcError.h"
#include "db/odbc/OdbcHandles.h"
#include "lang/LanguageText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString Quoted(const WriteTarget& t, const FieldInfo& f)
{
    const QString name = f.baseColumn.isEmpty() ? f.column.name : f.baseColumn;
    if (t.quote.isEmpty())
        return name;
    QString inner = name;
    inner.replace(t.quote, t.quote + t.quote);
    return t.quote + inner + t.quote;
}

// "k1" = ? AND "k2" IS NULL ...
void AddConditions(const WriteTarget& t, const std::vector<FieldInfo>& fields, const std::vector<CellValue>& original,
                   const std::vector<int>& which, BoundStatement& s)
{
    QStringList parts;
    for (const int i : which) {
        const CellValue& v = original[std::size_t(i)];
        if (v.null) {
            parts << Quoted(t, fields[std::size_t(i)]) + QStringLiteral(" IS NULL");
        } else {
            parts << Quoted(t, fields[std::size_t(i)]) + QStringLiteral(" = ?");
            s.whereParameters.emplace_back(i, v);
        }
    }
    s.whereSql = parts.join(QStringLiteral(" AND "));
}

std::vector<int> KeyOf(const WriteTarget& t, const std::vector<FieldInfo>& fields)
{
    if (!t.keyFields.empty())
        return t.keyFields;
    std::vector<int> all;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].storage != Storage::Binary)
            all.push_back(int(i));
    return all;
}

// Parameter buffers that live until the statement has run.
struct ParameterBuffers {
    std::vector<std::vector<char>> data;
    std::vector<SQLLEN> indicators;
};

// `narrowText`: texts go as UTF-8 (SQL_C_CHAR) instead of UTF-16 (see IsMariaDbDriver).
void BindParameters(SQLHSTMT stmt, const std::vector<FieldInfo>& fields,
                    const std::vector<std::pair<int, CellValue>>& params, ParameterBuffers& buffers, bool narrowText)
{
    buffers.data.assign(params.size(), {});
    buffers.indicators.assign(params.size(), 0);
    for (std::size_t p = 0; p < params.size(); ++p) {
        const FieldInfo& f = fields[std::size_t(params[p].first)];
        const CellValue& v = params[p].second;
        std::vector<char>& data = buffers.data[p];
        SQLLEN& indicator = buffers.indicators[p];
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = f.column.sqlType ? f.column.sqlType : SQL_VARCHAR;
        SQLULEN size = std::max<SQLULEN>(f.column.size, 1);
        SQLSMALLINT digits = f.column.decimals;
        auto put = [&](const void* bytes, std::size_t n) {
            data.resize(std::max<std::size_t>(n, 1));
            std::memcpy(data.data(), bytes, n);
            indicator = SQLLEN(n);
        };
        if (v.null) {
            data.resize(1);
            indicator = SQL_NULL_DATA;
        } else {
            switch (f.storage) {
            case Storage::Int64: {
                cType = SQL_C_SBIGINT;
                const std::int64_t x = std::int64_t(v.word);
                put(&x, sizeof x);
                break;
            }
            case Storage::Double: {
                cType = SQL_C_DOUBLE;
                put(&v.word, sizeof v.word);
                break;
            }
            case Storage::Date: {
                const std::int64_t days = std::int64_t(v.word);
                const bool infinite = days == datetime::kInfinity || days == datetime::kMinusInfinity;
                int y = 0;
                unsigned m = 0, d = 0;
                if (!infinite)
                    datetime::CivilFromDays(days, y, m, d);
                if (infinite || y < 1 || y > 9999) {
                    // Past what the structure holds (PostgreSQL): as the text the server reads,
                    // typed as text (psqlODBC parses a text bound as a date into its structure).
                    cType = SQL_C_CHAR;
                    sqlType = SQL_VARCHAR;
                    const QByteArray text = datetime::FormatDate(std::int64_t(v.word)).toLatin1();
                    put(text.constData(), std::size_t(text.size()));
                    size = SQLULEN(std::max<qsizetype>(text.size(), 10));
                    break;
                }
                cType = SQL_C_TYPE_DATE;
                SQL_DATE_STRUCT s{SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d)};
                put(&s, sizeof s);
                break;
            }
            case Storage::Time: {
                // As text: the time structure would drop the fraction (and MariaDB's long hours).
                cType = SQL_C_CHAR;
                const QByteArray text = datetime::FormatTime(std::int64_t(v.word)).toLatin1();
                sqlType = SQL_VARCHAR;   // MariaDB refuses a fraction in a text bound as SQL_TYPE_TIME
                put(text.constData(), std::size_t(text.size()));
                size = std::max<SQLULEN>(SQLULEN(text.size()), 8);
                digits = 6;
                break;
            }
            case Storage::Timestamp: {
                std::int64_t micros = std::int64_t(v.word);
                if (micros == datetime::kInfinity || micros == datetime::kMinusInfinity
                    || micros < datetime::MakeTimestamp(datetime::DaysFromCivil(1, 1, 1), 0)
                    || micros >= datetime::MakeTimestamp(datetime::DaysFromCivil(10000, 1, 1), 0)) {
                    cType = SQL_C_CHAR;
                    sqlType = SQL_VARCHAR;
                    const QByteArray text = datetime::FormatTimestamp(micros).toLatin1();
                    put(text.constData(), std::size_t(text.size()));
                    size = SQLULEN(std::max<qsizetype>(text.size(), 26));
                    digits = 6;
                    break;
                }
                cType = SQL_C_TYPE_TIMESTAMP;
                std::int64_t days, rest;
                datetime::SplitTimestamp(micros, days, rest);
                int y;
                unsigned m, d;
                datetime::CivilFromDays(days, y, m, d);
                const std::int64_t secs = rest / 1'000'000;
                SQL_TIMESTAMP_STRUCT s{SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d), SQLUSMALLINT(secs / 3600),
                                       SQLUSMALLINT((secs / 60) % 60), SQLUSMALLINT(secs % 60),
                                       SQLUINTEGER((rest % 1'000'000) * 1000)};
                put(&s, sizeof s);
                size = 26;
                digits = 6;
                break;
            }
            case Storage::Decimal:
                cType = SQL_C_CHAR;
                put(v.bytes.data(), v.bytes.size());
                break;
            case Storage::Binary:
                cType = SQL_C_BINARY;
                put(v.bytes.data(), v.bytes.size());
                size = std::max<SQLULEN>(v.bytes.size(), 1);
                break;
            case Storage::Text: {
                const QString text = QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()));
                size = std::max<SQLULEN>(SQLULEN(text.size()), 1);
                if (narrowText) {
                    cType = SQL_C_CHAR;
                    put(v.bytes.data(), v.bytes.size());
                    break;
                }
                cType = SQL_C_WCHAR;
                put(text.utf16(), std::size_t(text.size()) * 2);
                break;
            }
            }
        }
        odbc::Check(SQLBindParameter(stmt, SQLUSMALLINT(p + 1), SQL_PARAM_INPUT, cType, sqlType, size, digits,
                                     data.data(), SQLLEN(data.size()), &indicator),
                    SQL_HANDLE_STMT, stmt);
    }
}

// Runs `sql` with its parameters; the affected-row count (or the value of a COUNT(*) query).
qint64 Run(Connection& c, const std::vector<FieldInfo>& fields, const QString& sql,
           const std::vector<std::pair<int, CellValue>>& params, bool readCount)
{
    odbc::Handle stmt = c.newStatement();
    ParameterBuffers buffers;
    BindParameters(stmt.get(), fields, params, buffers, IsMariaDbDriver(c.driverName()));
    std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1));
    if (rc == SQL_NO_DATA)
        return 0;
    odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
    if (readCount) {
        odbc::Check(SQLFetch(stmt.get()), SQL_HANDLE_STMT, stmt.get());
        return odbc::GetDataText(stmt.get(), 1).toLongLong();
    }
    SQLLEN count = -1;
    odbc::Check(SQLRowCount(stmt.get(), &count), SQL_HANDLE_STMT, stmt.get());
    return qint64(count);
}

[[noreturn]] void WrongCount(const WriteTarget& t, qint64 count)
{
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

// Runs a SELECT of the fields' columns with its parameters; the row when there is exactly one.
std::optional<std::vector<CellValue>> SelectOneRow(Connection& c, const std::vector<FieldInfo>& fields,
                                                   const std::vector<FieldInfo>& parameterFields, const QString& sql,
                                                   const std::vector<std::pair<int, CellValue>>& params)
{
    odbc::Handle stmt = c.newStatement();
    ParameterBuffers buffers;
    BindParameters(stmt.get(), parameterFields, params, buffers, IsMariaDbDriver(c.driverName()));
    std::vector<SQLWCHAR> text = odbc::ToSqlW(sql);
    odbc::Check(SQLExecDirectW(stmt.get(), text.data(), SQLINTEGER(text.size() - 1)), SQL_HANDLE_STMT, stmt.get());
    std::vector<FieldInfo> described = DescribeResult(stmt.get());
    if (described.size() != fields.size())
        return std::nullopt;
    for (std::size_t i = 0; i < fields.size(); ++i)
        described[i].storage = fields[i].storage;   // read each value as the result holds it
    const FetchedResult got = FetchResult(stmt.get(), std::move(described), FetchOptionsFor(c.handle(), c.driverName()));
    if (got.rows != 1)
        return std::nullopt;
    std::vector<CellValue> row;
    for (const ColumnValues& column : got.columns)
        row.push_back(column.cell(0));
    return row;
}

const CellValue* GivenValue(const std::vector<std::pair<int, CellValue>>& inserted, int field)
{
    for (const auto& [f, v] : inserted)
        if (f == field && !v.null)
            return &v;
    return nullptr;
}

// Parameters as libpq takes them: bytes as they are, everything else as the text it is shown
// and typed as (the server reads it by the column's own type).
std::vector<PostgresParameter> LibpqParameters(const std::vector<FieldInfo>& fields,
                                               const std::vector<std::pair<int, CellValue>>& params)
{
    std::vector<PostgresParameter> out;
    out.reserve(params.size());
    for (const auto& [field, value] : params) {
        const FieldInfo& f = fields[std::size_t(field)];
        PostgresParameter p;
        if (!value.null) {
            if (f.storage == Storage::Binary) {
                p.value = value.bytes;
                p.binary = true;
            } else if (f.storage == Storage::Text || f.storage == Storage::Decimal) {
                p.value = value.bytes;
            } else {
                p.value = CellDisplayText(f, value).toStdString();
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

bool CanUseTransactions(SQLHDBC dbc)
{
    SQLUSMALLINT capable = SQL_TC_NONE;
    return odbc::Succeeded(SQLGetInfo(dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr))
           && capable != SQL_TC_NONE;
}

}   // namespace

BoundStatement BuildUpdate(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                           const std::vector<CellValue>& original, const std::vector<std::pair<int, CellValue>>& changes)
{
    BoundStatement s;
    QStringList sets;
    std::vector<int> where = KeyOf(target, fields);
    for (const auto& [field, value] : changes) {
        sets << Quoted(target, fields[std::size_t(field)]) + QStringLiteral(" = ?");
        s.parameters.emplace_back(field, value);
        // The changed fields' old values guard against a change made by someone else meanwhile.
        if (std::find(where.begin(), where.end(), field) == where.end()
            && fields[std::size_t(field)].storage != Storage::Binary)
            where.push_back(field);
    }
    AddConditions(target, fields, original, where, s);
    s.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(target.quotedTable, sets.join(QStringLiteral(", ")), s.whereSql);
    s.parameters.insert(s.parameters.end(), s.whereParameters.begin(), s.whereParameters.end());
    return s;
}

BoundStatement BuildDelete(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                           const std::vector<CellValue>& original)
{
    BoundStatement s;
    AddConditions(target, fields, original, KeyOf(target, fields), s);
    s.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(target.quotedTable, s.whereSql);
    s.parameters = s.whereParameters;
    return s;
}

BoundStatement BuildInsert(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                           const std::vector<std::pair<int, CellValue>>& values)
{
    BoundStatement s;
    QStringList names, marks;
    for (const auto& [field, value] : values) {
        names << Quoted(target, fields[std::size_t(field)]);
        marks << QStringLiteral("?");
        s.parameters.emplace_back(field, value);
    }
    s.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.quotedTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(target.quotedTable, names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    return s;
}

void WriteSingleRow(Connection& c, const WriteTarget& target, const std::vector<FieldInfo>& fields,
                    const BoundStatement& s, bool isInsert)
{
    try {
        const SQLHDBC dbc = c.handle();
        if (!CanUseTransactions(dbc)) {
            if (!isInsert) {
                const qint64 n = Run(c, fields,
                                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(target.quotedTable, s.whereSql),
                                     s.whereParameters, true);
                if (n != 1)
                    WrongCount(target, n);
            }
            Run(c, fields, s.sql, s.parameters, false);
        } else if (c.insideUsersTransaction()) {
            // A transaction the user began stays theirs to commit or roll back: the write is
            // kept or undone within it, at a savepoint. On PostgreSQL on the libpq connection
            // itself: psqlODBC keeps savepoints of its own there, and releasing one ends ours.
            auto* pg = static_cast<pg_conn*>(c.postgresConnection());
            auto command = [&](const char* sql) {
                if (pg)
                    RunPostgresCommand(pg, sql);
                else
                    Run(c, fields, QString::fromLatin1(sql), {}, false);
            };
            command("SAVEPOINT kestrine_write");
            auto undo = [&] {
                try {
                    command("ROLLBACK TO SAVEPOINT kestrine_write");
                    command("RELEASE SAVEPOINT kestrine_write");
                } catch (const AppError&) {
                    // the write's own failure is the one to report
                }
            };
            qint64 n = 0;
            try {
                n = pg ? RunPostgresWrite(pg, s.sql, LibpqParameters(fields, s.parameters))
                       : Run(c, fields, s.sql, s.parameters, false);
            } catch (...) {
                undo();
                throw;
            }
            if (n != 1) {
                undo();
                WrongCount(target, n);
            }
            command("RELEASE SAVEPOINT kestrine_write");
        } else {
            odbc::Check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                        SQL_HANDLE_DBC, dbc);
            auto restore = [&](SQLSMALLINT completion) {
                SQLEndTran(SQL_HANDLE_DBC, dbc, completion);
                SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
            };
            qint64 n = 0;
            try {
                n = Run(c, fields, s.sql, s.parameters, false);
            } catch (...) {
                restore(SQL_ROLLBACK);
                throw;
            }
            if (n != 1) {
                restore(SQL_ROLLBACK);
                WrongCount(target, n);
            }
            const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
            if (!odbc::Succeeded(rc)) {
                const QString why = odbc::DiagnosticText(SQL_HANDLE_DBC, dbc);
                restore(SQL_ROLLBACK);
                throw OdbcError(why, QString(), 0);
            }
            SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        }
        c.reportExecuteComplete(s.sql, true, QString());
    } catch (const AppError& e) {
        c.reportExecuteComplete(s.sql, false, e.message());
        throw;
    }
}

std::optional<std::vector<CellValue>> ReadBackInserted(Connection& c, const WriteTarget& t,
                                                      const std::vector<FieldInfo>& fields,
                                                      const std::vector<std::pair<int, CellValue>>& inserted)
{
    QStringList columns;
    for (const FieldInfo& f : fields)
        columns << Quoted(t, f);
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns.join(QStringLiteral(", ")), t.quotedTable);
    auto by = [&](const std::vector<int>& which) {
        BoundStatement s;
        std::vector<CellValue> values(fields.size(), CellValue::Null());
        for (const int f : which)
            values[std::size_t(f)] = *GivenValue(inserted, f);
        AddConditions(t, fields, values, which, s);
        return SelectOneRow(c, fields, fields, select + s.whereSql, s.whereParameters);
    };

    // The whole key was given.
    std::vector<int> missingKey;
    for (const int k : t.keyFields)
        if (!GivenValue(inserted, k))
            missingKey.push_back(k);
    if (!t.keyFields.empty() && missingKey.empty())
        return by(t.keyFields);

    // The row the database has just made on this connection.
    const QString dbms = c.dbmsName();
    const auto fromGenerated = [&](const QString& sql,
                                   const std::vector<std::pair<int, CellValue>>& params = {},
                                   const std::vector<FieldInfo>& parameterFields = {}) -> std::optional<std::vector<CellValue>> {
        try {
            return SelectOneRow(c, fields, parameterFields, sql, params);
        } catch (const AppError&) {
            return std::nullopt;   // not a table of that kind (no rowid, no sequence): try the values
        }
    };
    // Without a key, records are found by their values: the new one must be unique in them.
    std::optional<std::vector<CellValue>> row;
    if (t.keyFields.empty()) {
    } else if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        row = fromGenerated(select + QStringLiteral("rowid = last_insert_rowid()"));
    } else if (missingKey.size() == 1) {
        const QString key = Quoted(t, fields[std::size_t(missingKey.front())]);
        if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
            // The key column's own sequence (serial and identity columns have one), bound as texts.
            FieldInfo name;
            name.storage = Storage::Text;
            name.column.sqlType = SQL_WVARCHAR;
            name.column.size = 1024;
            const FieldInfo& keyField = fields[std::size_t(missingKey.front())];
            const QString keyColumn = keyField.baseColumn.isEmpty() ? keyField.column.name : keyField.baseColumn;
            auto text = [](const QString& v) {
                const QByteArray b = v.toUtf8();
                return CellValue::Bytes(std::string(b.constData(), std::size_t(b.size())));
            };
            row = fromGenerated(select + key + QStringLiteral(" = currval(pg_get_serial_sequence(?, ?))"),
                                {{0, text(t.quotedTable)}, {0, text(keyColumn)}}, {name});
        } else if (dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)
                   || dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)) {
            row = fromGenerated(select + key + QStringLiteral(" = LAST_INSERT_ID()"));
        } else if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) {
            row = fromGenerated(select + key + QStringLiteral(" = @@IDENTITY"));
        }
    }
    if (row)
        return row;

    // By the inserted values, when exactly one row has them.
    std::vector<int> given;
    for (const auto& [f, v] : inserted)
        if (!v.null && fields[std::size_t(f)].storage != Storage::Binary)
            given.push_back(f);
    if (given.empty())
        return std::nullopt;
    return by(given);
}

QString SingleTableOf(const QString& sql)
{
    // A name part: quoted ("" inside a "..." name, `` inside `...`, ]] inside [...]) or plain.
    static const QString part = QStringLiteral("(?:\"(?:[^\"]|\"\")+\"|`(?:[^`]|``)+`|\\[(?:[^\\]]|\\]\\])+\\]|[^\\s,;()\"`\\[.]+)");
    static const QRegularExpression plain(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+(%1(?:\\.%1)*)"
                       "(?:\\s+(?:as\\s+)?[A-Za-z_]\\w*)?"
                       "(?:\\s+(?:where|order\\s+by|limit)\\b(.*))?\\s*;?\\s*$")
            .arg(part),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = plain.match(sql);
    if (!m.hasMatch())
        return {};
    // Keywords that make it more than one table; quoted names are taken out first, so a name
    // such as "t union u" is not mistaken for one.
    static const QRegularExpression quotedNames(part.left(part.lastIndexOf(u'|')) + u')');
    QString outside = sql;
    outside.replace(quotedNames, QStringLiteral("q"));
    static const QRegularExpression multi(
        QStringLiteral("\\b(join|union|intersect|except|group\\s+by|having|distinct)\\b|\\(\\s*select\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (multi.match(outside).hasMatch())
        return {};
    static const QRegularExpression aliasWord(QStringLiteral("^(where|order|limit|join|inner|left|right|cross|full|natural)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The last part of the name, unquoted.
    static const QRegularExpression parts(part);
    QString last;
    for (auto it = parts.globalMatch(m.captured(2)); it.hasNext();)
        last = it.next().captured(0);
    if (last.size() >= 2) {
        const QChar open = last.front(), close = last.back();
        if ((open == u'"' && close == u'"') || (open == u'`' && close == u'`'))
            return last.mid(1, last.size() - 2).replace(QString(2, open), QString(open));
        if (open == u'[' && close == u']')
            return last.mid(1, last.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
    }
    if (aliasWord.match(last).hasMatch())
        return {};
    return last;
}

WriteDecision DecideWriteTarget(Connection& connection, const QString& sql, const std::vector<FieldInfo>& fields)
{
    WriteDecision decision;
    const QString table = SingleTableOf(sql);
    if (table.isEmpty()) {
        decision.readOnlyReason = OwnText("This result does not come from a single table, so it is read-only.",
                                   "此结果不是来自单个表，因此是只读的。");
        return decision;
    }
    for (const FieldInfo& f : fields)
        if (f.baseTable.compare(table, Qt::CaseInsensitive) != 0) {
            decision.readOnlyReason = OwnText("Not every column of this result comes from table %1 (column \"%2\"), so "
                                       "it is read-only.",
                                       "此结果并非所有列都来自表 %1（列“%2”），因此是只读的。")
                                   .arg(table, f.column.name);
            return decision;
        }
    auto target = std::make_unique<WriteTarget>();
    target->quote = odbc::InfoText(connection.handle(), SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    auto quoted = [&](const QString& name) {
        if (target->quote.isEmpty())
            return name;
        QString inner = name;
        inner.replace(target->quote, target->quote + target->quote);
        return target->quote + inner + target->quote;
    };
    const FieldInfo& first = fields.front();
    target->quotedTable = first.baseSchema.isEmpty() ? quoted(first.baseTable)
                                                     : quoted(first.baseSchema) + u'.' + quoted(first.baseTable);
    target->displayTable = first.baseSchema.isEmpty() ? first.baseTable : first.baseSchema + u'.' + first.baseTable;

    // The primary key, when every one of its columns is in the result.
    try {
        const QStringList keyColumns = PrimaryKeyColumns(connection, first.baseSchema, first.baseTable);
        std::vector<int> keyFields;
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
