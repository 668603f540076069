#include "execution/BackgroundStatement.h"

#include "base/AppError.h"
#include "db/Session.h"
#include "execution/MemoryBudget.h"
#include "execution/SessionWorker.h"
#include "lang/LanguageText.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

// What the owner and the job share; it outlives the owner when a queued job runs after it.
struct BackgroundStatement::State {
    std::mutex lock;
    std::condition_variable changed;
    BackgroundStatement* owner = nullptr;   // null once the owner is gone
    enum class Phase { Idle, Queued, Running, Done } phase = Phase::Idle;
    std::atomic<bool> stop{false};
    std::atomic<bool> overBudget{false};
    std::atomic<std::int64_t> rows{0};
    bool holdFirstRows = false;
    int holdMs = kFirstRowsHoldMs;
    bool firstRowsShown = true;   // under lock
    bool ownerWaits = false;      // under lock
    Delivery pending;
    bool notified = false;
    QElapsedTimer sinceNotice;

    void deliver(const std::function<void(Delivery&)>& add, bool urgent = false)
    {
        const std::lock_guard guard(lock);
        add(pending);
        // Rows that follow others closely wait for the next notice (or the owner's poll): a
        // wake-up of the owner per block costs more than the block on a busy machine.
        const bool due = urgent || sinceNotice.elapsed() >= kNoticeIntervalMs;
        if (!notified && due && owner) {
            notified = true;
            sinceNotice.restart();
            // The news itself waits under the lock; the call carries nothing.
            QMetaObject::invokeMethod(owner, "announceProgress", Qt::QueuedConnection);
        }
    }

    void waitForFirstRowsShown()
    {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::milliseconds(holdMs),
                         [this] { return firstRowsShown || ownerWaits || stop.load() || !owner; });
        firstRowsShown = true;
    }
};

class BackgroundStatement::Sink final : public ResultSink {
public:
    explicit Sink(State& state) : m_state(state), m_budget(FetchMemoryBudget()) {}

    void statementCounted(qint64 rows) override
    {
        tally.counted(rows);
        m_state.deliver([this](Delivery& d) { d.statements = tally.entries(); }, true);
    }
    void resultDescribed(const std::vector<FieldInfo>& fields, bool sameStatement) override
    {
        if (sameStatement)
            tally.restarted();
        else
            tally.described();
        this->fields = fields;
        m_bytes = 0;
        m_state.rows = 0;
        m_firstRows = true;
        // Not announced by itself: the first rows follow at once as a rule, and a window shown
        // empty just before them lays out and paints twice. Rows that are slow to come find the
        // fields taken at the owner's next poll.
        m_state.deliver([&](Delivery& d) {
            d.statements = tally.entries();
            d.fields = fields;
            d.blocks.clear();   // rows of a result this one replaces
        });
    }
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&& columns) override
    {
        for (const ColumnValues::SealedBlocks& c : columns)
            m_bytes += c.bytes;
        if (!columns.empty()) {
            m_state.rows += columns.front().rows;
            tally.fetched(columns.front().rows);
        }
        const bool first = std::exchange(m_firstRows, false);
        if (first && m_state.holdFirstRows) {
            {
                const std::lock_guard guard(m_state.lock);
                m_state.firstRowsShown = false;
            }
            m_state.deliver([&columns](Delivery& d) { d.blocks.push_back(std::move(columns)); }, true);
            m_state.waitForFirstRowsShown();
        } else {
            m_state.deliver([&columns](Delivery& d) { d.blocks.push_back(std::move(columns)); }, first);
        }
        if (m_bytes > m_budget) {
            m_state.overBudget = true;
            m_state.stop = true;
        }
    }
    void serverMessage(const QString& text) override { messages << text; }

    StatementTally tally;
    std::vector<FieldInfo> fields;
    QStringList messages;

private:
    State& m_state;
    std::size_t m_budget;
    std::size_t m_bytes = 0;
    bool m_firstRows = true;
};

BackgroundStatement::BackgroundStatement(QObject* parent) : QObject(parent) {}

BackgroundStatement::~BackgroundStatement()
{
    // The statement is asked to stop and let go: it touches nothing of this object, and ends on
    // its worker (a driver that cannot be interrupted inside a call ends when the call does).
    stop();
    if (m_state) {
        const std::lock_guard guard(m_state->lock);
        m_state->owner = nullptr;
    }
}

