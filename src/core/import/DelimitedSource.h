#pragma once
// Delimited text as a record source: the encoding and the delimiter read from the file's first
// 64 KiB unless given.
#include "import/RecordSource.h"

#include <QFile>

class DelimitedSource final : public RecordSource {
public:
    // Throws AppError when the file cannot be opened or does not look like text.
    DelimitedSource(const QString& path, const SourceOptions& options);
    bool next(DelimitedRecord& record) override { return m_reader->next(record); }
    [[nodiscard]] const QString& error() const override { return m_reader->error(); }
    [[nodiscard]] qint64 done() const override { return m_reader->bytesRead(); }
    [[nodiscard]] qint64 total() const override { return m_file.size(); }
    [[nodiscard]] QString placeOf(qint64 line, int field) const override;
    [[nodiscard]] bool ragged() const override { return false; }

private:
    QFile m_file;
    std::unique_ptr<DelimitedReader> m_reader;
};
