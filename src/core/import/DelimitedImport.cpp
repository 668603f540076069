/*
 * Runs a delimited-text import against a Session inside one transaction. Inspect settles the
 * encoding and the delimiter from the file's head. A first DelimitedReader pass collects the
 * column names, from the header or as column_N, and when a table is to be created it feeds every
 * row to per-column type guessers. The table is then created or its columns are read, file columns
 * are mapped to fields, and a second pass from the file's start streams each row into a BulkLoad.
 * Any AppError rolls back and drops a table this call created, and the lines of the rows sent turn
 * a database row number back into a file line.
 */
#include "import/DelimitedImport.h"

#include "base/AppError.h"
#include "base/DatabaseError.h"
#include "db/Session.h"
#include "import/EncodingDetection.h"
#include "import/TypeGuess.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// Progress is reported after every this many rows sent (8192, 16384, ...) and once more after the
// commit.
constexpr qint64 kProgressEvery = 8192;

// What Inspect settles for one file: the encoding with the length of its byte-order mark, and the
// format with its delimiter filled in.
struct Opened {
    DetectedEncoding encoding;
    DelimitedFormat format;
};

// The file's encoding and delimiter as asked, or as its first bytes say.
Opened Inspect(QFile& file, const DelimitedImportRequest& request)
{
    Opened o;
    o.format = request.format;
    // peek leaves the read position where it was, so the readers made later still start at the
    // file's first byte, mark included.
    const QByteArray head = file.peek(1 << 16);
    o.encoding = DetectEncoding(head);
    // A requested encoding replaces the detected one with a mark length of 0, so no leading bytes
    // are skipped for it.
    if (!request.encoding.isEmpty())
        o.encoding = {request.encoding, 0, QStringLiteral("user")};
    if (o.format.delimiter.isNull()) {
        QStringDecoder decoder(o.encoding.name.toLatin1().constData());
        // The mark bytes are cut off before guessing; an encoding the decoder does not know gives
        // empty text, for which GuessDelimiter returns a comma.
        const QString text = decoder.isValid() ? decoder.decode(head.mid(o.encoding.byteOrderMark)) : QString();
        o.format.delimiter = GuessDelimiter(text, o.format.quote);
    }
    return o;
}

// Prefixes a message with the file line it is about, as in the "line N" messages below.
QString LineText(qint64 line, const QString& what)
{
    return OwnText("Line %1: %2", "第 %1 行：%2").arg(line).arg(what);
}
}   // namespace

// Matches by substring on the upper-cased name, so VARCHAR(20), NVARCHAR or MEDIUMTEXT count as
// text, and so does any other name that merely contains one of the words.
bool IsTextTypeName(const QString& typeName)
{
    const QString t = typeName.toUpper();
    for (const char* word : {"CHAR", "TEXT", "CLOB", "STRING", "NAME", "JSON", "XML", "UUID", "ENUM", "SET"})
        if (t.contains(QLatin1String(word)))
            return true;
    return t.isEmpty();   // SQLite: a column without a type takes any value
}

