/*
 * Imports a text file or workbook through a RecordSource into a table. PreviewFile and
 * GuessFileColumns read the file on their own to get names and column types. ImportFile settles
 * target fields and per-field conversions (date format, decimal comma, hexadecimal bytes). A
 * RecordPipe then reads and converts records on another thread while this thread feeds the rows to
 * a BulkLoad. Rows go into one transaction, or into batches committed every commitEvery rows, so a
 * failure after a commit keeps earlier batches and reports where to resume. With a rejected-rows
 * file, refused or ill-fitting rows are written there instead of ending the import.
 */
#include "import/FileImport.h"

#include "base/AppError.h"
#include "base/DatabaseError.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "import/RecordPipe.h"
#include "import/TypeGuess.h"
#include "lang/LanguageText.h"

#include <QFile>

namespace {
// Progress goes out after every this many records guessed or rows sent.
constexpr qint64 kProgressEvery = 8192;
// One name serves every row, since each savepoint is released or rolled back before the next is
// set.
const QString kRowSavepoint = QStringLiteral("kestrine_import_row");

QString AtPlace(const QString& place, const QString& what)
{
    return OwnText("%1: %2", "%1：%2").arg(place, what);
}

// Brings a record to the file's column count. A workbook row ends at its last cell, so a short
// one is padded with NULLs; a delimited record must have every field. Empty when it fits, else
// why not.
QString Fit(DelimitedRecord& record, qsizetype columns, const RecordSource& source)
{
    // For a workbook file of 5 columns, a 3-cell row gets two absent fields, and a 6-cell row
    // whose sixth cell is absent is cut back to 5. A value in the sixth is refused, naming that
    // cell's place.
    const std::size_t want = std::size_t(columns);
    if (record.fields.size() == want)
        return {};
    if (!source.ragged())
        return AtPlace(source.placeOf(record.line, -1),
                       OwnText("%1 fields where the file has %2 columns.", "有 %1 个字段，而文件有 %2 列。")
                           .arg(record.fields.size())
                           .arg(columns));
    for (std::size_t i = want; i < record.fields.size(); ++i)
        if (!record.fields[i].absent)
            return AtPlace(source.placeOf(record.line, int(i)),
                           OwnText("a value beyond the file's %1 columns.", "超出文件 %1 列之外的值。").arg(columns));
    // resize both pads with absent fields and drops trailing absent ones, so the record leaves
    // with exactly `columns` fields.
    record.fields.resize(want, DelimitedField{QString(), false, true});
    return {};
}

// The fields of the record a failure is about, read again from the file, for the message: "1,
// Bob, Rome" (long values cut); empty when it cannot be found.
QString RecordText(const QString& path, const SourceOptions& options, qint64 line)
{
    // Opens the file afresh and reads up to the line; a failure to open or read gives empty text,
    // and the message then goes out without the record.
    try {
        const std::unique_ptr<RecordSource> source = OpenRecordSource(path, options);
        DelimitedRecord record;
        while (source->next(record)) {
            if (record.line < line)
                continue;
            // Records come in line order, so passing the line means no record starts on it.
            if (record.line > line)
                return {};
            QStringList values;
            for (const DelimitedField& f : record.fields) {
                QString v = f.absent ? QStringLiteral("NULL") : f.text;
                v.replace(u'\n', u' ');
                // Each value is cut to 39 characters and an ellipsis when longer than 40, and the
                // joined text to 239 and an ellipsis when longer than 240.
                values << (v.size() > 40 ? v.left(39) + u'…' : v);
            }
            const QString text = values.join(QStringLiteral(", "));
            return text.size() > 240 ? text.left(239) + u'…' : text;
        }
    } catch (const AppError&) {
    }
    return {};
}

// Quotes a field only when it holds a comma, quote or line break, doubling the quotes inside: a"b
// becomes "a""b".
QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The rows an import skipped, with where they were and why, as comma-separated UTF-8 text:
// "place,reason" and then the record's fields as read (a quoted empty text stays "").
class RejectedFile {
public:
    RejectedFile(const QString& path, const QStringList& columns) : m_file(path)
    {
        // Truncate replaces what an earlier import left at this path.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(OwnText("The file for rejected rows \"%1\" cannot be written: %2", "无法写入被拒绝行的文件“%1”：%2")
                               .arg(path, m_file.errorString()));
        // The rows may hold anything the file did: readable by the user alone.
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QStringList header{QStringLiteral("place"), QStringLiteral("reason")};
        for (const QString& c : columns)
            header << CsvField(c);
        write(header);
    }
    void add(const QString& place, const QString& reason, const DelimitedRecord& record)
    {
        QStringList line{CsvField(place), CsvField(QString(reason).replace(u'\n', u' ').trimmed())};
        for (const DelimitedField& f : record.fields)
            line << (f.quoted && f.text.isEmpty() ? QStringLiteral("\"\"") : CsvField(f.text));
        write(line);
        ++m_rows;
    }
    // Closes the file; one that holds no row is removed again.
    void close()
    {
        m_file.close();
        if (m_rows == 0)
            m_file.remove();
    }
    // Removes the file whatever rows it holds; ImportFile calls this when nothing was committed.
    void discard()
    {
        m_file.close();
        m_file.remove();
    }

private:
    void write(const QStringList& fields)
    {
        // A failed write ends the import through AppError, like a database error would.
        if (m_file.write((fields.join(u',') + u'\n').toUtf8()) < 0)
            throw AppError(OwnText("The file for rejected rows cannot be written: %1", "无法写入被拒绝行的文件：%1").arg(m_file.errorString()));
    }
    QFile m_file;
    qint64 m_rows = 0;
};

