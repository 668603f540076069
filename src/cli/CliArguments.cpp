/*
 * Turns the command-line tool's arguments into a CliArguments and builds its usage text.
 * ParseCliArguments reads the first argument as the command. Help and version need nothing more,
 * and a --help or -h anywhere after run, connections or import becomes help on that command.
 * connections takes no further arguments, while run and import each walk their arguments once and
 * then check how the options combine. A failed parse returns a CliArguments whose error holds the
 * reason; CliUsage puts together the help for one command or for all of them.
 */
#include "CliArguments.h"

#include "db/SchemaObjects.h"

#include <algorithm>

// Matching ignores case, so "XLSX" gives Xlsx, and both "htm" and "html" give Html. Any other name
// gives nullopt, which the run parser reports as an unknown format.
std::optional<ExportFormat> ExportFormatNamed(const QString& name)
{
    const QString n = name.toLower();
    if (n == u"txt")
        return ExportFormat::Text;
    if (n == u"csv")
        return ExportFormat::Csv;
    if (n == u"html" || n == u"htm")
        return ExportFormat::Html;
    if (n == u"rtf")
        return ExportFormat::Rtf;
    if (n == u"xls")
        return ExportFormat::Xls;
    if (n == u"xlsx")
        return ExportFormat::Xlsx;
    return std::nullopt;
}

namespace {
// Added to the help for run and import and to the full usage, but not to the help for connections.
const char kPasswordHelp[] =
    "\n"
    "A password is best not given on the command line, where every user of the machine sees it:\n"
    "--password-file FILE takes it from the file's first line, --password-prompt asks for it on\n"
    "the terminal, and KESTRINE_PASSWORD in the environment gives it otherwise. It replaces a saved\n"
    "connection's password or the string's own. Switches that make a driver write its logs\n"
    "(CommLog, Debug, Trace, TraceFile) are taken out of a --string, with a warning.\n";
const char kRunUsage[] =
    "  kestrine-cli run (--connection NAME | --string CONNECTION-STRING)\n"
    "                   [--password-file FILE | --password-prompt]\n"
    "                   [--format csv|txt|html|rtf|xls|xlsx] [--output FILE] [--allow-protected]\n"
    "                   (SQL | --file FILE)\n";
const char kRunHelp[] =
    "run          runs SQL (an argument, or the text of FILE; - reads standard input) and\n"
    "             writes its whole result (default format: txt) to FILE, or to standard\n"
    "             output for the text formats; a statement without rows prints how many\n"
    "             rows it affected. Exits 1 when the statement fails or the result stops\n"
    "             short of its end. On a read-only saved connection a writing\n"
    "             statement is refused (exit 1). On a protected one, a script holding an\n"
    "             UPDATE or DELETE without WHERE, DROP, TRUNCATE or ALTER (the kinds the\n"
    "             workbench's options name) runs only with --allow-protected; without it\n"
    "             nothing runs, the statements are named and the exit code is 1.\n";
const char kImportUsage[] =
    "  kestrine-cli import (--connection NAME | --string CONNECTION-STRING) --table NAME [--create]\n"
    "                   [--password-file FILE | --password-prompt]\n"
    "                   [--format csv|txt|xlsx|xls] [--delimiter tab|comma|semicolon|pipe|C]\n"
    "                   [--escape backslash] [--encoding E] [--no-header] [--null TEXT]\n"
    "                   [--map name|position] [--date-format F] [--decimal-comma] [--sheet NAME]\n"
    "                   [--empty-first] [--commit-every N] [--skip-bad FILE] [--allow-protected] FILE\n";
const char kImportHelp[] =
    "import       loads FILE (delimited text, an .xlsx or an .xls sheet) into the table NAME\n"
    "             (schema.table, quoted parts allowed), all of it in one transaction: a row\n"
    "             the database refuses leaves the table as it was and names its file line or\n"
    "             cell. The type comes from the file's name unless --format says; a text\n"
    "             file's encoding and delimiter are read from it unless given; --sheet names\n"
    "             a workbook's sheet (the first by default). The header's names are matched\n"
    "             to the table's fields (--map position: in order). --create makes the table\n"
    "             from the types the values fit (an existing one is an error). An empty field\n"
    "             is NULL, but \"\" in a text column is an empty text (or --null TEXT names\n"
    "             another NULL); an empty workbook cell is NULL. --empty-first deletes the\n"
    "             table's rows first, in the same transaction (on a protected connection only\n"
    "             with --allow-protected). --commit-every N commits after every N rows (a\n"
    "             failure then keeps the committed rows and names the line to resume from).\n"
    "             --skip-bad FILE skips the rows the database refuses and writes them, with\n"
    "             where they were and why, to FILE (comma-separated). Progress goes to\n"
    "             standard error when it is a terminal. Exit 0 when every row landed, 1 when\n"
    "             nothing was imported (or, with --commit-every, the import stopped short),\n"
    "             2 for a wrong command line, 3 when rows went to the --skip-bad file.\n";
const char kConnectionsUsage[] = "  kestrine-cli connections\n";
const char kConnectionsHelp[] =
    "connections  lists the saved connections, one line each: name, a tab, database type\n"
    "             (a line break, tab or backslash in a name is written as \\n, \\t, \\\\)\n";
// Closes every kind of help text.
const char kFolderNote[] =
    "\n"
    "Saved connections are read from the working folder ($XDG_DATA_HOME/Qorvane);\n"
    "nothing is ever written there.\n";
}   // namespace