ImportOutcome ImportDelimitedFile(Session& session, const DelimitedImportRequest& request,
                                  const std::function<void(qint64, qint64)>& progress, const std::atomic<bool>& stop)
{
    ImportOutcome out;
    QFile file(request.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = OwnText("The file \"%1\" cannot be read: %2", "无法读取文件“%1”：%2").arg(request.filePath, file.errorString());
        return out;
    }
    const Opened opened = Inspect(file, request);
    const QString quote = session.identifierQuote();
    bool created = false;
    bool began = false;
    std::vector<qint64> recordLines;   // the file line of every row sent, for the database's "line N"
    try {
        // The file's columns, and for a new table their types from a first pass over every row.
        QStringList fileColumns;
        std::vector<ColumnTypeGuesser> guessers;
        {
            // The first pass reads every record only when a table is created; otherwise it stops
            // at the first data record, since only the names are needed.
            DelimitedReader reader(file, opened.encoding.name, opened.format, opened.encoding.byteOrderMark);
            DelimitedRecord record;
            bool first = true;
            while (reader.next(record)) {
                if (first && request.header) {
                    for (const DelimitedField& f : record.fields)
                        fileColumns << f.text;
                    first = false;
                    continue;
                }
                first = false;
                if (!request.create)
                    break;
                if (stop)
                    throw AppError(OwnText("The import was cancelled; nothing of it was kept.", "导入已取消；没有保留任何内容。"));
                // Guessers are added as wider records appear, so a column that first shows up late
                // has seen values only from that record on.
                while (guessers.size() < record.fields.size())
                    guessers.emplace_back(request.guess);
                for (std::size_t i = 0; i < record.fields.size(); ++i)
                    guessers[i].add(record.fields[i].text, record.fields[i].quoted);
                // Without a header the column count follows the widest record: records of 3 and
                // then 5 fields give column_1 to column_5. With a header, the header alone names
                // the columns.
                if (fileColumns.size() < qsizetype(record.fields.size()) && !request.header)
                    while (fileColumns.size() < qsizetype(record.fields.size()))
                        fileColumns << QStringLiteral("column_%1").arg(fileColumns.size() + 1);
            }
            if (!reader.error().isEmpty())
                throw AppError(reader.error());
            // Without a header or a new table the loop broke on the first record before counting
            // it, so a fresh reader from the start counts that record's fields.
            if (!request.header && !request.create) {
                // Without a header the columns are counted from the first record.
                file.seek(0);
                DelimitedReader again(file, opened.encoding.name, opened.format, opened.encoding.byteOrderMark);
                if (again.next(record))
                    for (std::size_t i = 0; i < record.fields.size(); ++i)
                        fileColumns << QStringLiteral("column_%1").arg(i + 1);
            }
        }
        if (fileColumns.isEmpty())
            throw AppError(OwnText("The file holds no records.", "文件中没有记录。"));

        // The target's fields.
        QStringList targetNames;
        std::vector<bool> targetIsText;
        if (request.create) {
            std::vector<NewColumn> columns;
            for (qsizetype i = 0; i < fileColumns.size(); ++i) {
                // A header column with no guesser, because no row was that wide, gets a default
                // ColumnGuess.
                const ColumnGuess g = std::size_t(i) < guessers.size() ? guessers[std::size_t(i)].guess() : ColumnGuess();
                // Dates that read both ways stop the import before any table exists, asking the
                // user for the order.
                if (g.dayMonthAmbiguous)
                    throw AppError(OwnText("The dates of column \"%1\" read as day-first and month-first alike (%2): "
                                           "say which.",
                                           "列“%1”的日期既可按日在前也可按月在前读取（%2）：请指定。")
                                       .arg(fileColumns[i], g.decidedBy));
                columns.push_back({fileColumns[i], g});
            }
            const QString statement = CreateTableStatement(session.databaseKind(), request.table.quotedName, columns, quote);
            session.execute(statement);
            // From here on a failure drops the table again in the outer catch.
            created = true;
            for (qsizetype i = 0; i < fileColumns.size(); ++i) {
                // The field is taken to have the trimmed file name when that name, quoted, occurs
                // in the statement; otherwise it is named column_N by position, e.g. an empty
                // third header gives column_3.
                const QString name = fileColumns[i].trimmed();
                targetNames << (statement.contains(QuoteIdentifier(name, quote)) && !name.isEmpty()
                                    ? name
                                    : QStringLiteral("column_%1").arg(i + 1));
                targetIsText.push_back(columns[std::size_t(i)].guess.type == ImportType::Text);
            }
        } else {
            for (const ColumnDefinition& c : session.columns(request.table)) {
                targetNames << c.name;
                targetIsText.push_back(IsTextTypeName(c.typeName));
            }
            if (targetNames.isEmpty())
                throw AppError(OwnText("The table %1 was not found, or has no columns.", "找不到表 %1，或该表没有列。")
                                   .arg(request.table.quotedName));
        }
        // A new table follows the file's order, and a headerless file has only positions, so both
        // map by position; map[i] is the target index of file column i, or negative when it is not
        // loaded.
        const std::vector<int> map = MapColumns(fileColumns, targetNames,
                                                request.create || !request.header ? MapColumnsBy::Position : request.mapBy);
        QStringList quotedColumns;
        std::vector<std::size_t> sources;   // the file column of each loaded column
        for (std::size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0) {
                quotedColumns << QuoteIdentifier(targetNames[map[i]], quote);
                sources.push_back(i);
            }
        if (quotedColumns.isEmpty())
            throw AppError(OwnText("No column of the file matches a field of %1.", "文件中没有与 %1 的字段相符的列。")
                               .arg(request.table.quotedName));

        // began tells the catch to roll back; a transaction already open on the session is used as
        // it is.
        session.beginTransactionIfNone();
        began = true;
        // The DELETE runs inside the import's transaction, so a failed import also brings the
        // deleted rows back.
        if (request.emptyFirst)
            session.execute(QStringLiteral("DELETE FROM ") + request.table.quotedName);

        // The second pass reads from the start again, skipping the byte-order mark as the first
        // pass did.
        file.seek(0);
        DelimitedReader reader(file, opened.encoding.name, opened.format, opened.encoding.byteOrderMark);
        std::unique_ptr<BulkLoad> load = session.beginBulkLoad(request.table.quotedName, quotedColumns);
        DelimitedRecord record;
        std::vector<std::optional<QString>> row(sources.size());
        // first skips the header record once; without a header it starts false and every record
        // loads.
        bool first = request.header;
        try {
            while (reader.next(record)) {
                if (first) {
                    first = false;
                    continue;
                }
                if (stop)
                    throw AppError(OwnText("The import was cancelled; nothing of it was kept.", "导入已取消；没有保留任何内容。"));
                // Every data record must have exactly the file's column count; a shorter or longer
                // one stops the import, naming its line and both counts.
                if (record.fields.size() != std::size_t(fileColumns.size()))
                    throw AppError(LineText(record.line, OwnText("%1 fields where the file has %2 columns.",
                                                                 "有 %1 个字段，而文件有 %2 列。")
                                                             .arg(record.fields.size())
                                                             .arg(fileColumns.size())));
                for (std::size_t c = 0; c < sources.size(); ++c)
                    row[c] = ImportedValue(record.fields[sources[c]], targetIsText[std::size_t(map[sources[c]])],
                                           request.nullText);
                // Pushed in the same order as add, so element k-1 holds the file line of the k-th
                // row sent.
                recordLines.push_back(record.line);
                load->add(row);
                if (progress && recordLines.size() % kProgressEvery == 0)
                    progress(qint64(recordLines.size()), reader.bytesRead());
            }
            if (!reader.error().isEmpty())
                throw AppError(reader.error());
            // finish lies inside the try, so a DatabaseError it throws is turned into a file line
            // like one from add.
            load->finish();
        } catch (const DatabaseError& e) {
            const qint64 row = load->rowOfError();
            // rowOfError counts rows from 1: row 3 maps to recordLines[2]; 0 or a row past those
            // sent gives no line, and the database's message goes out alone.
            const qint64 line = row > 0 && row <= qint64(recordLines.size()) ? recordLines[std::size_t(row - 1)] : 0;
            // The load is ended before the outer catch runs its ROLLBACK.
            load.reset();
            out.line = line;
            throw AppError(line > 0 ? LineText(line, e.message()) : e.message());
        }
        // The load is ended before COMMIT is sent on the same session.
        load.reset();
        session.execute(QStringLiteral("COMMIT"));
        began = false;
        out.rows = qint64(recordLines.size());
        out.succeeded = true;
        if (progress)
            progress(out.rows, reader.bytesRead());
    } catch (const AppError& e) {
        out.error = e.message();
        // Nothing stays after a failure, so no rows are reported even if some were sent.
        out.rows = 0;
        // Errors during cleanup are swallowed, so the message reported stays the one that ended
        // the import.
        try {
            if (began)
                session.execute(QStringLiteral("ROLLBACK"));
            // A table this import created goes again (on MariaDB CREATE TABLE has committed).
            if (created)
                session.execute(QStringLiteral("DROP TABLE ") + request.table.quotedName);
        } catch (const AppError&) {
        }
    }
    return out;
}