// ODBC SQL type codes (sql.h), tried in order for each guessed type.
QList<int> OdbcTypesFor(ImportType type)
{
    // The codes in each list are tried in order until the driver knows one, e.g. an Integer column
    // takes BIGINT, else INTEGER.
    switch (type) {
    case ImportType::Integer: return {-5 /*BIGINT*/, 4 /*INTEGER*/};
    case ImportType::Decimal: return {3 /*DECIMAL*/, 2 /*NUMERIC*/};
    case ImportType::Double: return {8 /*DOUBLE*/, 6 /*FLOAT*/};
    case ImportType::Date: return {91 /*TYPE_DATE*/, 93 /*TYPE_TIMESTAMP*/};
    case ImportType::Time: return {92 /*TYPE_TIME*/};
    case ImportType::Timestamp: return {93 /*TYPE_TIMESTAMP*/};
    case ImportType::Bytes: return {-3 /*VARBINARY*/, -4 /*LONGVARBINARY*/};
    case ImportType::Text: return {-9 /*WVARCHAR*/, 12 /*VARCHAR*/, -10 /*WLONGVARCHAR*/, -1 /*LONGVARCHAR*/};
    }
    return {};
}

// A new table's types as the ODBC driver of a database the program has no names for lists them.
OwnTypeName DriverTypeNames(Session& session)
{
    // The session is captured by reference, so the function works only while that session lives.
    // It gives std::nullopt when the driver knows none of the codes for the guessed type.
    return [&session](const ColumnGuess& guess) -> std::optional<QString> {
        for (const int code : OdbcTypesFor(guess.type))
            if (const std::optional<DataTypeInfo> info = session.dataType(code))
                return TypeWithParameters(info->name, info->createParams, guess);
        return std::nullopt;
    };
}

QStringList ColumnNames(const DelimitedRecord& header)
{
    QStringList names;
    for (const DelimitedField& f : header.fields)
        names << f.text;
    return names;
}

// Adds column_N names by position up to count and never removes any: two names and a count of 4
// add column_3 and column_4.
void NameUnnamedColumns(QStringList& names, qsizetype count)
{
    while (names.size() < count)
        names << QStringLiteral("column_%1").arg(names.size() + 1);
}
}   // namespace

