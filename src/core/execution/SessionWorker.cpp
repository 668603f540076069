#include "execution/SessionWorker.h"

#include "base/AppError.h"
#include "db/OpenSession.h"
#include "db/Session.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace {
// Worker threads still running (abandoned or not), for the wait at exit.
std::mutex g_liveLock;
std::condition_variable g_liveChanged;
int g_live = 0;
}   // namespace

struct SessionWorker::Core {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool quit = false;
    QObject* owner = nullptr;   // null once let go
    // The session: replaced and closed only on the worker thread, under the lock; read under
    // the lock for cancel() and the owner's questions.
    std::unique_ptr<Session> session;
    QString engine;

    // Runs `call` on the owner's thread unless the owner let this core go.
    void toOwner(std::function<void()> call)
    {
        const std::lock_guard guard(lock);
        if (owner)
            QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
    }

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return quit || !jobs.empty(); });
                if (quit)
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
        // The session is closed here, on the thread that used it.
        std::unique_ptr<Session> closing;
        {
            const std::lock_guard guard(lock);
            closing = std::move(session);
        }
        closing.reset();
    }

    void replaceSession(std::unique_ptr<Session> next)
    {
        std::unique_ptr<Session> old;
        {
            const std::lock_guard guard(lock);
            old = std::move(session);
            session = std::move(next);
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
    m_core = std::make_shared<Core>();
    m_core->owner = this;
    {
        const std::lock_guard live(g_liveLock);
        ++g_live;
    }
    std::thread([core = m_core] {
        core->run();
        const std::lock_guard live(g_liveLock);
        --g_live;
        g_liveChanged.notify_all();
    }).detach();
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
    {
        const std::lock_guard guard(m_core->lock);
        m_core->owner = nullptr;
        m_core->quit = true;
        m_core->jobs.clear();
        if (m_core->session)
            m_core->session->cancel();
    }
    m_core->wake.notify_all();
    m_core.reset();
    m_outstanding = 0;
}

void SessionWorker::post(Work work, std::function<void()> done)
{
    if (!m_core)
        startThread();
    ++m_outstanding;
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

void SessionWorker::login(const QString& connectionString, SessionOptions options, std::function<void(const QString&)> done)
{
    auto error = std::make_shared<QString>();
    Core* core = m_core ? m_core.get() : nullptr;
    if (!core) {
        startThread();
        core = m_core.get();
    }
    post(
        [core, connectionString, options, error](Session*) {
            core->replaceSession(nullptr);
            try {
                core->replaceSession(OpenSession(connectionString, options));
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

void SessionWorker::call(const Work& work)
{
    if (!m_core)
        startThread();
    std::promise<void> finished;
    std::future<void> result = finished.get_future();
    Core* core = m_core.get();
    {
        const std::lock_guard guard(core->lock);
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
    const std::lock_guard guard(m_core->lock);
    if (m_core->session)
        m_core->session->cancel();
}

bool SessionWorker::hasSession() const
{
    if (!m_core)
        return false;
    const std::lock_guard guard(m_core->lock);
    return !m_core->engine.isEmpty();
}

QString SessionWorker::engineName() const
{
    if (!m_core)
        return {};
    const std::lock_guard guard(m_core->lock);
    return m_core->engine;
}

bool SessionWorker::waitForAbandoned(int milliseconds)
{
    std::unique_lock live(g_liveLock);
    return g_liveChanged.wait_for(live, std::chrono::milliseconds(milliseconds), [] { return g_live == 0; });
}
