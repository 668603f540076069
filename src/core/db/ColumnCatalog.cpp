/*
 * Reads a table's columns and primary key from the ODBC catalogue functions. ReadColumnDefinitions
 * calls SQLColumns with names escaped so '_' and '%' are literal, still filters rows to exact
 * matches, and fills each ColumnDefinition from the result columns by position. It then closes
 * that cursor and asks PrimaryKeyColumns, on the same connection, for the key order that sets
 * keyPosition.
 */
#include "db/ColumnCatalog.h"

#include "db/Connection.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
// The name with the driver's search-pattern escape before '_', '%' and the escape itself.
QString PatternOf(const QString& name, const QString& escape)
{
    if (escape.isEmpty())
        return name;
    QString out;
    for (const QChar c : name) {
        // With escape "\", "my_tab" becomes "my\_tab", and a name holding the escape itself gets
        // it doubled.
        if (c == u'_' || c == u'%' || QStringView(&c, 1) == escape)
            out += escape;
        out += c;
    }
    return out;
}

std::optional<QString> NullableText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    bool isNull = false;
    QString text = odbc::GetDataText(stmt, column, &isNull);
    if (isNull)
        return std::nullopt;
    return text;
}
}   // namespace

QStringList PrimaryKeyColumns(Connection& connection, const QString& schema, const QString& table)
{
    odbc::Handle stmt = connection.newStatement();
    std::vector<SQLWCHAR> schemaW = odbc::ToSqlW(schema);
    std::vector<SQLWCHAR> tableW = odbc::ToSqlW(table);
    // SQLPrimaryKeys takes no search pattern, so the names go unescaped; an empty schema is passed
    // as null.
    odbc::Check(SQLPrimaryKeysW(stmt.get(), nullptr, 0, schema.isEmpty() ? nullptr : schemaW.data(),
                                schema.isEmpty() ? 0 : SQL_NTS, tableW.data(), SQL_NTS),
                SQL_HANDLE_STMT, stmt.get());
    std::vector<std::pair<int, QString>> keyColumns;
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        // Result columns 4 and 5 are COLUMN_NAME and KEY_SEQ; they are read in ascending order
        // because ODBC drivers may refuse SQLGetData on an earlier column.
        const QString column = odbc::GetDataText(stmt.get(), 4);
        keyColumns.emplace_back(odbc::GetDataText(stmt.get(), 5).toInt(), column);
    }
    // Sorting the (KEY_SEQ, name) pairs puts the names in key order.
    std::sort(keyColumns.begin(), keyColumns.end());
    QStringList names;
    for (const auto& [seq, column] : keyColumns)
        names << column;
    return names;
}

QList<ColumnDefinition> ReadColumnDefinitions(Connection& connection, const SchemaObject& object)
{
    const QString escape = odbc::InfoText(connection.handle(), SQL_SEARCH_PATTERN_ESCAPE);
    odbc::Handle stmt = connection.newStatement();
    std::vector<SQLWCHAR> schemaW = odbc::ToSqlW(PatternOf(object.schema, escape));
    std::vector<SQLWCHAR> tableW = odbc::ToSqlW(PatternOf(object.name, escape));
    odbc::Check(SQLColumnsW(stmt.get(), nullptr, 0, object.schema.isEmpty() ? nullptr : schemaW.data(),
                            object.schema.isEmpty() ? 0 : SQL_NTS, tableW.data(), SQL_NTS, nullptr, 0),
                SQL_HANDLE_STMT, stmt.get());
    SQLSMALLINT resultColumns = 0;
    // The count decides below whether COLUMN_DEF (13) exists in this result at all.
    SQLNumResultCols(stmt.get(), &resultColumns);
    const QString current = connection.currentCatalog();
    QList<ColumnDefinition> columns;
    for (SQLRETURN rc = SQLFetch(stmt.get()); rc != SQL_NO_DATA; rc = SQLFetch(stmt.get())) {
        odbc::Check(rc, SQL_HANDLE_STMT, stmt.get());
        const QString catalog = odbc::GetDataText(stmt.get(), 1);
        const QString schema = odbc::GetDataText(stmt.get(), 2);
        const QString table = odbc::GetDataText(stmt.get(), 3);
        // The search can still return other tables or schemas, so only exact matches are kept; an
        // empty schema accepts any schema.
        if (table != object.name || (!object.schema.isEmpty() && schema != object.schema))
            continue;
        // Drivers that name the database in TABLE_CAT may list same-named tables of others.
        if (object.schema.isEmpty() && !current.isEmpty() && !catalog.isEmpty() && catalog != current)
            continue;
        ColumnDefinition c;
        // Columns are read in ascending order (4, 6, 7, 11, 12, 13) to keep SQLGetData's ordering
        // rule.
        c.name = odbc::GetDataText(stmt.get(), 4);
        c.typeName = odbc::GetDataText(stmt.get(), 6);
        bool isNull = false;
        const QString size = odbc::GetDataText(stmt.get(), 7, &isNull);
        bool ok = false;
        const qint64 n = size.toLongLong(&ok);
        // A NULL or non-numeric COLUMN_SIZE leaves size unset.
        if (!isNull && ok)
            c.size = n;
        // A declared type that carries its size ("DECIMAL(10,2)") is believed over a driver that
        // reads it otherwise.
        static const QRegularExpression declaredSize(QStringLiteral("\\(\\s*(\\d+)\\s*(,\\s*\\d+\\s*)?\\)"));
        const QRegularExpressionMatch m = declaredSize.match(c.typeName);
        // "DECIMAL(10,2)" gives 10, and "VARCHAR( 20 )" gives 20, replacing the driver's
        // COLUMN_SIZE.
        if (m.hasMatch())
            c.size = m.captured(1).toLongLong();
        const QString nullable = odbc::GetDataText(stmt.get(), 11, &isNull);
        // Column 11 is NULLABLE: SQL_NULLABLE gives true, SQL_NO_NULLS false, and unknown or NULL
        // leaves it unset.
        if (!isNull && nullable.toInt() != SQL_NULLABLE_UNKNOWN)
            c.nullable = nullable.toInt() == SQL_NULLABLE;
        c.remarks = odbc::GetDataText(stmt.get(), 12);
        // MariaDB and the SQLite driver spell "no default" (a default of NULL) as the word NULL; a
        // text default of that word comes quoted.
        if (resultColumns >= 13)
            c.defaultValue = NullableText(stmt.get(), 13);
        // Only the bare word matches, case ignored; a quoted 'NULL' text default stays.
        if (c.defaultValue && c.defaultValue->compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            c.defaultValue.reset();
        columns.append(std::move(c));
    }
    // Ends this result before PrimaryKeyColumns opens another statement on the connection.
    SQLFreeStmt(stmt.get(), SQL_CLOSE);
    const QStringList key = PrimaryKeyColumns(connection, object.schema, object.name);
    for (ColumnDefinition& c : columns)
        c.keyPosition = int(key.indexOf(c.name)) + 1;
    return columns;
}