// The topics run, import and connections each give that command's usage and help. Any other topic,
// the empty one included, gives all three usages followed by every help text. For example, "run
// --help" reaches here with topic "run".
QString CliUsage(const QString& topic)
{
    QString text = QStringLiteral("Usage:\n");
    if (topic == u"run")
        return text + QLatin1String(kRunUsage) + u'\n' + QLatin1String(kRunHelp) + QLatin1String(kPasswordHelp)
               + QLatin1String(kFolderNote);
    if (topic == u"import")
        return text + QLatin1String(kImportUsage) + u'\n' + QLatin1String(kImportHelp) + QLatin1String(kPasswordHelp)
               + QLatin1String(kFolderNote);
    if (topic == u"connections")
        return text + QLatin1String(kConnectionsUsage) + u'\n' + QLatin1String(kConnectionsHelp)
               + QLatin1String(kFolderNote);
    return text + QLatin1String(kRunUsage) + QLatin1String(kImportUsage) + QLatin1String(kConnectionsUsage)
           + QStringLiteral("  kestrine-cli COMMAND --help\n  kestrine-cli --help | --version\n\n") + QLatin1String(kRunHelp)
           + QLatin1String(kImportHelp) + QLatin1String(kConnectionsHelp) + QLatin1String(kPasswordHelp)
           + QLatin1String(kFolderNote);
}

