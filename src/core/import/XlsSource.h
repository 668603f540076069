#pragma once
// An .xls (BIFF) worksheet as a record source, read through libfreexl, which loads the chosen
// sheet whole. Numbers become the shortest text that reads back as the same double; dates and
// times come as libfreexl writes them ("yyyy-MM-dd", "HH:mm:ss", to the second).
#include "import/RecordSource.h"

class XlsSource final : public RecordSource {
public:
    // Throws AppError when the file is not a readable workbook or has no such sheet.
    XlsSource(const QString& path, const SourceOptions& options);
    ~XlsSource() override;
    XlsSource(const XlsSource&) = delete;
    XlsSource& operator=(const XlsSource&) = delete;

    bool next(DelimitedRecord& record) override;
    [[nodiscard]] const QString& error() const override { return m_error; }
    [[nodiscard]] qint64 done() const override { return m_row; }
    [[nodiscard]] qint64 total() const override { return m_rows; }
    [[nodiscard]] QString placeOf(qint64 line, int field) const override;
    [[nodiscard]] bool ragged() const override { return true; }

private:
    const void* m_handle = nullptr;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
    unsigned m_row = 0;
    QString m_error;
};
