#pragma once
// Runs one statement on a session's worker and hands its results, block by block, to the
// thread that owns this object. stop() cancels at any time: the database is asked to stop what
// it executes, and the fetch ends within one block. The rows of a result stop at the fetch
// memory budget. Destroying the object stops the statement without waiting for it (a statement
// still queued behind another job is dropped).
#include "dataset/RecordWriter.h"
#include "dataset/ResultSink.h"
#include "dataset/StatementCount.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class SessionWorker;

class BackgroundStatement : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Completed, Failed, Cancelled, OverBudget };

    // What arrived since the last take(): what the statements did so far (all of them, when it
    // changed), the fields of the result whose rows follow (a new result replaces the rows of
    // the one before), its blocks, the end.
    struct Delivery {
        std::optional<std::vector<StatementCount>> statements;
        std::optional<std::vector<FieldInfo>> fields;
        std::vector<std::vector<ColumnValues::SealedBlocks>> blocks;
        bool finished = false;
        Outcome outcome = Outcome::Completed;
        QString error;            // Failed: the database's message
        QStringList messages;     // what the server said beside the statements (notices)
        WriteDecision decision;   // with a result: where its rows can be written
        qint64 milliseconds = 0;  // from start to the end
    };

    explicit BackgroundStatement(QObject* parent = nullptr);
    ~BackgroundStatement() override;

    // Queues the statement on the worker's session (it runs after the jobs posted before it).
    // The worker must outlive this object.
    void start(SessionWorker& worker, StatementRequest request);
    // With `hold`, the worker waits after handing over a result's first rows until
    // firstRowsShown() (at most `atMostMs`): the owner draws them without the fetch beside it
    // on the machine's other core, which slowed the first page by a third. stop() and wait()
    // end a hold.
    void setHoldAfterFirstRows(bool hold, int atMostMs = kFirstRowsHoldMs)
    {
        m_holdFirstRows = hold;
        m_holdMs = atMostMs;
    }
    void firstRowsShown();
    void stop();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] std::int64_t rowsFetched() const;
    [[nodiscard]] Delivery take();
    // Waits for the worker to end (after stop(), or for a synchronous caller).
    void wait();

signals:
    // There is something to take(). Blocks that follow one another within kNoticeIntervalMs
    // are announced together; an owner that shows them as they come also polls take() at that
    // pace while the statement runs.
    void progressed();

public:
    static constexpr int kNoticeIntervalMs = 50;
    static constexpr int kFirstRowsHoldMs = 50;

private:
    Q_INVOKABLE void announceProgress() { emit progressed(); }

    struct State;
    class Sink;
    static void Run(const std::shared_ptr<State>& state, class Session* session, const StatementRequest& request);

    std::shared_ptr<State> m_state;
    SessionWorker* m_worker = nullptr;
    bool m_holdFirstRows = false;
    int m_holdMs = kFirstRowsHoldMs;
};