namespace {
// Only error is set; every other member keeps its default.
CliArguments Invalid(const QString& why)
{
    CliArguments a;
    a.error = why;
    return a;
}

// Sets only the command and the topic; every other option parsed so far is dropped.
CliArguments HelpOn(const QString& topic)
{
    CliArguments a;
    a.command = CliCommand::Help;
    a.helpTopic = topic;
    return a;
}

// Only these two spellings; the bare word "help" counts only as the first argument.
bool IsHelp(const QString& arg)
{
    return arg == u"--help" || arg == u"-h";
}

// Index 0 is the word "import" itself, so the walk starts at 1.
CliArguments ParseImport(const QStringList& arguments)
{
    CliArguments a;
    a.command = CliCommand::Import;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // After a bare "--", every argument is positional, so a file named "--data.csv" can be
        // imported. A single-dash argument such as "-" is always positional.
        const bool option = !optionsEnded && arg.startsWith(u"--");
        if (option && arg == u"--") {
            optionsEnded = true;
            continue;
        }
        if (option) {
            // Flags without a value are matched first; every other option takes the next argument
            // as its value.
            if (arg == u"--create") {
                a.create = true;
                continue;
            }
            if (arg == u"--no-header") {
                a.header = false;
                continue;
            }
            if (arg == u"--decimal-comma") {
                a.decimalComma = true;
                continue;
            }
            if (arg == u"--empty-first") {
                a.emptyFirst = true;
                continue;
            }
            if (arg == u"--allow-protected") {
                a.allowProtected = true;
                continue;
            }
            if (arg == u"--password-prompt") {
                a.passwordPrompt = true;
                continue;
            }
            if (i + 1 >= arguments.size())
                return Invalid(QStringLiteral("%1 needs a value").arg(arg));
            // The value is taken as it stands, even if it starts with "--": "--null --" makes "--"
            // the NULL text. A repeated option keeps its last value.
            const QString value = arguments[++i];
            if (arg == u"--connection")
                a.connectionName = value;
            else if (arg == u"--string")
                a.connectionString = value;
            else if (arg == u"--password-file")
                a.passwordFile = value;
            else if (arg == u"--table")
                a.table = value;
            else if (arg == u"--encoding")
                a.encoding = value;
            else if (arg == u"--null")
                a.nullText = value;
            else if (arg == u"--date-format")
                a.dateFormat = value;
            else if (arg == u"--sheet")
                a.sheet = value;
            else if (arg == u"--skip-bad")
                a.skipBadFile = value;
            else if (arg == u"--commit-every") {
                bool ok = false;
                // Text that is not a whole number fails: "500" is accepted, while "1e3", "0" and
                // "-5" are all refused.
                a.commitEvery = value.toLongLong(&ok);
                if (!ok || a.commitEvery <= 0)
                    return Invalid(QStringLiteral("--commit-every takes a number of rows above 0"));
            } else if (arg == u"--format") {
                const QString f = value.toLower();
                if (f != u"csv" && f != u"txt" && f != u"xlsx" && f != u"xls")
                    return Invalid(QStringLiteral("unknown import format \"%1\" (csv, txt, xlsx, xls)").arg(value));
                a.importFormat = f;
            } else if (arg == u"--delimiter") {
                // Names are matched ignoring case ("TAB" gives a tab); otherwise any single
                // character except the double quote is accepted ("x" gives 'x'), and "ab" is
                // refused.
                const QString d = value.toLower();
                if (d == u"tab")
                    a.delimiter = u'\t';
                else if (d == u"comma")
                    a.delimiter = u',';
                else if (d == u"semicolon")
                    a.delimiter = u';';
                else if (d == u"pipe")
                    a.delimiter = u'|';
                else if (value.size() == 1 && value != u"\"")
                    a.delimiter = value.front();
                else
                    return Invalid(QStringLiteral("--delimiter takes tab, comma, semicolon, pipe or one character"));
            } else if (arg == u"--escape") {
                if (value != u"backslash")
                    return Invalid(QStringLiteral("--escape takes backslash"));
                a.backslashEscapes = true;
            } else if (arg == u"--map") {
                if (value != u"name" && value != u"position")
                    return Invalid(QStringLiteral("--map takes name or position"));
                // A later --map overrides an earlier one; "name" sets the flag back to false.
                a.mapByPosition = value == u"position";
            } else {
                return Invalid(QStringLiteral("unknown option %1").arg(arg));
            }
            continue;
        }
        // Only one positional argument is allowed, and it is the file.
        if (!a.importFile.isEmpty())
            return Invalid(QStringLiteral("name one file to import"));
        a.importFile = arg;
    }
    // Exactly one of the two must be given. Neither, both, or an empty value (which counts as not
    // given) all produce the same error.
    if (a.connectionName.isEmpty() == a.connectionString.isEmpty())
        return Invalid(QStringLiteral("give either --connection NAME or --string CONNECTION-STRING"));
    if (a.passwordPrompt && !a.passwordFile.isEmpty())
        return Invalid(QStringLiteral("give either --password-file FILE or --password-prompt"));
    // A table name made only of spaces counts as missing.
    if (a.table.trimmed().isEmpty())
        return Invalid(QStringLiteral("name the table with --table"));
    if (!QuotesClosed(a.table))
        return Invalid(QStringLiteral("the table name \"%1\" holds a quote that is not closed (\"\" inside quotes is one quote)")
                           .arg(a.table));
    if (a.importFile.isEmpty())
        return Invalid(QStringLiteral("name the file to import"));
    if (a.create && a.emptyFirst)
        return Invalid(QStringLiteral("--create makes a new table; --empty-first is for an existing one"));
    // A tab is filled in only when no --delimiter was given. Because this runs after the loop, the
    // order of --format and --delimiter does not matter. Other formats keep a null delimiter.
    if (a.importFormat == u"txt" && a.delimiter.isNull())
        a.delimiter = u'\t';
    return a;
}
}   // namespace

