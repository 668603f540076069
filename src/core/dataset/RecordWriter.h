#pragma once
// Writes one changed, deleted or new record back to its base table. Every value and every key
// is bound as a parameter; a write must affect exactly one row, or nothing is changed.
#include "dataset/ColumnValues.h"
#include "dataset/ResultFetcher.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Connection;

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

// Runs the statement inside a transaction where the driver has them (otherwise after counting
// the rows it would touch) and keeps it only when exactly one row was affected. Throws AppError
// saying how many rows would have changed; the database is then left as it was.
void WriteSingleRow(Connection& connection, const WriteTarget& target, const std::vector<FieldInfo>& fields,
                    const BoundStatement& statement, bool isInsert);

// The row a successful INSERT stored, every field in the result's order, read back on the same
// connection: by the key when the insert gave all of it; else by the row the database just made
// (SQLite's last_insert_rowid(), the key column's sequence on PostgreSQL, LAST_INSERT_ID() on
// MySQL and MariaDB, @@IDENTITY on SQL Server); else by the inserted values. nullopt when no
// single row is found that way. Throws OdbcError.
[[nodiscard]] std::optional<std::vector<CellValue>> ReadBackInserted(Connection& connection, const WriteTarget& target,
                                                                     const std::vector<FieldInfo>& fields,
                                                                     const std::vector<std::pair<int, CellValue>>& inserted);

// The base-table name of a plain single-table SELECT (the name after FROM, without quotes),
// or empty for anything else (joins, unions, grouping, sub-selects).
[[nodiscard]] QString SingleTableOf(const QString& sql);

// Whether a result's records can be written back, and where: one base table, keyed by its
// primary key when the result holds all of it. Asks the driver (catalogue calls on the connection).
struct WriteDecision {
    std::unique_ptr<WriteTarget> target;
    QString readOnlyReason;   // empty when `target` is set
    // When not empty: the result's fields as the engine came to know them after the rows (base
    // tables and columns, nullability, serial columns); they take the place of those described.
    std::vector<FieldInfo> fields;
};
[[nodiscard]] WriteDecision DecideWriteTarget(Connection& connection, const QString& sql,
                                              const std::vector<FieldInfo>& fields);
