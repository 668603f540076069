#pragma once
// Every visible record and every field of a dataset as a table for the exporters: titles are
// the field names, cells the display texts, numbers are the numeric fields. This is what a
// grid's Save As writes when every record is selected.
#include "export/TableSource.h"

#include "dataset/FieldTypes.h"

class Dataset;

// Dates, times and timestamps as workbooks store them.
[[nodiscard]] TableSource::Kind ExportKindOf(Storage storage);

class DatasetTable : public TableSource {
public:
    explicit DatasetTable(const Dataset& dataset) : m_dataset(dataset) {}

    [[nodiscard]] int rowCount() const override;
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] QString title(int column) const override;
    [[nodiscard]] QString cell(int row, int column) const override;
    void appendCellUtf8(int row, int column, std::string& out) const override;
    [[nodiscard]] std::optional<double> number(int row, int column) const override;
    [[nodiscard]] bool isNumeric(int column) const override;
    [[nodiscard]] Kind kind(int column) const override;

private:
    const Dataset& m_dataset;
};
