#pragma once
// An .xlsx worksheet as a record source. The sheet's XML is streamed out of the zip into a
// QXmlStreamReader a chunk at a time, so memory does not grow with the sheet; the shared-strings
// table is held whole (a workbook's texts are stored once each there). Numbers keep the text the
// workbook stores (the shortest that reads back as the same double); a number in a date or time
// style becomes "yyyy-MM-dd", "HH:mm:ss[.zzz]" or both.
#include "import/RecordSource.h"

#include <QXmlStreamReader>
#include <vector>

class XlsxSource final : public RecordSource {
public:
    // Throws AppError when the file is not a readable workbook or has no such sheet.
    XlsxSource(const QString& path, const SourceOptions& options);
    ~XlsxSource() override;
    XlsxSource(const XlsxSource&) = delete;
    XlsxSource& operator=(const XlsxSource&) = delete;

    bool next(DelimitedRecord& record) override;
    [[nodiscard]] const QString& error() const override { return m_error; }
    [[nodiscard]] qint64 done() const override { return m_done; }
    [[nodiscard]] qint64 total() const override { return m_total; }
    [[nodiscard]] QString placeOf(qint64 line, int field) const override;
    [[nodiscard]] bool ragged() const override { return true; }

    enum class CellStyle : unsigned char { Plain, Date, Time, DateTime };

private:
    QByteArray readWhole(const QString& member);
    bool feed();   // the next chunk of the sheet into the parser; false at its end
    bool fail(const QString& why);
    [[nodiscard]] DelimitedField cellField(const QString& type, int style, const QString& value) const;

    void* m_zip = nullptr;   // an unzFile
    QXmlStreamReader m_xml;
    std::vector<QString> m_sharedStrings;
    std::vector<CellStyle> m_styles;   // per cell format (the s attribute)
    bool m_date1904 = false;
    bool m_sheetOpen = false;
    bool m_sheetEnded = false;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_error;
};

// Whether a number format code shows a date, a time, both or neither ("yyyy-mm-dd", "h:mm",
// "0.00"); quoted text, [colour] and escaped characters do not count.
[[nodiscard]] XlsxSource::CellStyle StyleOfFormat(int builtInId, const QString& code);
// A serial day number of a workbook (1900 system unless `date1904`) as text in that style.
[[nodiscard]] QString SerialDateText(double serial, XlsxSource::CellStyle style, bool date1904);
