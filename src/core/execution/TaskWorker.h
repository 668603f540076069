#pragma once
// A thread for work that needs no database session: searching the SQL log, writing an export
// file, reading a file to import. Jobs run one at a time in the order they were posted; what a
// job finds comes back through `done`, run on the thread that owns this object. stop() asks the
// running job to stop (its flag) and drops the waiting ones. Destroying the object does the
// same without waiting; the thread ends on its own. Known to the WorkerRegistry, which stops it
// when the program closes.
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class TaskWorker : public QObject {
    Q_OBJECT
public:
    // Runs on the worker's thread; it looks at the flag now and then and returns when it is set.
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    explicit TaskWorker(QObject* parent = nullptr);
    ~TaskWorker() override;

    // Queues `work`; `done`, when given, then runs on this object's thread (not when the worker
    // was stopped or destroyed meanwhile).
    void post(Work work, std::function<void()> done = {});
    // Stops the running job and drops those waiting; the worker takes new jobs after it.
    void stop();
    // Jobs posted whose `done` has not run yet.
    [[nodiscard]] bool busy() const { return m_outstanding > 0; }

private:
    // Runs what the worker's thread handed over (ThreadHandOver).
    Q_INVOKABLE void takeHandOver();

    struct Core;
    void start();
    void letGo();

    std::shared_ptr<Core> m_core;
    int m_outstanding = 0;
    int m_key = 0;   // in the WorkerRegistry
};
