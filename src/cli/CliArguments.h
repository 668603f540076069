#pragma once
// The command line of kestrine-cli.
#include "export/TableSource.h"

#include <QString>
#include <QStringList>
#include <optional>

enum class CliCommand { Invalid, Help, Version, Connections, Run, Import };

struct CliArguments {
    CliCommand command = CliCommand::Invalid;
    QString error;                        // why the line is invalid
    QString connectionName;               // --connection
    QString connectionString;             // --string
    QString passwordFile;                 // --password-file: the password is its first line
    bool passwordPrompt = false;          // --password-prompt: asked on the terminal
    ExportFormat format = ExportFormat::Text;
    QString output;                       // --output; empty: standard output
    QString sql;
    QString sqlFile;                      // --file; "-" is standard input
    QString helpTopic;                    // Help: "run", "connections" or empty for all
    bool allowProtected = false;          // --allow-protected
    // import
    QString table;                        // --table, as the explorer shows it (schema.table, quoted parts)
    QString importFile;
    bool create = false;                  // --create
    QChar delimiter;                      // --delimiter; null: guessed
    bool backslashEscapes = false;        // --escape backslash
    QString encoding;                     // --encoding; empty: detected
    bool header = true;                   // --no-header turns it off
    QString nullText;                     // --null
    bool mapByPosition = false;           // --map position
    QString dateFormat;                   // --date-format
    bool decimalComma = false;            // --decimal-comma
    bool emptyFirst = false;              // --empty-first
    QString importFormat;                 // --format: "csv", "txt", "xlsx", "xls"; empty: from the file's name
    QString sheet;                        // --sheet; empty: the first
    qint64 commitEvery = 0;               // --commit-every
    QString skipBadFile;                  // --skip-bad: where rejected rows go
};

[[nodiscard]] CliArguments ParseCliArguments(const QStringList& arguments);
// The usage of one command ("run", "connections"), or of all for an empty topic.
[[nodiscard]] QString CliUsage(const QString& topic = QString());

// "csv", "txt", "html" (or "htm"), "rtf", "xls", "xlsx", in any letter case.
[[nodiscard]] std::optional<ExportFormat> ExportFormatNamed(const QString& name);
