#include "execution/WorkerRegistry.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace {
std::mutex g_lock;
std::condition_variable g_changed;
struct Worker {
    std::function<void()> stop;
    bool letGo = false;
};
std::map<int, Worker> g_workers;
int g_next = 0;
}   // namespace

int WorkerRegistry::enter(std::function<void()> stop)
{
    const std::lock_guard guard(g_lock);
    const int key = ++g_next;
    g_workers.emplace(key, Worker{std::move(stop), false});
    return key;
}

void WorkerRegistry::letGo(int key)
{
    const std::lock_guard guard(g_lock);
    if (const auto found = g_workers.find(key); found != g_workers.end())
        found->second.letGo = true;
}

bool WorkerRegistry::waitForLetGo(int milliseconds)
{
    std::unique_lock guard(g_lock);
    return g_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [] {
        for (const auto& [key, worker] : g_workers)
            if (worker.letGo)
                return false;
        return true;
    });
}

void WorkerRegistry::leave(int key)
{
    {
        const std::lock_guard guard(g_lock);
        g_workers.erase(key);
    }
    g_changed.notify_all();
}

bool WorkerRegistry::stopAll(int milliseconds)
{
    std::vector<std::function<void()>> stops;
    {
        const std::lock_guard guard(g_lock);
        for (const auto& [key, worker] : g_workers)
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
    std::unique_lock guard(g_lock);
    return g_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [] { return g_workers.empty(); });
}

int WorkerRegistry::running()
{
    const std::lock_guard guard(g_lock);
    return int(g_workers.size());
}
