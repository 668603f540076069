#include "tools/FieldLinks.h"

#include "tools/EtlObjects.h"

int FieldLinks::FindRow(const QStringList& column, const QString& name)
{
    for (int r = 0; r < column.size(); ++r)
        if (column[r] == name)
            return r - 1;
    return -2;   // not in the grid at all: no row
}

void FieldLinks::build(const EtlMappingList& links, const QStringList& sourceNames, const QStringList& targetNames)
{
    for (int i = 0; i < links.DirectCount(); ++i) {
        const EtlFieldMapping& e = links.DirectItem(i);
        const int s = FindRow(sourceNames, e.SourceField), t = FindRow(targetNames, e.TargetField);
        // A name the grids do not hold has no row: its link is not drawn.
        if (s < -1 || t < -1)
            continue;
        m_source << s;
        m_target << t;
    }
}

bool FieldLinks::remove(int sourceRow, int targetRow)
{
    for (int i = 0; i < m_source.size(); ++i)
        if (m_source[i] == sourceRow && m_target[i] == targetRow) {
            m_source.removeAt(i);
            m_target.removeAt(i);
            return true;
        }
    return false;
}

QLine FieldLinks::LinkLine(int sourceRow, int targetRow)
{
    return QLine(203, 19 * sourceRow + 75, 312, 19 * targetRow + 75);
}
