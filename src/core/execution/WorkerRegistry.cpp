/*
 * Keeps one entry per worker thread, keyed by a rising counter, with the stop call the worker gave
 * and whether its owner let it go. An entry goes only when its thread leaves, and leaving notifies
 * the condition variable that every wait uses. stopAll() calls each stop outside the lock, then
 * waits until the map is empty.
 */
#include "execution/WorkerRegistry.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace {
struct Worker {
    std::function<void()> stop;
    bool letGo = false;
};

struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, Worker> workers;
    int next = 0;
};

// Never destroyed: a worker that was let go may still end while the program exits.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Waits, at most `milliseconds`, until `done` holds under the registry's lock.
template <class Done>
bool WaitUntil(int milliseconds, Done done)
{
    Registry& r = TheRegistry();
    std::unique_lock guard(r.lock);
    return r.changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return done(r); });
}
}   // namespace

int WorkerRegistry::enter(std::function<void()> stop)
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    // Keys start at 1 and rise by one for each worker entered.
    const int key = ++r.next;
    r.workers.emplace(key, Worker{std::move(stop), false});
    return key;
}

void WorkerRegistry::letGo(int key)
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    if (const auto found = r.workers.find(key); found != r.workers.end())
        found->second.letGo = true;
}

void WorkerRegistry::leave(int key)
{
    Registry& r = TheRegistry();
    {
        const std::lock_guard guard(r.lock);
        r.workers.erase(key);
    }
    // This is the only notification. waitForLetGo still wakes in time because a let-go worker ends
    // only by leaving.
    r.changed.notify_all();
}

bool WorkerRegistry::stopAll(int milliseconds)
{
    Registry& r = TheRegistry();
    std::vector<std::function<void()>> stops;
    {
        const std::lock_guard guard(r.lock);
        for (const auto& [key, worker] : r.workers)
            stops.push_back(worker.stop);
    }
    // Outside the lock: a stop may end its worker, which leaves at once.
    for (const std::function<void()>& stop : stops)
        if (stop)
            stop();
    return waitForAll(milliseconds);
}

bool WorkerRegistry::waitForAll(int milliseconds)
{
    return WaitUntil(milliseconds, [](const Registry& r) { return r.workers.empty(); });
}

bool WorkerRegistry::waitForLetGo(int milliseconds)
{
    // True when no remaining entry is marked as let go; workers that are still owned do not count.
    // For example, with two owned workers running and the only let-go one already gone, it returns
    // true at once.
    return WaitUntil(milliseconds, [](const Registry& r) {
        for (const auto& [key, worker] : r.workers)
            if (worker.letGo)
                return false;
        return true;
    });
}

int WorkerRegistry::running()
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    return int(r.workers.size());
}