bool IsTextTypeName(const QString& typeName)
{
    const QString t = typeName.toUpper();
    // A substring test on the upper-cased name, so NVARCHAR(40) or TINYTEXT count as text, and so
    // does any other name that contains one of the words.
    for (const char* word : {"CHAR", "TEXT", "CLOB", "STRING", "NAME", "JSON", "XML", "UUID", "ENUM", "SET"})
        if (t.contains(QLatin1String(word)))
            return true;
    return t.isEmpty();   // SQLite: a column without a type takes any value
}

// Reads at most `records` data records after the header. The header names the columns, and the
// widest record read adds column_N names beyond it: header a,b and a 3-field record give a, b,
// column_3.
FilePreview PreviewFile(const QString& path, const SourceOptions& options, bool header, int records)
{
    const std::unique_ptr<RecordSource> source = OpenRecordSource(path, options);
    FilePreview preview;
    preview.description = source->description();
    DelimitedRecord record;
    bool first = header;
    std::size_t widest = 0;
    while (int(preview.records.size()) < records && source->next(record)) {
        if (first) {
            first = false;
            preview.columns = ColumnNames(record);
            continue;
        }
        widest = std::max(widest, record.fields.size());
        preview.records.push_back(record);
    }
    // A read error ends the preview instead of showing fewer records.
    if (!source->error().isEmpty())
        throw AppError(source->error());
    NameUnnamedColumns(preview.columns, qsizetype(widest));
    return preview;
}

// One pass over every record. The header only sizes the guesser list, so a header wider than its
// rows still gets a guess of no values per column, and absent workbook cells are guessed as empty
// text.
std::vector<ColumnGuess> GuessFileColumns(const QString& path, const SourceOptions& options, bool header,
                                          const GuessOptions& guess, const std::atomic<bool>& stop,
                                          const std::function<void(qint64, qint64)>& progress)
{
    const std::unique_ptr<RecordSource> source = OpenRecordSource(path, options);
    std::vector<ColumnTypeGuesser> guessers;
    DelimitedRecord record;
    bool first = header;
    qint64 count = 0;
    while (source->next(record)) {
        if (first) {
            first = false;
            while (guessers.size() < record.fields.size())
                guessers.emplace_back(guess);
            continue;
        }
        // Stop is checked once per record, so cancelling waits for at most one record.
        if (stop)
            throw AppError(OwnText("Reading the file was cancelled.", "读取文件已取消。"));
        while (guessers.size() < record.fields.size())
            guessers.emplace_back(guess);
        for (std::size_t i = 0; i < record.fields.size(); ++i)
            guessers[i].add(record.fields[i].absent ? QString() : record.fields[i].text, record.fields[i].quoted);
        if (progress && ++count % kProgressEvery == 0)
            progress(source->done(), source->total());
    }
    if (!source->error().isEmpty())
        throw AppError(source->error());
    std::vector<ColumnGuess> guesses;
    guesses.reserve(guessers.size());
    for (const ColumnTypeGuesser& g : guessers)
        guesses.push_back(g.guess());
    return guesses;
}

bool IsDateTypeName(const QString& typeName)
{
    const QString t = typeName.toUpper();
    // Substring matches cover DATETIME and TIMESTAMP WITH TIME ZONE too.
    return t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIMESTAMP"));
}

bool IsBytesTypeName(const QString& typeName)
{
    const QString t = typeName.toUpper();
    if (t.contains(QLatin1String("BINARY_")))   // Oracle's BINARY_FLOAT and BINARY_DOUBLE are numbers
        return false;
    // Any name holding one of these words counts, e.g. VARBINARY or LONGBLOB; RAW and LONG RAW
    // count only as whole names.
    for (const char* word : {"BLOB", "BYTEA", "BINARY", "IMAGE"})
        if (t.contains(QLatin1String(word)))
            return true;
    return t == u"RAW" || t == u"LONG RAW";
}

