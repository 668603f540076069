/*
 * Runs one statement synchronously through Session::run, with DatasetFiller as the result sink.
 * The filler passes each described result and each fetched block into the dataset, and keeps a
 * StatementTally of what each statement reported. Once run returns, the session is told of
 * completion, and the dataset is either marked as having no rows or finished with a write target
 * built from its fields.
 */
#include "db/SessionQuery.h"

#include "base/AppError.h"
#include "db/Session.h"

namespace {
// Fills a dataset on the thread that runs the statement.
class DatasetFiller final : public ResultSink {
public:
    // Holds references only; it lives for a single FillDataset call.
    DatasetFiller(Dataset& dataset, Session& session, const QString& sql) : m_dataset(dataset), m_session(session), m_sql(sql) {}
    void statementCounted(qint64 rows) override { tally.counted(rows); }
    void resultDescribed(const std::vector<FieldInfo>& fields, bool sameStatement) override
    {
        // Another result of the same statement is tallied as a restart, a new statement as a fresh
        // description.
        if (sameStatement)
            tally.restarted();
        else
            tally.described();
        described = true;
        m_dataset.beginFetch(&m_session, m_sql, fields, tally.entries());
    }
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&& columns) override
    {
        // The row count of a block is taken from its first column.
        if (!columns.empty())
            tally.fetched(columns.front().rows);
        m_dataset.appendBlocks(std::move(columns));
    }
    StatementTally tally;
    bool described = false;

private:
    Dataset& m_dataset;
    Session& m_session;
    const QString& m_sql;
};
}   // namespace

bool FillDataset(Dataset& dataset, Session& session, const QString& sql, const QStringList& textParameters)
{
    dataset.close();
    DatasetFiller filler(dataset, session, sql);
    // A cancel flag that stays false, so run is never asked to stop.
    const std::atomic<bool> never{false};
    try {
        session.run(StatementRequest{sql, textParameters}, filler, never);
    } catch (const AppError& e) {
        // On failure the error is reported, and the dataset is closed before rethrowing so that it
        // holds nothing.
        session.reportExecuteComplete(sql, false, e.message());
        dataset.close();
        throw;
    }
    session.reportExecuteComplete(sql, true, QString());
    // No result set was described: only the statement tally is kept.
    if (!filler.described) {
        dataset.setNoRows(sql, filler.tally.entries());
        return false;
    }
    dataset.setStatements(filler.tally.entries());
    // The write target is derived from the fields the dataset ended up with.
    dataset.endFetch(session.writeTarget(sql, [&] {
        std::vector<FieldInfo> fields;
        for (int i = 0; i < dataset.fieldCount(); ++i)
            fields.push_back(dataset.field(i));
        return fields;
    }()), QString());
    return true;
}
