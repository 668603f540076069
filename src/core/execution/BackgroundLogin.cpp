/*
 * Runs a login and its work on a detached thread and reports back through a queued call to the
 * owning object. The owner and the thread share a Shared block. The thread posts only while the
 * block still names its owner, and abandon() clears that name under the block's lock. A global
 * count of running threads, changed under its own mutex, lets waitForAbandoned wait for all of
 * them.
 */
#include "execution/BackgroundLogin.h"

#include "base/AppError.h"
#include "db/OpenSession.h"
#include "db/Session.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// Logins whose worker still runs (abandoned or not), for the wait at exit.
std::mutex g_liveLock;
std::condition_variable g_liveChanged;
int g_live = 0;
}   // namespace

struct BackgroundLogin::Shared {
    std::mutex lock;
    QObject* owner = nullptr;   // null once abandoned
    QString error;
};

BackgroundLogin::BackgroundLogin(QObject* parent) : QObject(parent) {}

BackgroundLogin::~BackgroundLogin()
{
    abandon();
}

void BackgroundLogin::start(const QString& connectionString, Work work, SessionOptions options)
{
    // An earlier login is let go first, so its thread no longer posts to this object and its late
    // result cannot be taken for this one.
    abandon();
    m_error.clear();
    m_shared = std::make_shared<Shared>();
    m_shared->owner = this;
    m_running = true;
    {
        const std::lock_guard live(g_liveLock);
        // Counted before the thread exists, so a wait that starts at once still sees it.
        ++g_live;
    }
    std::thread([shared = m_shared, connectionString, work = std::move(work), options] {
        std::unique_ptr<Session> session;
        QString error;
        try {
            session = OpenSession(connectionString, options);
            // Without work, only the login itself is tried.
            if (work)
                work(*session);
        } catch (const AppError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        {
            const std::lock_guard lock(shared->lock);
            if (shared->owner) {
                shared->error = error;
                // The owner cannot go away while the lock is held; a queued call to an object
                // destroyed later is dropped by Qt.
                QMetaObject::invokeMethod(
                    shared->owner,
                    [owner = static_cast<BackgroundLogin*>(shared->owner), which = shared.get()] { owner->collect(which); },
                    Qt::QueuedConnection);
            }
        }
        session.reset();   // closed here, on the thread that opened it
        // Counted down only after the session is closed, so waitForAbandoned returns only once the
        // drivers are done with it.
        const std::lock_guard live(g_liveLock);
        --g_live;
        g_liveChanged.notify_all();
    }).detach();
}

void BackgroundLogin::collect(const Shared* which)
{
    // A call queued by an earlier login carries that login's block and is ignored here.
    if (!m_shared || m_shared.get() != which)
        return;
    {
        const std::lock_guard lock(m_shared->lock);
        if (m_shared->owner != this)
            return;
        m_error = m_shared->error;
        // Clearing the owner marks the result as taken, and the thread has already stopped
        // posting.
        m_shared->owner = nullptr;
    }
    m_shared.reset();
    m_running = false;
    emit finished();
}

void BackgroundLogin::abandon()
{
    if (m_shared) {
        const std::lock_guard lock(m_shared->lock);
        m_shared->owner = nullptr;
    }
    m_shared.reset();
    m_running = false;
}

bool BackgroundLogin::waitForAbandoned(int milliseconds)
{
    std::unique_lock live(g_liveLock);
    // Every running login counts, not just abandoned ones. False means some were still running at
    // the deadline.
    return g_liveChanged.wait_for(live, std::chrono::milliseconds(milliseconds), [] { return g_live == 0; });
}
