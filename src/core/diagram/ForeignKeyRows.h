#pragma once
// Moving along a foreign key from a row: the row a key value refers to, and the rows of other
// tables that refer to a row. The statements built here are the ones a result window then runs,
// so the values are written into them as literals of the database's own dialect.
#include "db/CatalogTypes.h"
#include "db/DatabaseKind.h"
#include "db/SchemaObjects.h"
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"

#include <QList>
#include <QString>
#include <optional>

class Dataset;
class Session;

// The value as a literal in a statement on this kind of database. Not for NULL.
[[nodiscard]] QString SqlLiteral(const FieldInfo& field, const CellValue& value, DatabaseKind kind);

// `select * from TABLE where C1 = L1 and C2 = L2`.
[[nodiscard]] QString RowsWhereStatement(const SchemaObject& table, const QStringList& columns,
                                         const QStringList& literals, const QString& quote);

// The first foreign key of the table (in the catalogue's order) that holds the column.
[[nodiscard]] std::optional<ForeignKeyDefinition> ForeignKeyWithColumn(Session& session, const SchemaObject& table,
                                                                       const QString& column);

// A value of a row in a result, by the base column it was read from.
struct KeyCell {
    QString column;
    FieldInfo field;
    CellValue value;
};

// The values of a record of a result, for the fields read from `baseTable`.
[[nodiscard]] QList<KeyCell> KeyCellsOf(const Dataset& result, qint64 record, const QString& baseTable);

// Where "Go to referenced row" leads, or why it leads nowhere.
struct ReferencedRow {
    QString statement;   // empty when `problem` says why there is none
    SchemaObject table;
    QString problem;
};

// The row the current row's foreign key through `column` refers to, with the key's values taken
// from `row`. Says so when the column is in no key, the result lacks a column of the key, a key
// value is NULL, or no row holds the values (it was deleted).
[[nodiscard]] ReferencedRow FindReferencedRow(Session& session, const SchemaObject& table, const QString& column,
                                              const QList<KeyCell>& row);

// A table with a foreign key to the row, and how many of its rows hold it.
struct ReferencingRows {
    SchemaObject table;
    ForeignKeyDefinition key;
    qint64 rows = 0;
    QString statement;   // the statement that lists them
};

// Every foreign key of the database's tables that refers to `table`, with the count of rows
// that refer to this row (taken from `row` by the referenced columns). A key whose referenced
// column the row does not hold, or holds as NULL, is left out.
[[nodiscard]] QList<ReferencingRows> FindReferencingRows(Session& session, const SchemaObject& table,
                                                         const QList<KeyCell>& row);
