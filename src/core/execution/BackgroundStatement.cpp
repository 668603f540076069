#include "execution/BackgroundStatement.h"

#include "base/AppError.h"
#include "execution/MemoryBudget.h"

#include <QMetaObject>

#include <chrono>
#include <utility>

class BackgroundStatement::Sink final : public ResultSink {
public:
    explicit Sink(BackgroundStatement& owner) : m_owner(owner), m_budget(FetchMemoryBudget()) {}

    void statementCounted(qint64 rows) override
    {
        tally.counted(rows);
        m_owner.deliver([this](Delivery& d) { d.statements = tally.entries(); }, true);
    }
    void resultDescribed(const std::vector<FieldInfo>& fields, bool sameStatement) override
    {
        if (sameStatement)
            tally.restarted();
        else
            tally.described();
        this->fields = fields;
        m_bytes = 0;
        m_owner.m_rows = 0;
        m_firstRows = true;
        // Not announced by itself: the first rows follow at once as a rule, and a window shown
        // empty just before them lays out and paints twice. Rows that are slow to come find the
        // fields taken at the owner's next poll.
        m_owner.deliver([&](Delivery& d) {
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
            m_owner.m_rows += columns.front().rows;
            tally.fetched(columns.front().rows);
        }
        const bool first = std::exchange(m_firstRows, false);
        if (first && m_owner.m_holdFirstRows) {
            {
                const std::lock_guard lock(m_owner.m_lock);
                m_owner.m_firstRowsShown = false;
            }
            m_owner.deliver([&columns](Delivery& d) { d.blocks.push_back(std::move(columns)); }, true);
            m_owner.waitForFirstRowsShown();
        } else {
            m_owner.deliver([&columns](Delivery& d) { d.blocks.push_back(std::move(columns)); }, first);
        }
        if (m_bytes > m_budget) {
            m_owner.m_overBudget = true;
            m_owner.m_stop = true;
        }
    }
    StatementTally tally;
    std::vector<FieldInfo> fields;

private:
    BackgroundStatement& m_owner;
    std::size_t m_budget;
    std::size_t m_bytes = 0;
    bool m_firstRows = true;
};

BackgroundStatement::BackgroundStatement(QObject* parent) : QObject(parent) {}

BackgroundStatement::~BackgroundStatement()
{
    stop();
    join();
}

void BackgroundStatement::start(std::shared_ptr<StatementEngine> engine, StatementRequest request)
{
    stop();
    join();
    m_engine = std::move(engine);
    m_stop = false;
    m_overBudget = false;
    m_rows = 0;
    {
        const std::lock_guard lock(m_lock);
        m_pending = Delivery();
        m_notified = false;
        m_sinceNotice.start();   // what is not urgent waits its turn from the start
    }
    m_running = true;
    m_worker = std::thread([this, engine = m_engine, request = std::move(request)] {
        QElapsedTimer clock;
        clock.start();
        Sink sink(*this);
        Outcome outcome = Outcome::Completed;
        QString error;
        try {
            if (engine->run(request, sink, m_stop) == RunEnd::Stopped)
                outcome = m_overBudget ? Outcome::OverBudget : Outcome::Cancelled;
        } catch (const AppError& e) {
            outcome = m_stop ? (m_overBudget ? Outcome::OverBudget : Outcome::Cancelled) : Outcome::Failed;
            error = e.message();
        } catch (const std::exception& e) {
            outcome = Outcome::Failed;
            error = QString::fromUtf8(e.what());
        }
        WriteDecision decision;
        if (outcome != Outcome::Failed && !sink.fields.empty()) {
            try {
                decision = engine->writeTarget(request.sql, sink.fields);
            } catch (const AppError& e) {
                decision.readOnlyReason = e.message();
            }
        }
        const qint64 elapsed = clock.elapsed();
        m_running = false;
        deliver([&](Delivery& d) {
            d.finished = true;
            d.statements = sink.tally.entries();
            d.outcome = outcome;
            d.error = error;
            d.decision = std::move(decision);
            d.milliseconds = elapsed;
        }, true);
    });
}

void BackgroundStatement::deliver(const std::function<void(Delivery&)>& add, bool urgent)
{
    bool notify = false;
    {
        const std::lock_guard lock(m_lock);
        add(m_pending);
        // Rows that follow others closely wait for the next notice (or the owner's poll): a
        // wake-up of the owner per block costs more than the block on a busy machine.
        const bool due = urgent || m_sinceNotice.elapsed() >= kNoticeIntervalMs;
        notify = !m_notified && due;
        if (notify) {
            m_notified = true;
            m_sinceNotice.restart();
        }
    }
    if (notify)
        QMetaObject::invokeMethod(this, [this] { emit progressed(); }, Qt::QueuedConnection);
}

BackgroundStatement::Delivery BackgroundStatement::take()
{
    const std::lock_guard lock(m_lock);
    Delivery out = std::move(m_pending);
    m_pending = Delivery();
    m_notified = false;
    return out;
}

void BackgroundStatement::waitForFirstRowsShown()
{
    std::unique_lock lock(m_lock);
    m_firstRowsSeen.wait_for(lock, std::chrono::milliseconds(m_holdMs.load()),
                             [this] { return m_firstRowsShown || m_ownerWaits || m_stop.load(); });
    m_firstRowsShown = true;
}

void BackgroundStatement::firstRowsShown()
{
    {
        const std::lock_guard lock(m_lock);
        m_firstRowsShown = true;
    }
    m_firstRowsSeen.notify_all();
}

void BackgroundStatement::stop()
{
    if (!m_running)
        return;
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_firstRowsSeen.notify_all();
    if (m_engine)
        m_engine->cancel();
}

bool BackgroundStatement::isRunning() const
{
    return m_running;
}

void BackgroundStatement::wait()
{
    // An owner that waits for the end shows nothing meanwhile: no hold.
    {
        const std::lock_guard lock(m_lock);
        m_ownerWaits = true;
    }
    m_firstRowsSeen.notify_all();
    join();
    const std::lock_guard lock(m_lock);
    m_ownerWaits = false;
}

void BackgroundStatement::join()
{
    if (m_worker.joinable())
        m_worker.join();
}
