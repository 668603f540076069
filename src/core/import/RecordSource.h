#pragma once
// The records of a file to import, whatever its type: delimited text, an .xlsx sheet or an .xls
// sheet. Each record is a row of fields as text; a workbook's empty cell is an absent field.
#include "import/DelimitedReader.h"

#include <QString>
#include <QStringList>
#include <memory>

enum class ImportFileType { Guess, Delimited, Xlsx, Xls };

// How a file is read; what is left empty or null is read from the file itself.
struct SourceOptions {
    ImportFileType type = ImportFileType::Guess;   // Guess: from the name's ending, else delimited
    QString encoding;                               // delimited: empty for detected
    DelimitedFormat format{QChar(), u'"', false};   // delimited: a null delimiter is guessed
    QString sheet;                                  // workbooks: empty for the first sheet
};

// What was found out about a file when it was opened, to show the user.
struct SourceDescription {
    ImportFileType type = ImportFileType::Delimited;
    QString encoding;          // delimited: the encoding read with
    QString encodingHow;       // "BOM", "UTF-8", "uchardet", "default" or "user"
    QChar delimiter;           // delimited: the delimiter read with
    QStringList sheets;        // workbooks: every sheet's name, in order
    QString sheet;             // workbooks: the sheet read
};

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The next record; false at the end or on an error (error() says which).
    virtual bool next(DelimitedRecord& record) = 0;
    [[nodiscard]] virtual const QString& error() const = 0;
    // For progress: how far reading has come, and how far it goes (0 when not known).
    [[nodiscard]] virtual qint64 done() const = 0;
    [[nodiscard]] virtual qint64 total() const = 0;
    // The place of a record's field in words: "Line 3" for text, "Sheet1!C7" for a cell (field
    // from 0; -1 names the record alone, "Sheet1 row 7").
    [[nodiscard]] virtual QString placeOf(qint64 line, int field) const = 0;
    // Whether records may be shorter than the header (a workbook's row ends at its last cell).
    [[nodiscard]] virtual bool ragged() const = 0;
    [[nodiscard]] const SourceDescription& description() const { return m_description; }

protected:
    SourceDescription m_description;
};

// The file's type as its name says: .xlsx/.xlsm, .xls, else delimited text.
[[nodiscard]] ImportFileType FileTypeOf(const QString& path, ImportFileType asked);

// Opens the file; throws AppError with a clear message when it cannot be read as the type asked
// (a missing file, a truncated zip, a binary file taken for text, a sheet that is not there).
[[nodiscard]] std::unique_ptr<RecordSource> OpenRecordSource(const QString& path, const SourceOptions& options);

// Which of a workbook's sheets to read: the one named (letter case aside when no name matches
// exactly), the first when none is named. Throws AppError for a workbook without sheets or
// without the one named, listing those it has.
[[nodiscard]] qsizetype ChooseSheet(const QStringList& sheets, const QString& asked, const QString& path);

// A workbook cell's name: column 0 row 7 is "A7", column 27 "AB7".
[[nodiscard]] QString CellName(int column, qint64 row);
// A place in a workbook: "Sheet1!C7", "'My sheet'!C7"; field -1 names the row ("Sheet1 row 7").
[[nodiscard]] QString WorkbookPlace(const QString& sheet, qint64 row, int field);
