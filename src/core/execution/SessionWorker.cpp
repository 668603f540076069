/*
 * Runs every job of one session on a single detached thread that shares a Core with the worker
 * object through shared_ptr. Jobs queue in Core::jobs under its mutex and run in order, and their
 * callbacks return to the owner's thread through ThreadHandOver, which takeHandOver drains. letGo
 * stops the core: queued jobs are dropped, the session is asked to cancel, and the thread finishes
 * its running job and closes the session by itself. abandon then starts a fresh core. The
 * WorkerRegistry holds only a weak reference, so its stop reaches a core only while something
 * still owns it.
 */
#include "execution/SessionWorker.h"

#include "execution/ThreadHandOver.h"
#include "base/AppError.h"
#include "db/OpenSession.h"
#include "db/Session.h"
#include "execution/WorkerRegistry.h"

#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

struct SessionWorker::Core {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool quit = false;
    QObject* owner = nullptr;   // null once let go
    ThreadHandOver handOver;    // what jobs hand back to the owner's thread
    // The session: replaced and closed only on the worker thread, under the lock; read under
    // the lock for cancel() and the owner's questions.
    std::unique_ptr<Session> session;
    QString engine;

    // Calls handed over reach the owner through its invocable takeHandOver.
    explicit Core(QObject* ownerObject) : owner(ownerObject), handOver(ownerObject, "takeHandOver") {}

    // Runs `call` on the owner's thread unless the owner let this core go.
    void toOwner(std::function<void()> call) { handOver.post(std::move(call)); }

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                // quit is checked first, so a stop ends the loop even with jobs still queued.
                wake.wait(guard, [this] { return quit || !jobs.empty(); });
                if (quit)
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs outside the lock, so cancel(), stop() and the owner's questions are not held up
            // by a long job.
            job();
        }
        // The session is closed here, on the thread that used it.
        std::unique_ptr<Session> closing;
        {
            const std::lock_guard guard(lock);
            // The session is moved out under the lock and destroyed outside it, so a slow close
            // does not hold the lock that cancel() and the owner need.
            closing = std::move(session);
        }
        closing.reset();
    }

    // Cancels what runs, drops what waits and ends the thread; the owner hears nothing more.
    void stop()
    {
        {
            const std::lock_guard guard(lock);
            owner = nullptr;
            quit = true;
            // After this no handed-over call reaches the owner, which may be about to be
            // destroyed.
            handOver.letGo();
            jobs.clear();
            if (session)
                session->cancel();
        }
        wake.notify_all();
    }

    void replaceSession(std::unique_ptr<Session> next)
    {
        std::unique_ptr<Session> old;
        {
            const std::lock_guard guard(lock);
            old = std::move(session);
            session = std::move(next);
            // The engine name changes under the same lock as the session, so hasSession() and
            // engineName() agree with it.
            engine = session ? session->engineName() : QString();
        }
        old.reset();
    }
};

SessionWorker::SessionWorker(QObject* parent) : QObject(parent)
{
    startThread();
}

SessionWorker::~SessionWorker()
{
    letGo();
}

void SessionWorker::startThread()
{
    m_core = std::make_shared<Core>(this);
    m_key = WorkerRegistry::enter([weak = std::weak_ptr<Core>(m_core)] {
        if (const std::shared_ptr<Core> core = weak.lock())
            core->stop();
    });
    // The thread holds its own reference to the core, so the core outlives the worker until the
    // loop ends and the registry entry is removed.
    std::thread([core = m_core, key = m_key] {
        core->run();
        WorkerRegistry::leave(key);
    }).detach();
}

void SessionWorker::takeHandOver()
{
    if (!m_core)
        return;
    const QPointer<SessionWorker> self(this);
    // The core may go with a call that abandons or destroys the worker: held for the loop.
    const std::shared_ptr<Core> core = m_core;
    // Taking stops once a handed-over call destroyed the worker or replaced its core.
    core->handOver.take([&self, &core] { return self && self->m_core == core; });
}

std::function<void(std::function<void()>)> SessionWorker::handOver() const
{
    return [weak = std::weak_ptr<Core>(m_core)](std::function<void()> call) {
        if (const std::shared_ptr<Core> core = weak.lock())
            core->toOwner(std::move(call));
    };
}

void SessionWorker::abandon()
{
    letGo();
    startThread();
}

