#pragma once
// A grid's selection as a table for exports and the clipboard: the rows from the union of the
// selected ranges, the visible columns from the union of their columns (selected records give
// every visible column, selected columns every record). Cells are read from the model when
// written, never copied.
#include "export/TableSource.h"

#include <QList>

class QTableView;

class GridSelection : public TableSource {
public:
    // The view's selected cells, or with `whole` every record and every shown column.
    explicit GridSelection(const QTableView* view, bool whole = false);

    [[nodiscard]] int rowCount() const override { return int(m_rows.size()); }
    [[nodiscard]] int columnCount() const override { return int(m_columns.size()); }
    [[nodiscard]] QString title(int column) const override;
    [[nodiscard]] QString cell(int row, int column) const override;
    void appendCellUtf8(int row, int column, std::string& out) const override;
    [[nodiscard]] std::optional<double> number(int row, int column) const override;
    [[nodiscard]] bool isNumeric(int column) const override;
    [[nodiscard]] Kind kind(int column) const override;

    [[nodiscard]] const QList<int>& rows() const { return m_rows; }
    [[nodiscard]] const QList<int>& columns() const { return m_columns; }
    // What kind of selection it is, for deleting.
    [[nodiscard]] bool wholeRecords() const { return m_wholeRecords; }
    [[nodiscard]] bool wholeColumns() const { return m_wholeColumns; }

private:
    const QTableView* m_view;
    const class Dataset* m_dataset = nullptr;   // behind the model, when cells can be read from it
    QList<int> m_rows;
    QList<int> m_columns;
    bool m_wholeRecords = false;
    bool m_wholeColumns = false;
};
