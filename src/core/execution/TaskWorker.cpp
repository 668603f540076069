/*
 * Runs posted jobs one at a time on a detached thread and brings each job's `done` back to the
 * owning object's thread. A shared Core holds the queue, the stop flag and the hand-over; the
 * thread keeps its own reference to it, so the Core outlives the TaskWorker. letGo() detaches the
 * Core, drops its waiting jobs and raises its flag, and stop() then starts a fresh Core and
 * thread. Each thread is entered in the WorkerRegistry and leaves it only after its loop returns.
 */
#include "execution/TaskWorker.h"

#include "execution/ThreadHandOver.h"
#include "execution/WorkerRegistry.h"

#include <QPointer>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct TaskWorker::Core {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::atomic<bool> stopJob{false};
    bool quit = false;
    QObject* owner = nullptr;   // null once let go
    ThreadHandOver handOver;    // what jobs hand back to the owner's thread

    explicit Core(QObject* ownerObject) : owner(ownerObject), handOver(ownerObject, "takeHandOver") {}

    void toOwner(std::function<void()> call) { handOver.post(std::move(call)); }

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return quit || !jobs.empty(); });
                if (quit)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                // Cleared before each job, so a stop raised for an earlier job does not end this
                // one.
                stopJob = false;
            }
            job();
        }
    }

    void end()
    {
        {
            const std::lock_guard guard(lock);
            owner = nullptr;
            quit = true;
            jobs.clear();
            handOver.letGo();
        }
        // Raised after quit is set, so the running job sees the flag, and when it returns the loop
        // finds quit and ends instead of waiting.
        stopJob = true;
        wake.notify_all();
    }
};

TaskWorker::TaskWorker(QObject* parent) : QObject(parent)
{
    start();
}

TaskWorker::~TaskWorker()
{
    letGo();
}

void TaskWorker::start()
{
    m_core = std::make_shared<Core>(this);
    // The registry holds only a weak pointer. It can still stop a thread that runs, but it never
    // keeps a Core alive on its own.
    m_key = WorkerRegistry::enter([weak = std::weak_ptr<Core>(m_core)] {
        if (const std::shared_ptr<Core> core = weak.lock())
            core->end();
    });
    std::thread([core = m_core, key = m_key] {
        core->run();
        WorkerRegistry::leave(key);
    }).detach();
}

void TaskWorker::letGo()
{
    if (!m_core)
        return;
    WorkerRegistry::letGo(m_key);
    m_core->end();
    m_core.reset();
    // The old Core's pending `done` calls were dropped with its hand-over, so none of them will
    // ever decrement the count.
    m_outstanding = 0;
}

void TaskWorker::takeHandOver()
{
    if (!m_core)
        return;
    const QPointer<TaskWorker> self(this);
    const std::shared_ptr<Core> core = m_core;
    // Hand-over calls stop as soon as a `done` deletes this object, which turns the QPointer null.
    // They also stop when a `done` calls stop(), which replaces m_core; the calls left belong to a
    // thread already let go.
    core->handOver.take([&self, &core] { return self && self->m_core == core; });
}

void TaskWorker::stop()
{
    letGo();
    start();
}

void TaskWorker::post(Work work, std::function<void()> done)
{
    if (!m_core)
        start();
    ++m_outstanding;
    // A raw pointer is enough because the job runs only on the thread, and the thread holds the
    // Core through its shared_ptr.
    Core* core = m_core.get();
    auto job = [core, work = std::move(work), done = std::move(done), self = this]() mutable {
        try {
            work(core->stopJob);
        } catch (...) {
            // A job reports its own failures; nothing escapes the worker thread.
        }
        core->toOwner([self, done = std::move(done)] {
            --self->m_outstanding;
            if (done)
                done();
        });
    };
    {
        const std::lock_guard guard(core->lock);
        core->jobs.push_back(std::move(job));
    }
    core->wake.notify_all();
}
