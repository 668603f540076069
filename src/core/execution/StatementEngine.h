#pragma once
// The boundary between the program and a data engine: a statement runs, and its results are
// delivered, on the thread that calls run(); cancel() may be called from any other thread while
// it runs. The ODBC engine serves every driver; other engines implement the same interface.
#include "dataset/ColumnValues.h"
#include "dataset/RecordWriter.h"
#include "dataset/ResultFetcher.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

struct StatementRequest {
    QString sql;
    QStringList textParameters;   // bound to the "?" markers, in order
};

// Receives what a statement produces, in order, on the engine's thread.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    // A statement of the text that returned no rows, with the rows it changed (-1: unknown).
    virtual void statementCounted(qint64 rows) = 0;
    // A statement whose rows follow. Of the statements of a script that return rows, the last
    // one is shown: a later call replaces the result described before, and its rows. With
    // `sameStatement` the rows of the same statement start again from the first (described with
    // other fields, e.g. a column that turned out to hold values its declared type cannot).
    virtual void resultDescribed(const std::vector<FieldInfo>& fields, bool sameStatement) = 0;
    // Complete blocks of rows, one entry per field, in row order (only the last may be short).
    virtual void rowsFetched(std::vector<ColumnValues::SealedBlocks>&& columns) = 0;
};

enum class RunEnd {
    Completed,   // every row was delivered
    Stopped,     // the stop flag was raised: the rows delivered so far are all there is
};

class StatementEngine {
public:
    virtual ~StatementEngine() = default;
    // Runs the statement (all statements of a script, in order) and delivers what each did to
    // `sink`. The flag is looked at between blocks and statements. Throws on failure; what was delivered stays delivered.
    virtual RunEnd run(const StatementRequest& request, ResultSink& sink, const std::atomic<bool>& stop) = 0;
    // Asks the database to stop the statement run() is executing. Safe from any thread; does
    // nothing when nothing runs.
    virtual void cancel() = 0;
    // Whether, and where, the rows of a result can be written back. Called on the engine's
    // thread after run() returned.
    virtual WriteDecision writeTarget(const QString& sql, const std::vector<FieldInfo>& fields) = 0;
    // A short name for the status bar ("ODBC", "SQLite").
    [[nodiscard]] virtual QString name() const = 0;
};
