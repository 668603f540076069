/*
 * Carries out the command-line tool's commands: listing saved connections, running one SQL script
 * and writing its results, and importing a file into a table. Each command gets its input first,
 * then opens a session through Connect. Connect gathers the password, finds a saved connection or
 * rewrites a connection string, and checks a protected connection before opening it. Text-like
 * formats stream through StreamingSink into an Output, which puts a file in place only once the
 * result is whole. Workbook formats gather rows in WholeResultSink up to the fetch memory budget
 * and are saved at the end. Failures go to standard error through PrintError and mostly end with
 * status 1.
 */
#include "CliRun.h"
#include "import/FileImport.h"
#include "db/SchemaObjects.h"
#include <unistd.h>

#include "base/AppError.h"
#include "lang/ErrorHandler.h"
#include "base/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "config/SavedConnections.h"
#include "config/ConnectionSettings.h"
#include "guard/StatementClassifier.h"
#include "config/TemplateCatalogue.h"
#include "dataset/Dataset.h"
#include "db/ConnectionProfile.h"
#include "db/ConnectionStringParser.h"
#include "db/ProviderTranslator.h"
#include "db/OpenConnection.h"
#include "db/OpenSession.h"
#include "db/Session.h"
#include "execution/MemoryBudget.h"
#include "export/DatasetTable.h"
#include "export/TableExport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <termios.h>
#include <cstdio>
#include <optional>

