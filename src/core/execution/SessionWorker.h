#pragma once
// The one thread that touches a session: its login, statements, write-back, catalogue questions,
// one job at a time in the order they were posted. The thread that owns this object (the
// interface) never waits on the database: what a job finds comes back through a callback run on
// the owner's thread.
//
// Every worker is known to the WorkerRegistry, which stops them all when the program closes.
//
// A job that cannot be interrupted (a login inside a driver) can be given up: abandon() lets the
// thread and its session go, to end on their own; the worker goes on with a new thread and no
// session. Destroying the worker does the same: queued jobs are dropped, the running one is
// asked to stop and finishes alone, and the session is closed on its own thread.
#include "db/ConnectionProfile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Session;

class SessionWorker : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread with the session (null while none is open).
    using Work = std::function<void(Session* session)>;

    explicit SessionWorker(QObject* parent = nullptr);
    ~SessionWorker() override;

    // Queues `work`; `done`, when given, then runs on this object's thread (not when the worker
    // was destroyed or abandoned meanwhile).
    void post(Work work, std::function<void()> done = {});
    // Opens a session for the profile on the worker thread, in place of the one it held (which
    // is closed there). `done` gets the reason it failed, or an empty text; the worker then holds
    // no session.
    void login(const ConnectionProfile& profile, std::function<void(const QString& error)> done);
    // The same, then `work` on the new session; `done` gets the reason the login or the work
    // failed (what the work threw), or an empty text.
    void loginAndRun(const ConnectionProfile& profile, Work work, std::function<void(const QString& error)> done);
    // Closes the session (after the jobs queued before).
    void close();
    // Runs `work` on the worker thread after the jobs queued before it and waits for it; what
    // it throws is thrown here. For callers that must have the answer before they go on.
    void call(const Work& work);
    // Takes a session opened elsewhere (before any job of this worker uses it).
    void adopt(std::unique_ptr<Session> session);
    // Lets the running job, the queue and the session go (see above).
    void abandon();
    // Asks the session to stop the statement it runs. Safe from any thread; nothing when idle.
    void cancel();

    // Jobs posted whose `done` has not run yet (on the owner's thread).
    [[nodiscard]] bool busy() const { return m_outstanding > 0; }
    // Whether the worker holds an open session (as of the last job that ended).
    [[nodiscard]] bool hasSession() const;
    // The session's engine ("SQLite", "PostgreSQL", "MariaDB", "ODBC"), empty without one.
    [[nodiscard]] QString engineName() const;
    // A way for the worker's thread to run a call on this object's thread (a job's news); safe
    // from any thread, and nothing once the worker was let go.
    [[nodiscard]] std::function<void(std::function<void()>)> handOver() const;

private:
    // Runs what the worker's thread handed over (ThreadHandOver).
    Q_INVOKABLE void takeHandOver();

    struct Core;
    void startThread();
    void letGo();

    std::shared_ptr<Core> m_core;
    int m_outstanding = 0;
    int m_key = 0;   // in the WorkerRegistry
};
