#pragma once
// What one statement of a text did: changed rows (an INSERT, UPDATE, DDL...) or returned a
// result. Of the results, the last one is shown; the earlier ones only tell how many rows they had.
#include <QtGlobal>
#include <vector>

struct StatementCount {
    bool returnedRows = false;
    qint64 rows = -1;   // changed rows, or the rows of a result; -1 where the driver cannot tell
    friend bool operator==(const StatementCount&, const StatementCount&) = default;
};

// Follows the statements of a text as an engine reports them.
class StatementTally {
public:
    void counted(qint64 rows) { m_entries.push_back({false, rows}); }
    void described() { m_entries.push_back({true, 0}); }
    void fetched(qint64 rows)
    {
        if (!m_entries.empty() && m_entries.back().returnedRows)
            m_entries.back().rows += rows;
    }
    // The result being read starts again from its first row (same statement).
    void restarted()
    {
        if (!m_entries.empty() && m_entries.back().returnedRows)
            m_entries.back().rows = 0;
    }
    [[nodiscard]] const std::vector<StatementCount>& entries() const { return m_entries; }

private:
    std::vector<StatementCount> m_entries;
};

// The rows the statements without a result changed, together (-1s count as nothing).
[[nodiscard]] inline qint64 ChangedRows(const std::vector<StatementCount>& entries)
{
    qint64 total = 0;
    for (const StatementCount& e : entries)
        if (!e.returnedRows && e.rows > 0)
            total += e.rows;
    return total;
}

// Whether every statement returned a result (running the text again changes nothing).
[[nodiscard]] inline bool OnlyQueries(const std::vector<StatementCount>& entries)
{
    for (const StatementCount& e : entries)
        if (!e.returnedRows)
            return false;
    return true;
}
