#pragma once
// Calls handed from a worker's thread to the thread of the object that owns the worker. The
// calls wait in a queue under the hand-over's own lock, and the owner is woken by a queued call
// that carries nothing, so what a worker wrote before handing a call over is seen by the owner
// through that lock (ThreadSanitizer sees it too, which it cannot in Qt's own event queue).
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class ThreadHandOver {
public:
    // `owner` has a slot or Q_INVOKABLE method named `takeMethod` that calls take() on its thread.
    ThreadHandOver(QObject* owner, const char* takeMethod) : m_owner(owner), m_takeMethod(takeMethod) {}

    // From any thread: queues `call` for the owner's thread; nothing once the owner let go.
    void post(std::function<void()> call);
    // On the owner's thread: runs the calls queued so far, in order, while `ownerLives` says the
    // owner was not destroyed by one of them.
    void take(const std::function<bool()>& ownerLives);
    // The owner goes: calls queued and to come are dropped. From the owner's thread.
    void letGo();

private:
    std::mutex m_lock;
    QObject* m_owner;
    const char* m_takeMethod;
    std::deque<std::function<void()>> m_calls;
    bool m_woken = false;
};
