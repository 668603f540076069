#pragma once
// The column widths users gave result grids, by statement: a grid that shows the same statement
// again gets them back (when it has as many columns). Kept between runs by the layout keeper.
#include <QList>
#include <QPair>
#include <QString>

class ColumnWidthMemory {
public:
    static ColumnWidthMemory& instance();

    // The widths remembered for the statement, or none when they are for another column count.
    [[nodiscard]] QList<int> widthsFor(const QString& statement, int columns) const;
    void remember(const QString& statement, const QList<int>& widths);

    [[nodiscard]] const QList<QPair<QString, QList<int>>>& entries() const { return m_entries; }   // oldest first
    void setEntries(QList<QPair<QString, QList<int>>> entries) { m_entries = std::move(entries); }
    void clear() { m_entries.clear(); }

private:
    QList<QPair<QString, QList<int>>> m_entries;
};
