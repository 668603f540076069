#pragma once
// Writes one changed, deleted or new record back to its base table. Every value and every key
// is bound as a parameter; a write must affect exactly one row, or nothing is changed.
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"
#include "sql/SqlLexer.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Where a result's records are written: the base table and how a record is found in it.
struct WriteTarget {
    QString quotedTable;        // as it goes into a statement
    QString displayTable;       // for messages
    std::vector<int> keyFields; // the primary key's fields; empty: every field but binary ones
    QString quote;              // identifier quote character ("" when the driver has none)
};

struct BoundStatement {
    QString sql;
    std::vector<std::pair<int, CellValue>> parameters;   // field index (for its type), value
    QString whereSql;                                    // for the count check
    std::vector<std::pair<int, CellValue>> whereParameters;
};

[[nodiscard]] BoundStatement BuildUpdate(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                                         const std::vector<CellValue>& original,
                                         const std::vector<std::pair<int, CellValue>>& changes);
[[nodiscard]] BoundStatement BuildDelete(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                                         const std::vector<CellValue>& original);
[[nodiscard]] BoundStatement BuildInsert(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                                         const std::vector<std::pair<int, CellValue>>& values);

// The column as statements on the target name it (its base column, quoted).
[[nodiscard]] QString QuotedColumn(const WriteTarget& target, const FieldInfo& field);
// `"a" = ? AND "b" IS NULL ...` over the `which` fields of `values`: whereSql and whereParameters.
[[nodiscard]] BoundStatement BuildConditions(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                                             const std::vector<CellValue>& values, const std::vector<int>& which);

// The base-table name of a plain single-table SELECT (the name after FROM, without quotes),
// or empty for anything else (joins, unions, grouping, sub-selects).
[[nodiscard]] QString SingleTableOf(const QString& sql, SqlDialect dialect);

// Whether a result's records can be written back, and where: one base table, keyed by its
// primary key when the result holds all of it. Asks the driver (catalogue calls on the connection).
struct WriteDecision {
    std::unique_ptr<WriteTarget> target;
    QString readOnlyReason;   // empty when `target` is set
    // When not empty: the result's fields as the engine came to know them after the rows (base
    // tables and columns, nullability, serial columns); they take the place of those described.
    std::vector<FieldInfo> fields;
};

// Writes records of a result back to the database they came from: the dataset calls it, the
// session that read the result implements it.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Runs the statement and keeps it only when exactly one row was affected: inside a
    // transaction where the database has them (at a savepoint inside one the user began),
    // otherwise after counting the rows it would touch. Throws AppError saying how many rows
    // would have changed; the database is then left as it was.
    virtual void writeRow(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                          const BoundStatement& statement, bool isInsert) = 0;
    // The row a successful INSERT stored, every field in the result's order, read back on the
    // same connection: by the key when the insert gave all of it; else by the row the database
    // just made (its generated key); else by the inserted values. nullopt when no single row is
    // found that way.
    [[nodiscard]] virtual std::optional<std::vector<CellValue>>
    readBackInserted(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                     const std::vector<std::pair<int, CellValue>>& inserted) = 0;
};
