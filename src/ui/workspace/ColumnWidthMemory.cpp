/*
 * A single process-wide list of statement and widths pairs, kept oldest first and capped at
 * kRememberedStatements. remember moves a statement to the newest end, and widthsFor searches from
 * there.
 */
#include "workspace/ColumnWidthMemory.h"

#include "config/LayoutStore.h"

ColumnWidthMemory& ColumnWidthMemory::instance()
{
    static ColumnWidthMemory memory;
    return memory;
}

QList<int> ColumnWidthMemory::widthsFor(const QString& statement, int columns) const
{
    // Stops at the first (newest) match; a match with another column count gives an empty list
    // rather than searching older entries.
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (it->first == statement)
            return it->second.size() == columns ? it->second : QList<int>();
    return {};
}

void ColumnWidthMemory::remember(const QString& statement, const QList<int>& widths)
{
    if (statement.isEmpty() || widths.isEmpty())
        return;
    m_entries.removeIf([&](const QPair<QString, QList<int>>& e) { return e.first == statement; });
    m_entries.append({statement, widths});
    // Drops the oldest entries once the cap is passed.
    while (m_entries.size() > kRememberedStatements)
        m_entries.removeFirst();
}
