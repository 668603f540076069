#pragma once
// When a connection to psqlODBC has its statements run through libpq instead, on the
// connection the driver opened (see PostgresHandles): the string names the Unicode driver and
// holds no key but the login's own (server, port, database, user, password, SSL mode, libpq
// options, settings run at login) and those this program adds itself. Every other key changes
// how the driver hands values out (BoolsAsChar=1, TextAsLongVarchar, MaxVarcharSize, ...): such a
// string, or a DSN, keeps every statement with the driver; that is also how a user chooses it.
#include <QString>

[[nodiscard]] bool ServesPostgresNatively(const QString& odbcConnectionString);
