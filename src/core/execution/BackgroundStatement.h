#pragma once
// Runs one statement with an engine on a worker thread and hands its results, block by block,
// to the thread that owns this object. stop() cancels at any time: the database is asked to
// stop what it executes, and the fetch ends within one block. The rows of a result stop at the
// fetch memory budget. Destroying the object stops the statement and waits for the worker.
#include "dataset/StatementCount.h"
#include "execution/StatementEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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
        WriteDecision decision;   // with a result: where its rows can be written
        qint64 milliseconds = 0;  // from start to the end
    };

    explicit BackgroundStatement(QObject* parent = nullptr);
    ~BackgroundStatement() override;

    // Starts the statement. Nothing else may use the engine (or its connection) until the
    // delivery with `finished` was taken.
    void start(std::shared_ptr<StatementEngine> engine, StatementRequest request);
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
    [[nodiscard]] std::int64_t rowsFetched() const { return m_rows.load(); }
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
    class Sink;
    void deliver(const std::function<void(Delivery&)>& add, bool urgent = false);
    void join();

    std::shared_ptr<StatementEngine> m_engine;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_overBudget{false};
    std::atomic<bool> m_running{false};
    std::atomic<std::int64_t> m_rows{0};
    void waitForFirstRowsShown();
    std::atomic<bool> m_holdFirstRows{false};
    std::atomic<int> m_holdMs{kFirstRowsHoldMs};
    bool m_firstRowsShown = true;   // under m_lock
    bool m_ownerWaits = false;      // under m_lock
    std::condition_variable m_firstRowsSeen;
    mutable std::mutex m_lock;
    Delivery m_pending;
    bool m_notified = false;
    QElapsedTimer m_sinceNotice;
};