void BackgroundStatement::start(SessionWorker& worker, StatementRequest request)
{
    stop();
    wait();
    if (m_state) {
        const std::lock_guard guard(m_state->lock);
        m_state->owner = nullptr;
    }
    m_state = std::make_shared<State>();
    m_state->owner = this;
    m_state->phase = State::Phase::Queued;
    m_state->holdFirstRows = m_holdFirstRows;
    m_state->holdMs = m_holdMs;
    m_state->sinceNotice.start();   // what is not urgent waits its turn from the start
    m_worker = &worker;
    worker.post([state = m_state, request = std::move(request)](Session* session) { Run(state, session, request); });
}

void BackgroundStatement::Run(const std::shared_ptr<State>& state, Session* session, const StatementRequest& request)
{
    {
        const std::lock_guard guard(state->lock);
        if (!state->owner || state->phase != State::Phase::Queued)
            return;   // given up before it started
        state->phase = State::Phase::Running;
    }
    QElapsedTimer clock;
    clock.start();
    Sink sink(*state);
    Outcome outcome = Outcome::Completed;
    QString error;
    if (state->stop) {
        outcome = Outcome::Cancelled;
    } else if (!session) {
        outcome = Outcome::Failed;
        error = OwnText("The connection is not open.", "连接未打开。");
    } else {
        try {
            if ((request.manualCommit ? session->runInTransaction(request, sink, state->stop)
                                       : session->run(request, sink, state->stop))
                == RunEnd::Stopped)
                outcome = state->overBudget ? Outcome::OverBudget : Outcome::Cancelled;
        } catch (const AppError& e) {
            outcome = state->stop ? (state->overBudget ? Outcome::OverBudget : Outcome::Cancelled) : Outcome::Failed;
            error = e.message();
        } catch (const std::bad_alloc&) {
            // Out of memory in the middle of the fetch: the rows kept so far stay.
            outcome = Outcome::OverBudget;
        } catch (const std::exception& e) {
            outcome = Outcome::Failed;
            error = QString::fromUtf8(e.what());
        }
    }
    WriteDecision decision;
    if (outcome != Outcome::Failed && !sink.fields.empty() && session) {
        try {
            decision = session->writeTarget(request.sql, sink.fields);
        } catch (const AppError& e) {
            decision.readOnlyReason = e.message();
        }
    }
    const qint64 elapsed = clock.elapsed();
    state->deliver(
        [&](Delivery& d) {
            d.finished = true;
            d.statements = sink.tally.entries();
            d.outcome = outcome;
            d.error = error;
            d.messages = sink.messages;
            d.decision = std::move(decision);
            d.milliseconds = elapsed;
        },
        true);
    {
        const std::lock_guard guard(state->lock);
        state->phase = State::Phase::Done;
    }
    state->changed.notify_all();
}

BackgroundStatement::Delivery BackgroundStatement::take()
{
    if (!m_state)
        return {};
    const std::lock_guard guard(m_state->lock);
    Delivery out = std::move(m_state->pending);
    m_state->pending = Delivery();
    m_state->notified = false;
    return out;
}

std::int64_t BackgroundStatement::rowsFetched() const
{
    return m_state ? m_state->rows.load() : 0;
}

void BackgroundStatement::firstRowsShown()
{
    if (!m_state)
        return;
    {
        const std::lock_guard guard(m_state->lock);
        m_state->firstRowsShown = true;
    }
    m_state->changed.notify_all();
}

void BackgroundStatement::stop()
{
    if (!m_state)
        return;
    {
        const std::lock_guard guard(m_state->lock);
        if (m_state->phase == State::Phase::Done || m_state->phase == State::Phase::Idle)
            return;
        m_state->stop = true;
    }
    m_state->changed.notify_all();
    if (m_worker)
        m_worker->cancel();
}

bool BackgroundStatement::isRunning() const
{
    if (!m_state)
        return false;
    const std::lock_guard guard(m_state->lock);
    return m_state->phase == State::Phase::Queued || m_state->phase == State::Phase::Running;
}

void BackgroundStatement::wait()
{
    if (!m_state)
        return;
    std::unique_lock guard(m_state->lock);
    // An owner that waits for the end shows nothing meanwhile: no hold.
    m_state->ownerWaits = true;
    m_state->changed.notify_all();
    // A statement still queued after a stop never needs its turn; one that was not stopped is
    // waited for until it has run.
    m_state->changed.wait(guard, [this] {
        return m_state->phase == State::Phase::Done || m_state->phase == State::Phase::Idle
               || (m_state->phase == State::Phase::Queued && m_state->stop.load());
    });
    m_state->ownerWaits = false;
}