CliArguments ParseCliArguments(const QStringList& arguments)
{
    // The list starts with the command word and holds no program name.
    if (arguments.isEmpty())
        return Invalid(QStringLiteral("no command given"));
    const QString& first = arguments.first();
    // Words after "help" are ignored, so "help run" gives the full usage, not the help for run.
    if (first == u"--help" || first == u"-h" || first == u"help") {
        CliArguments a;
        a.command = CliCommand::Help;
        return a;
    }
    if (first == u"--version") {
        CliArguments a;
        a.command = CliCommand::Version;
        return a;
    }
    // The check looks at every later argument, even one after "--" or one meant as an option's
    // value. For example, "run --output --help" gives the help for run.
    if ((first == u"run" || first == u"connections" || first == u"import") && std::any_of(arguments.begin() + 1, arguments.end(), IsHelp))
        return HelpOn(first);
    if (first == u"connections") {
        if (arguments.size() > 1)
            return Invalid(QStringLiteral("connections takes no arguments"));
        CliArguments a;
        a.command = CliCommand::Connections;
        return a;
    }
    if (first == u"import")
        return ParseImport(arguments);
    if (first != u"run")
        return Invalid(QStringLiteral("unknown command \"%1\"").arg(first));

    CliArguments a;
    a.command = CliCommand::Run;
    bool sqlGiven = false, optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool option = !optionsEnded && arg.startsWith(u"--");
        if (option && arg == u"--") {
            optionsEnded = true;
            continue;
        }
        // Only these two run flags take no value; every other option reads the next argument.
        if (option && arg == u"--allow-protected") {
            a.allowProtected = true;
            continue;
        }
        if (option && arg == u"--password-prompt") {
            a.passwordPrompt = true;
            continue;
        }
        if (option) {
            if (i + 1 >= arguments.size())
                return Invalid(QStringLiteral("%1 needs a value").arg(arg));
            // Taken as it stands, so "--output --" writes to a file named "--".
            const QString value = arguments[++i];
            if (arg == u"--connection")
                a.connectionName = value;
            else if (arg == u"--string")
                a.connectionString = value;
            else if (arg == u"--password-file")
                a.passwordFile = value;
            else if (arg == u"--output")
                a.output = value;
            else if (arg == u"--file")
                a.sqlFile = value;
            else if (arg == u"--format") {
                const auto format = ExportFormatNamed(value);
                if (!format)
                    return Invalid(QStringLiteral("unknown format \"%1\" (csv, txt, html, rtf, xls, xlsx)").arg(value));
                // A repeated --format keeps the last one given.
                a.format = *format;
            } else
                return Invalid(QStringLiteral("unknown option %1").arg(arg));
            continue;
        }
        // The SQL must arrive as a single argument, so an unquoted statement split by the shell
        // into several words is refused.
        if (sqlGiven)
            return Invalid(QStringLiteral("give the statement as one argument (quote it)"));
        a.sql = arg;
        sqlGiven = true;
    }
    // Checked in the same way, with the same wording, as for import.
    if (a.connectionName.isEmpty() == a.connectionString.isEmpty())
        return Invalid(QStringLiteral("give either --connection NAME or --string CONNECTION-STRING"));
    if (a.passwordPrompt && !a.passwordFile.isEmpty())
        return Invalid(QStringLiteral("give either --password-file FILE or --password-prompt"));
    if (sqlGiven && !a.sqlFile.isEmpty())
        return Invalid(QStringLiteral("give the SQL either as an argument or with --file, not both"));
    // A file's text is read when the command runs.
    if (a.sqlFile.isEmpty() && (!sqlGiven || a.sql.trimmed().isEmpty()))
        return Invalid(QStringLiteral("no SQL statement given"));
    // Only the workbook formats need a file; the text formats can go to standard output when
    // --output is left out.
    if ((a.format == ExportFormat::Xls || a.format == ExportFormat::Xlsx) && a.output.isEmpty())
        return Invalid(QStringLiteral("the workbook formats are binary: name a file with --output"));
    return a;
}
