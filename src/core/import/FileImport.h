#pragma once
// Imports a file (delimited text, an .xlsx or an .xls sheet) into a table on a session of its
// own. By default the whole file goes in one transaction, so a row the database refuses leaves
// the table as it was (a table the import created is dropped again) and the message names the
// place in the file (line or cell), the field and the database's words. Two options trade that
// for other needs: bad rows skipped and written with their reasons to a rejected file, or a
// commit every N rows for files too large for one transaction.
#include "db/SchemaObjects.h"
#include "import/ImportColumns.h"
#include "import/RecordSource.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class Session;

// A column of the file as the user set it up: the field it fills (empty: skipped) and, for a
// new table, the type it gets.
struct ImportColumnChoice {
    QString target;
    std::optional<ColumnGuess> type;
};

struct ImportRequest {
    QString filePath;
    SourceOptions source;
    bool header = true;            // the first record names the columns
    QString nullText;              // besides the empty field (see ImportedValue)
    MapColumnsBy mapBy = MapColumnsBy::Name;   // without a header always by position
    std::vector<ImportColumnChoice> columns;   // per file column; empty: mapped by mapBy, types guessed
    SchemaObject table;            // its quotedName is used in statements
    bool create = false;           // create the table (from the guessed types unless given)
    bool emptyFirst = false;       // DELETE its rows first, inside the import's transaction
    GuessOptions guess;            // for a new table's types
    qint64 commitEvery = 0;        // commit after every N rows; 0 for the whole file in one transaction
    QString rejectedFile;          // not empty: bad rows are skipped and written there with their reasons
};

struct ImportOutcome {
    bool succeeded = false;        // it ran to the end (rows may have been rejected)
    qint64 rows = 0;               // rows that stayed in the table
    qint64 rejected = 0;           // rows written to the rejected file
    qint64 line = 0;               // the record (file line or sheet row) a failure is about; 0 when none
    qint64 resumeLine = 0;         // after a failure with commits: the first record not committed
    QString error;                 // why it failed, in the interface language
};

struct ImportProgress {
    qint64 rows = 0;               // rows sent so far
    qint64 done = 0;               // how far into the file (bytes, or rows of an .xls sheet)
    qint64 total = 0;              // how far it goes; 0 when not known
};

// `progress` is called now and then; `stop` gives the import up (what was committed stays).
// Runs on the caller's thread.
ImportOutcome ImportFile(Session& session, const ImportRequest& request,
                         const std::function<void(const ImportProgress&)>& progress, const std::atomic<bool>& stop);

// What a file holds, read for a preview: its description, the column names (from the header or
// column_N) and the first `records` records after the header. Throws AppError.
struct FilePreview {
    SourceDescription description;
    QStringList columns;
    std::vector<DelimitedRecord> records;
};
[[nodiscard]] FilePreview PreviewFile(const QString& path, const SourceOptions& options, bool header, int records = 200);

// The type of each column from every record of the file (a first pass over it). Throws AppError,
// also when stopped.
[[nodiscard]] std::vector<ColumnGuess> GuessFileColumns(const QString& path, const SourceOptions& options, bool header,
                                                        const GuessOptions& guess, const std::atomic<bool>& stop,
                                                        const std::function<void(qint64 done, qint64 total)>& progress = {});

// Whether a column of this declared type takes text (CHAR, VARCHAR, TEXT, CLOB, STRING, ...).
[[nodiscard]] bool IsTextTypeName(const QString& typeName);
// Whether it holds a date (DATE, DATETIME, TIMESTAMP, ...), and whether a number with a fraction.
[[nodiscard]] bool IsDateTypeName(const QString& typeName);
[[nodiscard]] bool IsNumberTypeName(const QString& typeName);
// Whether it holds bytes (BLOB, BYTEA, BINARY, VARBINARY, IMAGE, RAW).
[[nodiscard]] bool IsBytesTypeName(const QString& typeName);
// Bytes written in hexadecimal ("48656C6C6F", "0x00ff", "48 65"): the digits alone; none when
// the text is not that.
[[nodiscard]] std::optional<QString> HexDigits(const QString& text);

// The storage engine of a MariaDB/MySQL table when it keeps no transactions (MyISAM, Aria,
// MEMORY, ...): a failed import leaves the rows already loaded there. Empty for a transactional
// table and for every other database.
[[nodiscard]] QString NonTransactionalEngine(Session& session, const SchemaObject& table);
