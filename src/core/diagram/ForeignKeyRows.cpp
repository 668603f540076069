/*
 * Builds the statements that follow a foreign key from a result row, in either direction.
 * KeyCellsOf collects a record's values by base column. FindReferencedRow finds the key through a
 * column, turns each key value into a literal of the session's dialect and counts the target row
 * to make sure it exists. FindReferencingRows goes through every listed table's keys, keeps those
 * aimed at the row's table and counts the rows that refer to this one. Both first match the
 * result's table to the session's table listing.
 */
#include "diagram/ForeignKeyRows.h"

#include "base/AppError.h"
#include "dataset/CellText.h"
#include "dataset/Dataset.h"
#include "db/SchemaListing.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "lang/LanguageText.h"

namespace {
QString QuotedText(const QString& text, DatabaseKind kind)
{
    // MariaDB reads a backslash in a quoted string as an escape unless NO_BACKSLASH_ESCAPES is
    // set; a text holding one goes as hexadecimal with its character set, which reads the same
    // in either mode.
    if (kind == DatabaseKind::MariaDb && text.contains(u'\\'))
        return QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(text.toUtf8().toHex()) + u'\'';
    // Otherwise, single quotes are doubled: O'Brien becomes 'O''Brien'.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString BytesLiteral(const std::string& bytes, DatabaseKind kind)
{
    // The same lowercase hexadecimal goes into each dialect's binary literal. Bytes 01 AB become
    // '\x01ab'::bytea on PostgreSQL, 0x01ab on SQL Server and Access, and X'01ab' elsewhere.
    const QString hex = QString::fromLatin1(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toHex());
    switch (kind) {
    case DatabaseKind::Postgres:
        return QStringLiteral("'\\x") + hex + QStringLiteral("'::bytea");
    case DatabaseKind::SqlServer:
    case DatabaseKind::Access:
        return QStringLiteral("0x") + hex;
    default:
        return QStringLiteral("X'") + hex + u'\'';
    }
}

qint64 CountRows(Session& session, const QString& statement)
{
    Dataset counted;
    // The statement is wrapped as a derived table and the count is read back through its display
    // text; a result with no record counts as 0.
    FillDataset(counted, session, QStringLiteral("select count(*) from (") + statement + QStringLiteral(") counted"));
    return counted.recordCount() > 0 ? counted.displayText(0, 0).toLongLong() : 0;
}

// The table of the session's listing that a result's base table names.
std::optional<SchemaObject> ListedTable(Session& session, const SchemaObject& table)
{
    // A match on both schema and name wins at once. Otherwise the first listed table with that
    // name is used, whatever its schema.
    std::optional<SchemaObject> byName;
    for (const ObjectItem& item : ListObjectsOn(session, ObjectKindTable, nullptr)) {
        if (item.object.name != table.name)
            continue;
        if (item.object.schema == table.schema)
            return item.object;
        if (!byName)
            byName = item.object;
    }
    return byName;
}

const KeyCell* CellOf(const QList<KeyCell>& row, const QString& column)
{
    // An exact column name is looked for first, then one that differs only in case.
    for (const KeyCell& cell : row)
        if (cell.column == column)
            return &cell;
    for (const KeyCell& cell : row)
        if (cell.column.compare(column, Qt::CaseInsensitive) == 0)
            return &cell;
    return nullptr;
}
}   // namespace

QList<KeyCell> KeyCellsOf(const Dataset& result, qint64 record, const QString& baseTable)
{
    QList<KeyCell> cells;
    for (int f = 0; f < result.fieldCount(); ++f) {
        const FieldInfo& field = result.field(f);
        // Only fields that name this base table and have a non-empty base column are collected.
        if (field.baseTable == baseTable && !field.baseColumn.isEmpty())
            cells.append({field.baseColumn, field, result.value(record, f)});
    }
    return cells;
}

QString SqlLiteral(const FieldInfo& field, const CellValue& value, DatabaseKind kind)
{
    // Booleans are handled before storage: true/false on PostgreSQL, 1/0 elsewhere.
    if (field.type == FieldType::Boolean)
        return value.word ? (kind == DatabaseKind::Postgres ? QStringLiteral("true") : QStringLiteral("1"))
                          : (kind == DatabaseKind::Postgres ? QStringLiteral("false") : QStringLiteral("0"));
    switch (field.storage) {
    case Storage::Int64:
    case Storage::Decimal:
        return CellEditText(field, value);
    case Storage::Double: {
        // A text that starts with a digit, or with a minus followed by a digit, stays bare, so
        // "-1.5" is written as is. Any other text is quoted.
        const QString text = CellEditText(field, value);
        // Infinity and NaN are no numbers in SQL; written as text they read back where the
        // database has them.
        return text.front().isDigit() || text.front() == u'-' && text.size() > 1 && text[1].isDigit()
                   ? text
                   : QuotedText(text, kind);
    }
    case Storage::Binary:
        return BytesLiteral(value.bytes, kind);
    case Storage::Text:
        return QuotedText(QString::fromUtf8(value.bytes.data(), qsizetype(value.bytes.size())), kind);
    case Storage::Date:
    case Storage::Time:
    case Storage::Timestamp:
        return QuotedText(CellEditText(field, value), kind);
    }
    // A storage value the switch does not name is quoted as its edit text.
    return QuotedText(CellEditText(field, value), kind);
}

QString RowsWhereStatement(const SchemaObject& table, const QStringList& columns, const QStringList& literals,
                           const QString& quote)
{
    QStringList conditions;
    for (qsizetype i = 0; i < columns.size(); ++i)
        conditions << QuoteIdentifier(columns[i], quote) + QStringLiteral(" = ") + literals.value(i);
    return SelectAllStatement(table) + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

std::optional<ForeignKeyDefinition> ForeignKeyWithColumn(Session& session, const SchemaObject& table,
                                                         const QString& column)
{
    // When a column is in two keys, the one the catalogue lists first is used.
    for (const ForeignKeyDefinition& key : session.foreignKeys(table.schema, table.name))
        if (key.columns.contains(column, Qt::CaseInsensitive))
            return key;
    return std::nullopt;
}

ReferencedRow FindReferencedRow(Session& session, const SchemaObject& resultTable, const QString& column,
                                const QList<KeyCell>& row)
{
    ReferencedRow found;
    const std::optional<SchemaObject> table = ListedTable(session, resultTable);
    // A result table missing from the listing gets the same message as a column that is in no key.
    const std::optional<ForeignKeyDefinition> key = table ? ForeignKeyWithColumn(session, *table, column) : std::nullopt;
    if (!key) {
        found.problem = OwnText("The field %1 is not part of a foreign key of %2.", "字段 %1 不属于 %2 的外键。")
                            .arg(column, resultTable.name);
        return found;
    }
    const QString quote = session.identifierQuote();
    QStringList literals, shown;
    // Each key column's value must be present in the row and not NULL; the first one that fails
    // stops the search with a message naming it.
    for (qsizetype i = 0; i < key->columns.size(); ++i) {
        const KeyCell* cell = CellOf(row, key->columns[i]);
        if (!cell) {
            found.problem = OwnText("The result does not hold the field %1 of the foreign key %2; add it to the query.",
                                    "结果中没有外键 %2 的字段 %1；请把它加入查询。")
                                .arg(key->columns[i], key->name);
            return found;
        }
        if (cell->value.null) {
            found.problem = OwnText("The key is NULL (%1): this row refers to no row of %2.",
                                    "键为 NULL（%1）：此行没有引用 %2 的任何行。")
                                .arg(key->columns[i], key->referencedTable);
            return found;
        }
        literals << SqlLiteral(cell->field, cell->value, session.databaseKind());
        shown << key->referencedColumns.value(i) + QStringLiteral(" = ") + CellDisplayText(cell->field, cell->value);
    }
    // A key with no referenced schema is taken to point into the referencing table's schema. The
    // listed table of that name replaces the built object when there is one.
    SchemaRow referenced{QString(), key->referencedSchema.isEmpty() ? table->schema : key->referencedSchema,
                         key->referencedTable, QStringLiteral("TABLE")};
    found.table = SchemaObjectOf(referenced, quote);
    if (const std::optional<SchemaObject> listed = ListedTable(session, found.table))
        found.table = *listed;
    const QString statement = RowsWhereStatement(found.table, key->referencedColumns, literals, quote);
    // The statement is handed back only when the row exists, so statement is empty whenever
    // problem is set.
    if (CountRows(session, statement) == 0) {
        found.problem = OwnText("The referenced row is gone: no row of %1 has %2.", "被引用的行已不存在：%1 中没有 %2 的行。")
                            .arg(found.table.name, shown.join(QStringLiteral(", ")));
        return found;
    }
    found.statement = statement;
    return found;
}

QList<ReferencingRows> FindReferencingRows(Session& session, const SchemaObject& resultTable, const QList<KeyCell>& row)
{
    QList<ReferencingRows> found;
    const std::optional<SchemaObject> table = ListedTable(session, resultTable);
    if (!table)
        return found;
    const QString quote = session.identifierQuote();
    // This reads the foreign keys of every listed table, one catalogue call per table. A key
    // matches when its referenced table has the same name and, where both sides name a schema, the
    // same schema.
    for (const ObjectItem& item : ListObjectsOn(session, ObjectKindTable, nullptr)) {
        for (const ForeignKeyDefinition& key : session.foreignKeys(item.object.schema, item.object.name)) {
            if (key.referencedTable != table->name
                || (!key.referencedSchema.isEmpty() && !table->schema.isEmpty() && key.referencedSchema != table->schema))
                continue;
            QStringList literals;
            for (const QString& referenced : key.referencedColumns) {
                const KeyCell* cell = CellOf(row, referenced);
                // A missing or NULL referenced value ends the loop early; the size check below
                // then skips the key. A key with no referenced columns is skipped as well.
                if (!cell || cell->value.null)
                    break;
                literals << SqlLiteral(cell->field, cell->value, session.databaseKind());
            }
            if (literals.size() != key.referencedColumns.size() || literals.isEmpty())
                continue;
            ReferencingRows rows;
            rows.table = item.object;
            rows.key = key;
            rows.statement = RowsWhereStatement(item.object, key.columns, literals, quote);
            // Each kept key costs one count statement. A key with no referring rows is still
            // listed, with rows 0.
            rows.rows = CountRows(session, rows.statement);
            found.append(rows);
        }
    }
    return found;
}
