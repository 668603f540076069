#pragma once
// Imports a delimited text file into a table on a session of its own: the whole file in one
// transaction, so a row the database refuses leaves the table as it was (a table the import
// created is dropped again) and the message names the file line, the field count or the
// database's words.
#include "db/SchemaObjects.h"
#include "import/DelimitedReader.h"
#include "import/ImportColumns.h"

#include <QString>
#include <atomic>
#include <functional>

class Session;

struct DelimitedImportRequest {
    QString filePath;
    QString encoding;              // empty: detected from the file
    DelimitedFormat format{QChar(), u'"', false};   // a null delimiter is guessed from the first lines
    bool header = true;            // the first record names the columns
    QString nullText;              // besides the empty field (see ImportedValue)
    MapColumnsBy mapBy = MapColumnsBy::Name;   // without a header always by position
    SchemaObject table;            // its quotedName is used in statements
    bool create = false;           // create the table from the guessed column types
    bool emptyFirst = false;       // DELETE its rows first, inside the import's transaction
    GuessOptions guess;            // for a new table's types
};

struct ImportOutcome {
    bool succeeded = false;
    qint64 rows = 0;               // rows that landed (0 when it failed: nothing stays)
    qint64 line = 0;               // the file line a failure is about; 0 when none
    QString error;                 // why it failed, in the interface language
};

// `progress` is called now and then with the rows sent and the bytes read; `stop` gives the
// import up (nothing stays). Runs on the caller's thread.
ImportOutcome ImportDelimitedFile(Session& session, const DelimitedImportRequest& request,
                                  const std::function<void(qint64 rows, qint64 bytes)>& progress,
                                  const std::atomic<bool>& stop);

// Whether a column of this declared type takes text (CHAR, VARCHAR, TEXT, CLOB, STRING, ...).
[[nodiscard]] bool IsTextTypeName(const QString& typeName);
