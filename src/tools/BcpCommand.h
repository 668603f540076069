#pragma once
// The statements the bulk export tool sends to SQL Server: one "xp_cmdshell 'bcp ...'" per
// table, copying the table out in character mode to a file on the server.
#include <QString>

struct TConnectionInfo;

// The part of "owner.table" before the first "."; empty without one.
[[nodiscard]] QString OwnerPart(const QString& name);
// The part after the first "." (at most 255 characters); the name itself without one.
[[nodiscard]] QString TablePart(const QString& name);

// EXEC master..xp_cmdshell 'bcp "<DbName>.<owner>.<table>" out "<folder><table>.txt" -c
// -S"<Addr>" -U"<UserName>" -P"<PassWord>"'. Single quotes in the values are doubled for the
// T-SQL string; a value holding a double quote cannot be passed to bcp and throws AppError.
[[nodiscard]] QString BcpCommand(const TConnectionInfo& info, const QString& tableName, const QString& folder);

// True when the folder is one on the database server rather than on this machine (a Windows
// drive or network path): it cannot be checked from here.
[[nodiscard]] bool IsServerFolder(const QString& folder);
