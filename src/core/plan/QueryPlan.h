#pragma once
// A query plan as a tree, read from what each database says of a statement: PostgreSQL's
// EXPLAIN (FORMAT JSON), MariaDB's EXPLAIN/ANALYZE FORMAT=JSON and SQLite's EXPLAIN QUERY PLAN
// rows. Each node holds the operation, the object it works on and the figures the database
// gives; the nodes that cost most (PostgreSQL) or read most rows (MariaDB) are marked.
#include "db/DatabaseKind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class Session;

struct PlanNode {
    QString operation;   // "Seq Scan", "table", "SCAN orders"
    QString object;      // the table or index, where there is one
    QString detail;      // access type, condition, key, the rest in words
    std::optional<double> rows;         // estimated (PostgreSQL: plan rows; MariaDB: rows)
    std::optional<double> actualRows;   // with ANALYZE
    std::optional<double> cost;         // PostgreSQL: total cost
    std::optional<double> filtered;     // MariaDB: percent of rows left by the condition
    std::optional<double> milliseconds; // with ANALYZE
    int parent = -1;
    std::vector<int> children;
    bool marked = false;   // among the costliest / the most rows
};

struct QueryPlan {
    std::vector<PlanNode> nodes;   // parents before their children; roots have parent -1
    QString raw;                   // the plan as the database gave it
    int heaviest = -1;             // the node with the highest own cost, or the most rows
};

// The plan request for a statement on this kind of database; empty where there is none.
[[nodiscard]] QString PlanRequest(DatabaseKind kind, const QString& statement, bool analyze);
[[nodiscard]] bool CanExplain(DatabaseKind kind);
// Whether ANALYZE runs the statement there (PostgreSQL and MariaDB).
[[nodiscard]] bool CanAnalyze(DatabaseKind kind);

// Throws AppError on text that is not such a plan.
[[nodiscard]] QueryPlan ParsePostgresPlan(const QByteArray& json);
[[nodiscard]] QueryPlan ParseMariaDbPlan(const QByteArray& json);
struct SqlitePlanRow {
    int id = 0;
    int parent = 0;
    QString detail;
};
[[nodiscard]] QueryPlan ParseSqlitePlan(const QList<SqlitePlanRow>& rows);

// Asks the session for the plan of `statement`. With `analyze` the statement runs; one that
// changes data runs inside a transaction that is rolled back (a savepoint when one is open).
// Throws what the session throws.
[[nodiscard]] QueryPlan ExplainOn(Session& session, const QString& statement, bool analyze);

// The statement of a script that holds `position` (a character offset), as the session would
// run it (sql/SqlStatements.h); in the blanks after the last statement, that one.
[[nodiscard]] QString StatementAt(const QString& script, int position, SqlDialect dialect);
