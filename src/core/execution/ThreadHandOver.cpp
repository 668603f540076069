/*
 * Queues calls from worker threads under a lock and wakes the owner with one queued invocation per
 * batch. take() drains the batch on the owner's thread.
 */
#include "execution/ThreadHandOver.h"

#include <QMetaObject>

void ThreadHandOver::post(std::function<void()> call)
{
    const std::lock_guard guard(m_lock);
    if (!m_owner)
        return;
    m_calls.push_back(std::move(call));
    if (!m_woken) {
        m_woken = true;
        // By the method's name: Qt makes the call itself, nothing of it is written here.
        QMetaObject::invokeMethod(m_owner, m_takeMethod, Qt::QueuedConnection);
    }
}

void ThreadHandOver::take(const std::function<bool()>& ownerLives)
{
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard guard(m_lock);
        calls.swap(m_calls);
        // Cleared together with the swap, so a post made after this point wakes the owner again.
        // Calls run outside the lock and may post more.
        m_woken = false;
    }
    for (std::function<void()>& call : calls) {
        if (!ownerLives())
            return;
        call();
    }
}

void ThreadHandOver::letGo()
{
    const std::lock_guard guard(m_lock);
    m_owner = nullptr;
    m_calls.clear();
}