std::optional<QString> HexDigits(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    // Takes an optional 0x prefix in either case and spaces anywhere: "0x0A FF" gives "0AFF",
    // while "ABC" is refused for its odd count of 3 digits and "0xG1" for the G.
    const QStringView body = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? QStringView(text).mid(2) : QStringView(text);
    for (const QChar c : body) {
        if (c == u' ')
            continue;
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return std::nullopt;
        digits += c;
    }
    if (digits.size() % 2 != 0)
        return std::nullopt;
    return digits;
}

bool IsNumberTypeName(const QString& typeName)
{
    const QString t = typeName.toUpper();
    // DEC covers DECIMAL by substring; integer type names such as INT or BIGINT match none of the
    // words.
    for (const char* word : {"DEC", "NUMERIC", "NUMBER", "REAL", "FLOAT", "DOUBLE", "MONEY"})
        if (t.contains(QLatin1String(word)))
            return true;
    return false;
}

QString NonTransactionalEngine(Session& session, const SchemaObject& table)
{
    // Only MariaDB is asked; on other databases the answer is always empty.
    if (session.databaseKind() != DatabaseKind::MariaDb)
        return {};
    Dataset result;
    try {
        // The engine is returned only when information_schema marks it as without transactions; an
        // empty schema falls back to the current database, and any error gives empty.
        FillDataset(result, session,
                    QStringLiteral("SELECT t.ENGINE FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
                                   "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) "
                                   "AND t.TABLE_NAME = ? AND e.TRANSACTIONS <> 'YES'"),
                    {table.schema, table.name});
    } catch (const AppError&) {
        return {};
    }
    return result.recordCount() > 0 ? result.displayText(0, 0) : QString();
}

namespace {
// Why a column name cannot name a new table's column (a header line the file's whole text, say):
// PostgreSQL takes names of 63 bytes, MariaDB of 64 characters; no name here is longer than
// 1,024 characters. Empty when it can.
QString LongNameRefusal(DatabaseKind kind, const QString& name)
{
    // PostgreSQL counts UTF-8 bytes: a name of 40 Chinese characters is 120 bytes and is refused,
    // while MariaDB would count 40 and take it.
    const qsizetype length = kind == DatabaseKind::Postgres ? name.toUtf8().size() : name.size();
    const qsizetype most = kind == DatabaseKind::Postgres ? 63 : kind == DatabaseKind::MariaDb ? 64 : 1024;
    if (length <= most)
        return {};
    return OwnText("The column name \"%1…\" from the file's first line is %2 %3 long; the database takes at most %4. "
                   "Is the file's first line its header, and does the file break its lines? Nothing was imported.",
                   "文件第一行中的列名“%1…”长 %2 %3；数据库最多接受 %4。文件的第一行是标题行吗？文件有换行吗？没有导入任何内容。")
        .arg(name.left(40))
        .arg(length)
        .arg(kind == DatabaseKind::Postgres ? OwnText("bytes", "字节") : OwnText("characters", "个字符"))
        .arg(most);
}
}   // namespace

