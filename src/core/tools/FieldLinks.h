#pragma once
// The links of the field mapping view: pairs of 0-based data rows of the source and target
// grids, built from the link mappings and removed one at a time.
#include <QLine>
#include <QList>
#include <QStringList>

class EtlMappingList;

class FieldLinks {
public:
    // `sourceNames` / `targetNames`: the grids' name column, row 0 (the header) first.
    void build(const EtlMappingList& links, const QStringList& sourceNames, const QStringList& targetNames);
    // Removes the first link between these data rows; false when there is none.
    bool remove(int sourceRow, int targetRow);
    [[nodiscard]] int count() const { return int(m_source.size()); }
    [[nodiscard]] QPair<int, int> link(int i) const { return {m_source[i], m_target[i]}; }

    // Row of the first cell equal to `name`, counting the header, minus one (-1 for "" or none).
    [[nodiscard]] static int FindRow(const QStringList& column, const QString& name);
    // The line drawn for a link: (203, 19 A + 75) to (312, 19 B + 75).
    [[nodiscard]] static QLine LinkLine(int sourceRow, int targetRow);

private:
    QList<int> m_source;
    QList<int> m_target;
};