namespace {
// Every message is trimmed and written as UTF-8 behind the tool's name, so a driver's text that
// ends in line breaks leaves no blank lines on standard error.
void PrintError(const QString& text)
{
    std::fprintf(stderr, "kestrine-cli: %s\n", text.trimmed().toUtf8().constData());
}

// The working folder's paths, formed without creating or writing anything. False (and why on
// standard error) when there is no configuration to read.
bool FormReadOnlyPaths()
{
    // Forming the folder name only computes a string; the shared paths are formed only after the
    // configuration is known to be readable, so on failure the prefix and option path stay empty.
    FormWorkFolder();
    const QString option = WorkFolder() + QStringLiteral("/option.xml");
    // A missing file is checked before its contents, so a first run gets its own message, not a
    // parse complaint.
    if (!QFileInfo(option).isFile()) {
        PrintError(QStringLiteral("no saved connections: %1 does not exist (start the workbench once)").arg(option));
        return false;
    }
    if (const QString problem = DescribeConfigProblem(option); !problem.isEmpty()) {
        PrintError(QStringLiteral("the saved connections cannot be read: %1").arg(problem));
        return false;
    }
    FormSharedPaths();
    return true;
}

// A name on one line: a line break, tab or backslash written as \n, \r, \t, \\.
QString OneLine(const QString& text)
{
    // The backslash itself is doubled, so a name holding a real backslash-n pair stays distinct
    // from one holding a line break: a tab between a and b prints as a\tb, while C:\x prints as
    // C:\\x.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c.unicode() == 0x85 || c.unicode() == 0x0b
                || c.unicode() == 0x0c)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// The statement text: the argument, or the whole of --file (standard input for "-"), UTF-8 with
// or without a byte order mark. Nothing (and why on standard error) when the file cannot be read.
std::optional<QString> StatementText(const CliArguments& args)
{
    // Without --file, the argument text is returned as it stands; only file or standard-input text
    // is checked for emptiness below.
    if (args.sqlFile.isEmpty())
        return args.sql;
    const bool standardInput = args.sqlFile == u"-";
    // For standard input, the QFile gets no name and is attached to the stdin stream by the
    // open(FILE*, ...) overload.
    QFile file(standardInput ? QString() : args.sqlFile);
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        PrintError(QStringLiteral("%1 cannot be read: %2").arg(args.sqlFile, file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // Reading can fail after a successful open, so the device error is checked again after
    // readAll.
    if (file.error() != QFileDevice::NoError) {
        PrintError(QStringLiteral("%1 cannot be read: %2").arg(args.sqlFile, file.errorString()));
        return std::nullopt;
    }
    // A leading byte order mark is removed so that it does not become part of the first
    // statement's text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // Whitespace-only input is refused; standard input is named in words instead of as "-".
    if (text.trimmed().isEmpty()) {
        PrintError(QStringLiteral("%1 holds no SQL statement").arg(standardInput ? QStringLiteral("standard input")
                                                                               : args.sqlFile));
        return std::nullopt;
    }
    return text;
}

// The saved connection of that name; a name saved under several types is ambiguous.
SavedConnectionPtr FindSavedConnection(const QString& name)
{
    // Every database type is searched. The first match is kept, and the type of each match is
    // recorded. A name saved twice, even under one type, therefore gives more than one entry and
    // is refused as ambiguous.
    SavedConnectionPtr found;
    QStringList types;
    for (const QString& type : ListDatabaseTypes())
        for (const SavedConnectionPtr& info : ListConnections(type))
            if (info->name == name) {
                if (!found)
                    found = info;
                types << type;
            }
    // When nothing matches, the message is printed and the still-null pointer is returned below.
    if (!found)
        PrintError(QStringLiteral("no saved connection is named \"%1\" (kestrine-cli connections lists them)").arg(name));
    else if (types.size() > 1) {
        PrintError(QStringLiteral("several saved connections are named \"%1\" (types: %2)").arg(name, types.join(u", ")));
        return nullptr;
    }
    return found;
}

// The command line speaks English, whatever the workbench's language.
QString KindName(ProtectedKind kind)
{
    // Only two kinds get fixed English phrases; any other kind prints its key in capitals.
    switch (kind) {
    case ProtectedKind::UpdateWithoutWhere: return QStringLiteral("UPDATE without WHERE");
    case ProtectedKind::DeleteWithoutWhere: return QStringLiteral("DELETE without WHERE");
    default: return ProtectedKindKey(kind).toUpper();
    }
}

// A protected connection runs a script holding statements of the protected kinds only when
// asked to; otherwise the statements are named and nothing runs.
bool ProtectionAllows(const ConnectionProfile& profile, const QString& sql, bool allowProtected)
{
    // An unprotected connection, or --allow-protected, skips classifying the script entirely.
    if (!profile.settings.isProtected() || allowProtected)
        return true;
    const QStringList kinds = ProtectedStatementKinds();
    // The script is split and classified in the profile's SQL dialect, and only statements of the
    // listed protected kinds come back.
    const QList<ClassifiedStatement> asked = ProtectedStatementsOf(sql, kinds, profile.dialect());
    if (asked.isEmpty())
        return true;
    QString text = QStringLiteral("\"%1\" is a protected connection and the script holds %2 statement(s) that "
                                  "need --allow-protected; nothing was run:")
                       .arg(profile.name)
                       .arg(asked.size());
    for (const ClassifiedStatement& s : asked)
        text += QStringLiteral("\n  %1: %2").arg(KindName(AskedKindOf(s, kinds)), OneLine(s.text.left(200)));
    PrintError(text);
    return false;
}

// A line typed on the terminal without echo; nullopt when there is no terminal.
std::optional<QString> AskPassword()
{
    // The controlling terminal is opened instead of standard input, so a prompt still works when
    // standard input carries the script (--file -).
    QFile tty(QStringLiteral("/dev/tty"));
    if (!tty.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return std::nullopt;
    tty.write("Password: ");
    termios before {};
    // If the device has no terminal attributes, the line is still read, just with echo left as it
    // is.
    const bool terminal = tcgetattr(tty.handle(), &before) == 0;
    if (terminal) {
        termios quiet = before;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops input typed before the change, so nothing typed ahead leaks into the
        // password.
        tcsetattr(tty.handle(), TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    // Bytes are read one at a time up to the newline; end of input without a newline returns what
    // was read so far.
    while (tty.read(&c, 1) == 1 && c != '\n')
        line += c;
    if (terminal)
        tcsetattr(tty.handle(), TCSAFLUSH, &before);
    // The user's Enter was not echoed, so a newline is written to move the terminal past the
    // prompt.
    tty.write("\n");
    // Carriage returns are removed for terminals that send CR LF.
    return QString::fromUtf8(line).remove(u'\r');
}

// The password given outside the command line: a file's first line, the terminal, or
// KESTRINE_PASSWORD. False (and why on standard error) when it cannot be had.
bool GivenPassword(const CliArguments& args, std::optional<QString>& password)
{
    // The sources are tried in order: file, then prompt, then environment variable. With none of
    // them, the password stays unset and true is returned, so a saved or in-string password is
    // used as it is.
    if (!args.passwordFile.isEmpty()) {
        QFile file(args.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            PrintError(QStringLiteral("cannot read the password file %1: %2").arg(args.passwordFile, file.errorString()));
            return false;
        }
        // Only the first line counts, and trailing CR and LF are stripped: "secret\r\n" gives
        // "secret". An empty file gives an empty password, which is set, not absent.
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        password = QString::fromUtf8(line);
    } else if (args.passwordPrompt) {
        password = AskPassword();
        if (!password) {
            PrintError(QStringLiteral("--password-prompt needs a terminal to ask on"));
            return false;
        }
    } else if (qEnvironmentVariableIsSet("KESTRINE_PASSWORD")) {
        password = qEnvironmentVariable("KESTRINE_PASSWORD");
    }
    return true;
}

// The --string as it is used: switches that make a driver write logs (with the password in
// them) taken out, and the password given outside the command line put in. Says on standard
// error what it took out, and when the string itself holds a password others can see.
QString UsedString(QString cs, const std::optional<QString>& password)
{
    // A string with no Provider key is treated as ODBC; otherwise it is parsed again in OLE DB
    // form.
    const bool odbc = !ParseOdbcString(cs).contains(u"Provider");
    KeyValueList keys = odbc ? ParseOdbcString(cs) : ParseOleDbString(cs);
    QStringList dropped;
    for (const char16_t* logSwitch : {u"CommLog", u"Debug", u"Trace", u"TraceFile", u"Tracefile"})
        if (keys.contains(logSwitch)) {
            dropped << QString::fromUtf16(logSwitch);
            keys.remove(logSwitch);
        }
    if (!dropped.isEmpty())
        PrintError(QStringLiteral("warning: %1 taken out of the connection string: a driver's logs would hold the password")
                       .arg(dropped.join(QStringLiteral(", "))));
    // This is taken before any replacement, so the visibility warning appears only when the string
    // carries a password and none came from outside.
    const bool ownPassword = keys.contains(u"PWD") || keys.contains(u"Password");
    if (password) {
        keys.remove(u"PWD");
        keys.remove(u"Password");
        keys.set(odbc ? QStringLiteral("PWD") : QStringLiteral("Password"), *password);
    } else if (ownPassword) {
        PrintError(QStringLiteral("warning: the password in --string can be seen by every user of this machine; give it "
                                  "with --password-file, --password-prompt or KESTRINE_PASSWORD instead"));
    }
    // When nothing was dropped or replaced, the original text is returned unchanged, with its own
    // spelling, order and quoting.
    if (dropped.isEmpty() && !password)
        return cs;
    // Written back: braced ODBC values ("}" doubled), quoted OLE DB values (the quote doubled).
    QString out;
    // The Driver value is passed to QuoteOdbcValue for every key, so its quoting can depend on the
    // driver named.
    const QString driver = keys.value(u"Driver").value_or(QString());
    for (const ConnectionKey& k : keys.items()) {
        QString value = k.value;
        if (odbc) {
            value = QuoteOdbcValue(k.key, value, driver);
        } else if (value.contains(u';') || value.contains(u'"') || value.contains(u'\'') || value != value.trimmed()) {
            value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        out += k.key + u'=' + value + u';';
    }
    return out;
}

// The password is settled first, so an unreadable password file or a missing terminal stops the
// command before any configuration is read. A saved connection is looked up, its profile built,
// and the protection check run on the script before connecting; a --string goes through UsedString
// to OpenSession.
std::unique_ptr<Session> Connect(const CliArguments& args, const QString& sql)
{
    std::optional<QString> password;
    if (!GivenPassword(args, password))
        return nullptr;
    if (!args.connectionName.isEmpty()) {
        if (!FormReadOnlyPaths())
            return nullptr;
        const SavedConnectionPtr info = FindSavedConnection(args.connectionName);
        if (!info)
            return nullptr;
        // The given password replaces the saved one only in this in-memory copy; the configuration
        // is not written.
        if (password)
            info->password = *password;
        // Resolves the placeholders as the workbench does; a failure is shown on standard error.
        const ConnectionProfile profile = ProfileOf(*info);
        if (!ProtectionAllows(profile, sql, args.allowProtected))
            return nullptr;
        return OpenConnection(profile);
    }
    return OpenSession(ProfileOfString(UsedString(args.connectionString, password)));
}

// Where the rows go: standard output, or a file that replaces the named one only when the
// whole result is in it.
class Output {
public:
    // The target is opened at construction, so an unwritable output path fails before any
    // statement runs.
    explicit Output(const QString& path) : m_path(path) { reopen(); }
    QIODevice& device() { return m_path.isEmpty() ? static_cast<QIODevice&>(m_stdout) : *m_file; }
    // A later result of the script takes the file's place; on standard output it follows.
    void restart()
    {
        // For a file, the unfinished temporary file is cancelled and a new one opened, so only the
        // script's last result reaches the file. On standard output, a blank line separates one
        // result from the next.
        if (!m_path.isEmpty()) {
            m_file->cancelWriting();
            reopen();
        } else {
            m_stdout.write("\n");
        }
    }
    // QSaveFile::commit moves the finished temporary file over the named one; a failure there is
    // thrown as AppError, which RunStatement's outer handler reports.
    void commit()
    {
        if (m_path.isEmpty()) {
            m_stdout.flush();
        } else if (!m_file->commit()) {
            throw AppError(QStringLiteral("%1 cannot be written: %2").arg(m_path, m_file->errorString()));
        }
    }
    // Text already sent to standard output cannot be taken back and is only flushed; for a file,
    // cancelling leaves the named file as it was.
    void discard()
    {
        if (m_path.isEmpty())
            m_stdout.flush();
        else
            m_file->cancelWriting();
    }

private:
    // Standard output is opened once; later calls find it open and return.
    void reopen()
    {
        if (m_path.isEmpty()) {
            if (!m_stdout.isOpen() && !m_stdout.open(stdout, QIODevice::WriteOnly))
                throw AppError(QStringLiteral("standard output cannot be written"));
            return;
        }
        // Assigning a new QSaveFile destroys the previous one before the new temporary file is
        // opened.
        m_file = std::make_unique<QSaveFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("%1 cannot be written: %2").arg(m_path, m_file->errorString()));
    }
    QString m_path;
    QFile m_stdout;
    std::unique_ptr<QSaveFile> m_file;
};

// Writes each block of rows as it arrives and lets it go: memory does not grow with the rows.
class StreamingSink final : public ResultSink {
public:
    // RunStatement asks for a byte order mark only when writing to a file, never on standard
    // output.
    StreamingSink(Output& output, ExportFormat format, bool byteOrderMark)
        : m_output(output), m_format(format), m_byteOrderMark(byteOrderMark)
    {
    }
    void statementCounted(qint64 rows) override
    {
        // Only positive counts are added, so statements reporting zero or less leave the total
        // unchanged.
        if (rows > 0)
            m_changed += rows;
    }
    void resultDescribed(const std::vector<FieldInfo>& fields, bool sameStatement) override
    {
        // A result after the first restarts the output and the row count, so rows() reports the
        // current result only.
        if (m_stream) {
            m_output.restart();
            m_rows = 0;
        }
        (void)sameStatement;   // a result read again from its first row starts the output again
        m_fields = fields;
        // Each result gets a new writer on the current device, and begin receives the fields
        // through an empty batch before any rows arrive.
        m_stream = TableStream::Create(m_output.device(), m_format, m_byteOrderMark);
        m_batch.beginFetch(nullptr, QString(), m_fields, {});
        m_stream->begin(DatasetTable(m_batch));
    }
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&& columns) override
    {
        // The batch is reopened empty, filled with one block, written and closed, so at most one
        // block of rows is held at a time.
        m_batch.beginFetch(nullptr, QString(), m_fields, {});
        m_batch.appendBlocks(std::move(columns));
        m_rows += m_batch.recordCount();
        m_stream->rows(DatasetTable(m_batch));
        m_batch.close();
    }
    void serverMessage(const QString& text) override { PrintError(text); }
    // The closing part of the format is written only if a result was ever described.
    void finish()
    {
        if (m_stream)
            m_stream->end();
    }
    [[nodiscard]] bool hadResult() const { return m_stream != nullptr; }
    [[nodiscard]] qint64 changed() const { return m_changed; }
    [[nodiscard]] qint64 rows() const { return m_rows; }

private:
    Output& m_output;
    ExportFormat m_format;
    bool m_byteOrderMark;
    std::vector<FieldInfo> m_fields;
    std::unique_ptr<TableStream> m_stream;
    Dataset m_batch;
    qint64 m_changed = 0;
    qint64 m_rows = 0;
};

// A workbook is written whole: its rows are kept until the end, up to the fetch memory budget.
class WholeResultSink final : public ResultSink {
public:
    // The budget is read once, when the sink is made, and applies to each result separately.
    explicit WholeResultSink(std::atomic<bool>& stop) : m_stop(stop), m_budget(FetchMemoryBudget()) {}
    void statementCounted(qint64 rows) override
    {
        if (rows > 0)
            m_changed += rows;
    }
    void resultDescribed(const std::vector<FieldInfo>& fields, bool) override
    {
        // A new result reopens the dataset and resets the byte count, so only the script's last
        // result is kept and measured.
        result.beginFetch(nullptr, QString(), fields, {});
        m_bytes = 0;
        described = true;
    }
    void rowsFetched(std::vector<ColumnValues::SealedBlocks>&& columns) override
    {
        // Block sizes are added before the blocks are moved into the result, because the move
        // leaves the vector's elements empty.
        for (const ColumnValues::SealedBlocks& c : columns)
            m_bytes += c.bytes;
        result.appendBlocks(std::move(columns));
        // Over budget, the shared stop flag is raised for the session, and overBudget tells
        // RunStatement to write nothing.
        if (m_bytes > m_budget) {
            overBudget = true;
            m_stop = true;
        }
    }
    void serverMessage(const QString& text) override { PrintError(text); }
    Dataset result;
    bool described = false;
    bool overBudget = false;
    [[nodiscard]] qint64 changed() const { return m_changed; }

private:
    std::atomic<bool>& m_stop;
    std::size_t m_budget;
    std::size_t m_bytes = 0;
    qint64 m_changed = 0;
};

}   // namespace

// This command only reads the configuration. Each connection prints as name, a tab, then type,
// both through OneLine, so a name holding a tab or a line break cannot break the two columns.
int ListSavedConnections()
{
    if (!FormReadOnlyPaths())
        return 1;
    bool ok = RunGuarded([] {
        for (const QString& type : ListDatabaseTypes())
            for (const SavedConnectionPtr& info : ListConnections(type))
                std::printf("%s\t%s\n", OneLine(info->name).toUtf8().constData(), OneLine(type).toUtf8().constData());
    });
    return ok ? 0 : 1;
}

int RunStatement(const CliArguments& args)
{
    // The script is read before connecting, so an unreadable or empty file fails without opening a
    // connection.
    const std::optional<QString> sql = StatementText(args);
    if (!sql)
        return 1;
    try {
        const std::unique_ptr<Session> session = Connect(args, *sql);
        if (!session)
            return 1;
        // Workbook formats are written whole from a kept result; every other format streams rows
        // as they come.
        const bool workbook = args.format == ExportFormat::Xls || args.format == ExportFormat::Xlsx;
        std::atomic<bool> stop{false};
        if (workbook) {
            WholeResultSink sink(stop);
            session->run(StatementRequest{*sql, {}}, sink, stop);
            if (sink.overBudget) {
                PrintError(QStringLiteral("the result is larger than the memory limit for one result (%1 MB); nothing was "
                                          "written (text, CSV, HTML and RTF are written as the rows come, without a limit)")
                               .arg(FetchMemoryBudget() >> 20));
                return 1;
            }
            // No result set means the script only changed rows, so the sum of positive counts is
            // printed instead.
            if (!sink.described) {
                std::printf("%lld rows affected\n", static_cast<long long>(sink.changed()));
                return 0;
            }
            // The fetch is closed before the table view is built and handed to SaveTable.
            sink.result.endFetch(WriteDecision(), QString());
            const DatasetTable table(sink.result);
            // A non-empty report from SaveTable goes to standard error, while the exit status
            // stays 0.
            if (const QString cut = ExportReportText(SaveTable(args.output, args.format, table)); !cut.isEmpty())
                PrintError(cut);
            return 0;
        }
        Output output(args.output);
        StreamingSink sink(output, args.format, !args.output.isEmpty());
        try {
            session->run(StatementRequest{*sql, {}}, sink, stop);
            sink.finish();
        } catch (const std::exception& error) {
            output.discard();
            if (sink.hadResult())
                PrintError(QStringLiteral("the result stopped short after %1 rows: %2")
                               .arg(sink.rows())
                               .arg(ErrorMessage(error)));
            else
                PrintError(ErrorMessage(error));
            return 1;
        }
        // With no result, the temporary file is cancelled, so an existing output file is left
        // untouched and only the count is printed.
        if (!sink.hadResult()) {
            output.discard();
            std::printf("%lld rows affected\n", static_cast<long long>(sink.changed()));
            return 0;
        }
        // The file is put in place only after the whole script ran; a failure here is thrown and
        // caught below.
        output.commit();
        return 0;
    } catch (const std::exception& error) {
        PrintError(ErrorMessage(error));
        return 1;
    }
}

int RunImport(const CliArguments& args)
{
    try {
        // Emptying first deletes every row: a protected connection asks for --allow-protected.
        const QString guarded = args.emptyFirst ? QStringLiteral("DELETE FROM %1").arg(args.table) : QString();
        const std::unique_ptr<Session> session = Connect(args, guarded);
        if (!session)
            return 1;
        ImportRequest request;
        request.filePath = args.importFile;
        // The format maps xlsx and xls to workbooks and empty to Guess; any other value, such as
        // csv or txt, is read as delimited text.
        request.source.type = args.importFormat == u"xlsx"  ? ImportFileType::Xlsx
                              : args.importFormat == u"xls" ? ImportFileType::Xls
                              : args.importFormat.isEmpty() ? ImportFileType::Guess
                                                            : ImportFileType::Delimited;
        request.source.encoding = args.encoding;
        request.source.format.delimiter = args.delimiter;
        request.source.format.backslashEscapes = args.backslashEscapes;
        request.source.sheet = args.sheet;
        request.header = args.header;
        request.nullText = args.nullText;
        request.mapBy = args.mapByPosition ? MapColumnsBy::Position : MapColumnsBy::Name;
        // The --table text is split into its parts with the session's own identifier quote.
        request.table = SchemaObjectNamed(args.table, session->identifierQuote());
        request.create = args.create;
        request.emptyFirst = args.emptyFirst;
        request.guess.decimalComma = args.decimalComma;
        request.guess.dateFormat = args.dateFormat;
        request.guess.nullText = args.nullText;
        request.commitEvery = args.commitEvery;
        request.rejectedFile = args.skipBadFile;
        // With --create, the table must not exist yet; a table the session reports columns for
        // counts as existing.
        if (args.create && !session->columns(request.table).empty()) {
            PrintError(QStringLiteral("the table %1 exists already; leave out --create to import into it")
                           .arg(request.table.quotedName));
            return 1;
        }
        // Progress is drawn only when standard error is a terminal, so redirected logs get no
        // carriage-return lines.
        const bool terminal = isatty(fileno(stderr)) != 0;
        const std::atomic<bool> stop{false};
        const ImportOutcome outcome = ImportFile(
            *session, request,
            [terminal](const ImportProgress& p) {
                if (!terminal)
                    return;
                // The percentage is done × 100 / total in whole numbers: 300 of 1200 bytes shows
                // 25%. With an unknown total, only the row count is shown.
                if (p.total > 0)
                    std::fprintf(stderr, "\r%lld rows, %lld%% read", static_cast<long long>(p.rows),
                                 static_cast<long long>(p.done * 100 / p.total));
                else
                    std::fprintf(stderr, "\r%lld rows", static_cast<long long>(p.rows));
            },
            stop);
        // The progress line is ended so later messages start on a fresh line.
        if (terminal)
            std::fputs("\n", stderr);
        if (!outcome.succeeded) {
            // When no row got in, the message says so. Exit statuses are 1 on failure, 3 when some
            // rows were rejected, and 0 otherwise.
            PrintError(outcome.rows > 0 ? outcome.error : outcome.error + QStringLiteral(" Nothing was imported."));
            return 1;
        }
        std::printf("%lld rows imported into %s\n", static_cast<long long>(outcome.rows),
                    request.table.quotedName.toUtf8().constData());
        if (outcome.rejected > 0) {
            // The rejected-rows path is printed in the local 8-bit file name encoding.
            std::printf("%lld rows rejected, written to %s\n", static_cast<long long>(outcome.rejected),
                        QFile::encodeName(args.skipBadFile).constData());
            return 3;
        }
        return 0;
    } catch (const std::exception& error) {
        PrintError(ErrorMessage(error));
        return 1;
    }
}
