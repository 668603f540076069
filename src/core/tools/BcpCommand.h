#pragma once
// The statements the bulk export tool sends to SQL Server: one "xp_cmdshell 'bcp ...'" per
// table, copying the table out in character mode to a file on the server.
#include "config/SavedConnections.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Session;

// The part of "owner.table" before the first "."; empty without one.
[[nodiscard]] QString OwnerPart(const QString& name);
// The part after the first "." (at most 255 characters); the name itself without one.
[[nodiscard]] QString TablePart(const QString& name);

// EXEC master..xp_cmdshell 'bcp "<DbName>.<owner>.<table>" out "<folder><table>.txt" -c
// -S"<Addr>" -U"<UserName>" -P"<PassWord>"'. Single quotes in the values are doubled for the
// T-SQL string; a value holding a double quote cannot be passed to bcp and throws AppError
// naming the field (never its value: it may be the password).
[[nodiscard]] QString BcpCommand(const SavedConnection& info, const QString& tableName, const QString& folder);

// True when the folder is one on the database server rather than on this machine (a Windows
// drive or network path): it cannot be checked from here.
[[nodiscard]] bool IsServerFolder(const QString& folder);

// The lines the command shell procedure answers with: the first column of each row of its
// result, NULL (an empty line) as nullopt. Throws DatabaseError when the server refuses the statement.
using CommandShellOutput = QList<std::optional<QString>>;
[[nodiscard]] CommandShellOutput ReadCommandShellOutput(Session& session, const QString& statement);

// What one bcp run did, read from its output: bcp reports "N rows copied." when it copied the
// table, and "SQLState = ...", "Error = ..." or nothing of the kind when it did not.
struct BcpOutcome {
    bool succeeded = false;
    qint64 rows = -1;    // copied rows, when it succeeded
    QString output;      // the whole output, empty lines kept, for the user
};
[[nodiscard]] BcpOutcome ReadBcpOutcome(const CommandShellOutput& lines);

