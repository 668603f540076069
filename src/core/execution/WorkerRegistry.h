#pragma once
// Every worker thread of the program, those of sessions (SessionWorker) and those of work that
// needs no session (TaskWorker), so that closing the program stops them all and waits for them.
#include <functional>

namespace WorkerRegistry {
// A worker thread begins; `stop` asks it to stop: cancel what runs, drop what waits, end. It may
// be called from any thread, also after the worker's owner let it go. Returns the worker's key.
[[nodiscard]] int enter(std::function<void()> stop);
// The worker's owner let it go: it ends on its own (after a call that cannot be interrupted).
void letGo(int key);
// The worker's thread ended.
void leave(int key);
// Asks every worker to stop, then waits for their threads, at most `milliseconds`; true when
// every one ended. A worker inside a call that cannot be interrupted (a login in a driver) may
// outlive the wait.
bool stopAll(int milliseconds);
// Waits, at most `milliseconds`, for every worker thread to end; true when they did.
bool waitForAll(int milliseconds);
// Waits, at most `milliseconds`, for the workers that were let go to end; true when they did.
bool waitForLetGo(int milliseconds);
// Worker threads running now.
[[nodiscard]] int running();
}   // namespace WorkerRegistry