ImportOutcome ImportFile(Session& session, const ImportRequest& request,
                         const std::function<void(const ImportProgress&)>& progress, const std::atomic<bool>& stop)
{
    ImportOutcome out;
    const QString quote = session.identifierQuote();
    // A rejected-rows path switches the import to skip mode: bad rows are listed instead of ending
    // it.
    const bool skipBad = !request.rejectedFile.isEmpty();
    bool created = false;
    bool began = false;
    qint64 committed = 0;        // rows of the batches committed so far
    qint64 batchFirstLine = 0;   // the first record of the batch not yet committed
    std::unique_ptr<RecordSource> source;
    std::unique_ptr<RejectedFile> rejected;
    // Builds the error when it is thrown, so its text says whether earlier batches stay.
    const auto cancelled = [&] {
        return AppError(committed > 0 ? OwnText("The import was cancelled.", "导入已取消。")
                                      : OwnText("The import was cancelled; nothing of it was kept.", "导入已取消；没有保留任何内容。"));
    };
    try {
        // A read-only connection is refused before the file is opened.
        if (session.isReadOnly())
            throw AppError(OwnText("This connection is read-only: nothing can be imported into its tables.",
                                   "此连接为只读：不能向其中的表导入数据。"));
        // The file's columns, and for a new table their types (from a first pass over every row
        // unless the user has set them).
        const FilePreview head = PreviewFile(request.filePath, request.source, request.header, 1);
        QStringList fileColumns = head.columns;
        if (fileColumns.isEmpty())
            throw AppError(OwnText("The file holds no records.", "文件中没有记录。"));
        const bool workbook = head.description.type != ImportFileType::Delimited;
        // The user's choice for file column i, or null past the choices given.
        const auto choice = [&](qsizetype i) -> const ImportColumnChoice* {
            return std::size_t(i) < request.columns.size() ? &request.columns[std::size_t(i)] : nullptr;
        };

        QStringList targetNames;
        std::vector<bool> targetIsText;
        struct Form {
            QString dateFormat;
            bool decimalComma = false;
            bool bytes = false;   // hexadecimal in the file, bytes in the table
        };
        std::vector<Form> targetForms;   // how each field's values are brought to the database's form
        std::vector<int> map;
        if (request.create) {
            std::vector<ColumnGuess> guesses;
            // Types count as given only when each column the user keeps has one; one kept column
            // without a type sends the whole file through GuessFileColumns.
            const bool typesGiven = !request.columns.empty()
                                    && std::all_of(request.columns.begin(), request.columns.end(),
                                                   [](const ImportColumnChoice& c) { return c.target.isEmpty() || c.type; });
            if (typesGiven) {
                for (const ImportColumnChoice& c : request.columns)
                    guesses.push_back(c.type.value_or(ColumnGuess()));
            } else {
                guesses = GuessFileColumns(request.filePath, request.source, request.header, request.guess, stop,
                                           [&](qint64 done, qint64 total) {
                                               // During the guessing pass no rows are sent yet, so
                                               // progress reports 0 rows with the bytes read.
                                               if (progress)
                                                   progress({0, done, total});
                                           });
            }
            // Rows wider than the header get column_N names up to the guessers' count.
            NameUnnamedColumns(fileColumns, qsizetype(guesses.size()));
            std::vector<NewColumn> columns;
            map.assign(std::size_t(fileColumns.size()), -1);
            for (qsizetype i = 0; i < fileColumns.size(); ++i) {
                const ImportColumnChoice* c = choice(i);
                // An empty target skips the file column, and map stays -1 for it.
                if (c && c->target.isEmpty())
                    continue;
                const ColumnGuess g = std::size_t(i) < guesses.size() ? guesses[std::size_t(i)] : ColumnGuess();
                const QString name = c ? c->target : fileColumns[i];
                if (g.dayMonthAmbiguous)
                    throw AppError(OwnText("The dates of column \"%1\" read as day-first and month-first alike (%2): "
                                           "say which.",
                                           "列“%1”的日期既可按日在前也可按月在前读取（%2）：请指定。")
                                       .arg(name, g.decidedBy));
                // map holds the index into columns, which is also the index into targetNames built
                // below.
                map[std::size_t(i)] = int(columns.size());
                columns.push_back({name, g});
            }
            if (columns.empty())
                throw AppError(OwnText("Every column of the file is skipped.", "文件的每一列都被跳过了。"));
            // Every name is checked before anything is executed, so a too-long name leaves the
            // database untouched.
            for (const NewColumn& column : columns)
                if (const QString why = LongNameRefusal(session.databaseKind(), column.name); !why.isEmpty())
                    throw AppError(why);
            // Where the database undoes a CREATE TABLE with its transaction (SQLite, PostgreSQL),
            // the table is made inside the import's: a stopped or killed import leaves none.
            if (session.databaseKind() == DatabaseKind::Sqlite || session.databaseKind() == DatabaseKind::Postgres) {
                session.beginTransactionIfNone();
                began = true;
            }
            // Databases of kind Other take type names from the ODBC driver; the others get a
            // default OwnTypeName.
            const QString statement = CreateTableStatement(session.databaseKind(), request.table.quotedName, columns, quote,
                                                           session.databaseKind() == DatabaseKind::Other
                                                               ? DriverTypeNames(session)
                                                               : OwnTypeName());
            session.execute(statement);
            created = true;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const QString name = columns[i].name.trimmed();
                // Each new field is taken to have the trimmed name when that name, quoted, occurs
                // in the statement, else column_N by position.
                targetNames << (statement.contains(QuoteIdentifier(name, quote)) && !name.isEmpty()
                                    ? name
                                    : QStringLiteral("column_%1").arg(i + 1));
                const ColumnGuess& g = columns[i].guess;
                targetIsText.push_back(g.type == ImportType::Text);
                const bool dated = g.type == ImportType::Date || g.type == ImportType::Timestamp;
                const bool numeric = g.type == ImportType::Decimal || g.type == ImportType::Double;
                // A new column gets its guessed date format when it is dated, and a decimal comma
                // only when it is Decimal or Double and the guess options ask for one.
                targetForms.push_back({dated ? g.dateFormat : QString(), numeric && request.guess.decimalComma,
                                       g.type == ImportType::Bytes});
            }
        } else {
            for (const ColumnDefinition& c : session.columns(request.table)) {
                targetNames << c.name;
                targetIsText.push_back(IsTextTypeName(c.typeName));
                // For an existing table the forms come from declared type names, and every date
                // field shares the one date format in the request's guess options.
                targetForms.push_back({IsDateTypeName(c.typeName) ? request.guess.dateFormat : QString(),
                                       IsNumberTypeName(c.typeName) && request.guess.decimalComma,
                                       IsBytesTypeName(c.typeName)});
            }
            if (targetNames.isEmpty())
                throw AppError(OwnText("The table %1 was not found, or has no columns.", "找不到表 %1，或该表没有列。")
                                   .arg(request.table.quotedName));
            // A workbook's rows without a header are as wide as their last cell: as many
            // columns as the table has fields.
            if (workbook && !request.header)
                NameUnnamedColumns(fileColumns, targetNames.size());
            // User choices map by target name, and a name the table lacks stops the import;
            // without choices MapColumns decides, by position when there is no header.
            if (!request.columns.empty()) {
                map.assign(std::size_t(fileColumns.size()), -1);
                for (qsizetype i = 0; i < fileColumns.size(); ++i) {
                    const ImportColumnChoice* c = choice(i);
                    if (!c || c->target.isEmpty())
                        continue;
                    const qsizetype field = targetNames.indexOf(c->target);
                    if (field < 0)
                        throw AppError(OwnText("The table %1 has no field \"%2\".", "表 %1 中没有字段“%2”。")
                                           .arg(request.table.quotedName, c->target));
                    map[std::size_t(i)] = int(field);
                }
            } else {
                map = MapColumns(fileColumns, targetNames, request.header ? request.mapBy : MapColumnsBy::Position);
            }
        }
        QStringList quotedColumns;
        std::vector<std::size_t> sources;   // the file column of each loaded column
        std::vector<bool> binary;           // whether each loaded column takes bytes
        for (std::size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0) {
                quotedColumns << QuoteIdentifier(targetNames[map[i]], quote);
                sources.push_back(i);
                binary.push_back(targetForms[std::size_t(map[i])].bytes);
            }
        if (quotedColumns.isEmpty())
            throw AppError(OwnText("No column of the file matches a field of %1.", "文件中没有与 %1 的字段相符的列。")
                               .arg(request.table.quotedName));
        // The rejected file is opened before any row is loaded, so a path that cannot be written
        // stops the import early.
        if (skipBad)
            rejected = std::make_unique<RejectedFile>(request.rejectedFile, fileColumns);

        // Records are read and converted on a thread of their own while the database takes
        // the rows before them.
        const auto convert = [&](DelimitedRecord& record, std::optional<QString>* values) -> QString {
            if (QString misfit = Fit(record, fileColumns.size(), *source); !misfit.isEmpty())
                return misfit;
            for (std::size_t c = 0; c < sources.size(); ++c) {
                const std::size_t target = std::size_t(map[sources[c]]);
                values[c] = ImportedValue(record.fields[sources[c]], targetIsText[target], request.nullText);
                const Form& form = targetForms[target];
                // Bytes fields take hexadecimal text, sent as bare digits: "0x0a 0b" goes as
                // "0a0b".
                if (values[c] && form.bytes) {
                    std::optional<QString> hex = HexDigits(*values[c]);
                    if (!hex)
                        return AtPlace(source->placeOf(record.line, int(sources[c])),
                                       OwnText("\"%1\" is not bytes in hexadecimal (two digits a byte).",
                                               "“%1”不是十六进制的字节（每字节两位）。")
                                           .arg(values[c]->left(40)));
                    values[c] = std::move(hex);
                } else if (values[c] && (form.decimalComma || !form.dateFormat.isEmpty())) {
                    values[c] = DatabaseForm(*values[c], form.dateFormat, form.decimalComma);
                }
            }
            return {};
        };
        // This source answers placeOf and ragged for messages; the pipe reads the file through its
        // own source.
        source = OpenRecordSource(request.filePath, request.source);
        RecordPipe pipe(OpenRecordSource(request.filePath, request.source), request.header, binary, !skipBad, skipBad,
                        convert, stop);
        // With SQLite or PostgreSQL and a new table, the transaction begun before CREATE TABLE is
        // the one used here.
        session.beginTransactionIfNone();
        began = true;
        if (request.emptyFirst)
            session.execute(QStringLiteral("DELETE FROM ") + request.table.quotedName);
        // Skip mode uses a row-by-row load whose add is wrapped in a savepoint below; otherwise a
        // bulk load.
        const auto startLoad = [&] {
            return skipBad ? session.beginRowByRowLoad(request.table.quotedName, quotedColumns, binary)
                           : session.beginBulkLoad(request.table.quotedName, quotedColumns, binary);
        };
        std::unique_ptr<BulkLoad> load = startLoad();
        std::vector<qint64> recordLines;   // the record of every row sent in this batch, for the database's "row N"
        qint64 landed = 0;                 // skip mode: rows of this batch the database took
        qint64 sent = 0;
        PipedRows rows;
        BulkRow row(sources.size());
        try {
            bool reading = true;
            // Each pipe.next hands over a batch of records already converted, which are all
            // processed before the pipe's stop, error and end flags are read.
            while (reading && pipe.next(rows)) {
                for (std::size_t r = 0; r < rows.lines.size(); ++r) {
                    if (stop)
                        throw cancelled();
                    const qint64 line = rows.lines[r];
                    // batchFirstLine is the first record of the batch not yet committed, kept for
                    // the resume line.
                    if (batchFirstLine == 0)
                        batchFirstLine = line;
                    if (!rows.misfits[r].isEmpty()) {
                        // Without skip mode a misfit ends the import, and out.line names its line.
                        if (!skipBad) {
                            out.line = line;
                            throw AppError(rows.misfits[r]);
                        }
                        rejected->add(source->placeOf(line, -1), rows.misfits[r], rows.records[r]);
                        ++out.rejected;
                        continue;
                    }
                    for (std::size_t c = 0; c < row.size(); ++c) {
                        // Values sit in rows.text as (start, length) spans, each row's columns
                        // side by side: with 3 columns, row 2's second value is span 7; a negative
                        // length is NULL.
                        const auto [start, length] = rows.spans[r * row.size() + c];
                        row[c] = length < 0 ? std::nullopt
                                            : std::optional<QByteArrayView>(QByteArrayView(rows.text.constData() + start, length));
                    }
                    // The line is pushed before add, so rowOfError's count lines up with it; in
                    // skip mode rows refused at their savepoint are pushed too.
                    recordLines.push_back(line);
                    if (skipBad) {
                        // Each row gets its own savepoint: a refused row is rolled back to it
                        // alone, listed in the rejected file, and the transaction goes on.
                        session.execute(QStringLiteral("SAVEPOINT ") + kRowSavepoint);
                        try {
                            load->add(row);
                            session.execute(QStringLiteral("RELEASE SAVEPOINT ") + kRowSavepoint);
                            ++landed;
                        } catch (const DatabaseError& e) {
                            session.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kRowSavepoint);
                            rejected->add(source->placeOf(line, -1), e.message(), rows.records[r]);
                            ++out.rejected;
                        }
                    } else {
                        load->add(row);
                    }
                    if (progress && ++sent % kProgressEvery == 0)
                        progress({committed + qint64(recordLines.size()), rows.done, rows.total});
                    // With commitEvery 1000, a commit follows each 1000 rows sent, then a new
                    // transaction and load start at once; in skip mode committed grows only by the
                    // rows that landed.
                    if (request.commitEvery > 0 && qint64(recordLines.size()) >= request.commitEvery) {
                        load->finish();
                        load.reset();
                        session.execute(QStringLiteral("COMMIT"));
                        began = false;
                        committed += skipBad ? landed : qint64(recordLines.size());
                        recordLines.clear();
                        landed = 0;
                        // Reset so the next record starts the next batch's resume line.
                        batchFirstLine = 0;
                        session.beginTransactionIfNone();
                        began = true;
                        load = startLoad();
                    }
                }
                if (rows.stopped)
                    throw cancelled();
                if (!rows.error.isEmpty())
                    throw AppError(rows.error);
                // The pipe's end flag ends the loop once its last batch is processed.
                reading = !rows.end;
            }
            load->finish();
        } catch (const DatabaseError& e) {
            // load is empty when the failure came between batches, after the old load was ended,
            // so no line is named.
            const qint64 bad = load ? load->rowOfError() : 0;
            const qint64 line = bad > 0 && bad <= qint64(recordLines.size()) ? recordLines[std::size_t(bad - 1)] : 0;
            load.reset();
            out.line = line;
            if (line == 0)
                throw AppError(e.message());
            // The message names the place and adds the record's fields, read again from the file.
            QString message = AtPlace(source->placeOf(line, -1), e.message());
            if (const QString values = RecordText(request.filePath, request.source, line); !values.isEmpty())
                message += u' ' + OwnText("(the record: %1)", "（该记录：%1）").arg(values);
            throw AppError(message);
        }
        load.reset();
        session.execute(QStringLiteral("COMMIT"));
        began = false;
        committed += skipBad ? landed : qint64(recordLines.size());
        out.rows = committed;
        out.succeeded = true;
        // A rejected file that holds no row is removed on close.
        if (rejected)
            rejected->close();
        if (progress)
            progress({out.rows, rows.done, rows.total});
    } catch (const AppError& e) {
        out.error = e.message();
        // rows keeps what earlier batches committed; only the failed batch is lost.
        out.rows = committed;
        try {
            if (began)
                session.execute(QStringLiteral("ROLLBACK"));
            // A table this import created goes again unless rows of it were committed (on
            // MariaDB CREATE TABLE has committed itself).
            if (created && committed == 0)
                session.execute(QStringLiteral("DROP TABLE ") + request.table.quotedName);
        } catch (const AppError&) {
        }
        // Rows listed as rejected are kept only when committed rows stay in the table; otherwise
        // the file is removed.
        if (rejected) {
            if (committed == 0)
                rejected->discard();
            else
                rejected->close();
        }
        if (committed > 0 && batchFirstLine > 0) {
            out.resumeLine = batchFirstLine;
            out.error += u' '
                         + OwnText("The %1 rows committed before stay in the table; resume from %2.",
                                   "此前已提交的 %1 行留在表中；请从%2继续。")
                               .arg(committed)
                               .arg(source ? source->placeOf(batchFirstLine, -1) : QString::number(batchFirstLine));
        }
    }
    return out;
}
