#pragma once
// What a statement hands over while it runs: counts of statements without rows, the fields of
// a result and its rows, block by block, in order, on the thread that runs it.
#include "dataset/ColumnValues.h"
#include "dataset/FieldInfo.h"

#include <QString>
#include <QStringList>
#include <vector>

struct StatementRequest {
    QString sql;
    QStringList textParameters;   // bound to the "?" markers, in order
    bool manualCommit = false;    // run in the window's transaction (Session::runInTransaction)
};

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
    // A message the server sent beside the statement (a notice, a warning). Kept by default
    // nowhere.
    virtual void serverMessage(const QString& text) {}
};

enum class RunEnd {
    Completed,   // every row was delivered
    Stopped,     // the stop flag was raised: the rows delivered so far are all there is
};
