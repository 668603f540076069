/*
 * Holds one process-wide fetch budget in bytes, where zero means unset. When it is unset, the
 * budget comes from KESTRINE_FETCH_BUDGET_MB, or else a quarter of physical memory, or else 1 GiB.
 */
#include "execution/MemoryBudget.h"

#include <QByteArray>
#include <atomic>
#include <unistd.h>

namespace {
std::atomic<std::size_t> g_budget{0};

std::size_t DefaultBudget()
{
    bool ok = false;
    const qulonglong megabytes = qgetenv("KESTRINE_FETCH_BUDGET_MB").toULongLong(&ok);
    if (ok && megabytes > 0)
        return std::size_t(megabytes) << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t(1) << 30;
    return std::size_t(pages) * std::size_t(pageSize) / 4;
}
}   // namespace

std::size_t FetchMemoryBudget()
{
    const std::size_t set = g_budget.load();
    return set ? set : DefaultBudget();
}

void SetFetchMemoryBudget(std::size_t bytes)
{
    g_budget.store(bytes);
}