void SessionWorker::letGo()
{
    if (!m_core)
        return;
    WorkerRegistry::letGo(m_key);
    m_core->stop();
    m_core.reset();
    // The callbacks of the released core will never run, so the count starts again from zero.
    m_outstanding = 0;
}

void SessionWorker::post(Work work, std::function<void()> done)
{
    if (!m_core)
        startThread();
    ++m_outstanding;
    // A raw pointer is enough: the job runs on the thread that holds a shared_ptr to this core.
    Core* core = m_core.get();
    auto job = [core, work = std::move(work), done = std::move(done), self = this]() mutable {
        Session* session = nullptr;
        {
            const std::lock_guard guard(core->lock);
            session = core->session.get();
        }
        try {
            work(session);
        } catch (...) {
            // A job reports its own failures; nothing escapes the worker thread.
        }
        // done goes back also when work threw, so m_outstanding comes down for every job that ran.
        core->toOwner([self, done = std::move(done)] {
            --self->m_outstanding;
            if (done)
                done();
        });
    };
    {
        const std::lock_guard guard(m_core->lock);
        m_core->jobs.push_back(std::move(job));
    }
    m_core->wake.notify_all();
}

void SessionWorker::login(const ConnectionProfile& profile, std::function<void(const QString&)> done)
{
    loginAndRun(profile, {}, std::move(done));
}

void SessionWorker::loginAndRun(const ConnectionProfile& profile, Work work, std::function<void(const QString& error)> done)
{
    // Shared so the job can leave the failure text that the owner-side callback reads after it.
    auto error = std::make_shared<QString>();
    Core* core = m_core ? m_core.get() : nullptr;
    if (!core) {
        startThread();
        core = m_core.get();
    }
    post(
        [core, profile, error, work = std::move(work)](Session*) {
            // The old session is closed first, so a failed login leaves none.
            core->replaceSession(nullptr);
            try {
                core->replaceSession(OpenSession(profile));
                if (work) {
                    Session* session = nullptr;
                    {
                        const std::lock_guard guard(core->lock);
                        session = core->session.get();
                    }
                    work(session);
                }
            } catch (const AppError& e) {
                *error = e.message();
            } catch (const std::exception& e) {
                *error = QString::fromUtf8(e.what());
            }
        },
        [error, done = std::move(done)] {
            if (done)
                done(*error);
        });
}

void SessionWorker::close()
{
    if (!m_core)
        return;
    Core* core = m_core.get();
    post([core](Session*) { core->replaceSession(nullptr); });
}

void SessionWorker::call(const Work& work)
{
    if (!m_core)
        startThread();
    // work and finished are captured by reference; they stay alive because this call waits at
    // result.get() while the job uses them.
    std::promise<void> finished;
    std::future<void> result = finished.get_future();
    Core* core = m_core.get();
    {
        const std::lock_guard guard(core->lock);
        // Queued directly rather than through post: no callback, and m_outstanding is not raised,
        // so busy() does not count it.
        core->jobs.push_back([core, &work, &finished] {
            Session* session = nullptr;
            {
                const std::lock_guard inner(core->lock);
                session = core->session.get();
            }
            try {
                work(session);
                finished.set_value();
            } catch (...) {
                finished.set_exception(std::current_exception());
            }
        });
    }
    core->wake.notify_all();
    // Rethrows here, on the calling thread, what work threw.
    result.get();
}

void SessionWorker::adopt(std::unique_ptr<Session> session)
{
    Core* core = m_core.get();
    auto held = std::make_shared<std::unique_ptr<Session>>(std::move(session));
    {
        // Known at once to the owner's questions, before the job installs it.
        const std::lock_guard guard(core->lock);
        core->engine = *held ? (*held)->engineName() : QString();
    }
    post([core, held](Session*) { core->replaceSession(std::move(*held)); });
}

void SessionWorker::cancel()
{
    if (!m_core)
        return;
    // Under the core lock, so the session cannot be replaced or closed while it is being asked to
    // cancel.
    const std::lock_guard guard(m_core->lock);
    if (m_core->session)
        m_core->session->cancel();
}

bool SessionWorker::hasSession() const
{
    if (!m_core)
        return false;
    const std::lock_guard guard(m_core->lock);
    // Answers from the engine name, which adopt() sets before the session is installed.
    return !m_core->engine.isEmpty();
}

QString SessionWorker::engineName() const
{
    if (!m_core)
        return {};
    const std::lock_guard guard(m_core->lock);
    return m_core->engine;
}

