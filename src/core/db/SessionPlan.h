#pragma once
// Which session serves a connection, decided from the connection string after translation:
// the SQLite3, PostgreSQL (Unicode and ANSI) and MariaDB drivers go native when every key of the
// string is one the native session honours (kNativeKeys); a DSN, any other key, or a connection
// set to use its driver stays with ODBC. What the user stored is never changed: the string is
// parsed once into keys, and the keys are carried from here to the session.
#include "db/ConnectionStringParser.h"
#include "db/DatabaseKind.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

enum class SessionEngine { Sqlite, Postgres, MariaDb, Odbc };

// What a key of the driver's string becomes in a native session.
enum class NativeTarget {
    Driver,          // names the driver: decides the engine
    Host,
    Port,
    Database,        // the database name, or the SQLite file
    User,
    Password,
    SslMode,         // libpq's sslmode
    LibpqOptions,    // further libpq keywords, "key=value" separated by blanks
    Settings,        // statements run right after the login
    BusyTimeout,     // milliseconds a write lock held elsewhere is waited for
    NoCreate,        // 1: the file is never created
    MariaDbOptions,  // MariaDB Connector/ODBC's option bits; only those of kMariaDbNativeOptionBits
    BooleansAsBits,  // psqlODBC's BoolsAsChar; only 0 (booleans as booleans, as the session reads them)
    Ignored,         // how the driver itself reads or logs; nothing for the session
};

struct NativeKey {
    SessionEngine engine;
    const char* key;   // compared without regard to case
    NativeTarget target;
};

// The one table of keys that go native, per engine.
inline constexpr NativeKey kNativeKeys[] = {
    {SessionEngine::Sqlite, "Driver", NativeTarget::Driver},
    {SessionEngine::Sqlite, "Database", NativeTarget::Database},
    {SessionEngine::Sqlite, "Timeout", NativeTarget::BusyTimeout},
    {SessionEngine::Sqlite, "NoCreat", NativeTarget::NoCreate},
    {SessionEngine::Sqlite, "StepAPI", NativeTarget::Ignored},
    {SessionEngine::Postgres, "Driver", NativeTarget::Driver},
    {SessionEngine::Postgres, "Server", NativeTarget::Host},
    {SessionEngine::Postgres, "Servername", NativeTarget::Host},
    {SessionEngine::Postgres, "Port", NativeTarget::Port},
    {SessionEngine::Postgres, "Database", NativeTarget::Database},
    {SessionEngine::Postgres, "UID", NativeTarget::User},
    {SessionEngine::Postgres, "Username", NativeTarget::User},
    {SessionEngine::Postgres, "PWD", NativeTarget::Password},
    {SessionEngine::Postgres, "Password", NativeTarget::Password},
    {SessionEngine::Postgres, "SSLmode", NativeTarget::SslMode},
    {SessionEngine::Postgres, "pqopt", NativeTarget::LibpqOptions},
    {SessionEngine::Postgres, "ConnSettings", NativeTarget::Settings},
    {SessionEngine::Postgres, "BoolsAsChar", NativeTarget::BooleansAsBits},
    {SessionEngine::Postgres, "UseDeclareFetch", NativeTarget::Ignored},
    {SessionEngine::Postgres, "Fetch", NativeTarget::Ignored},
    {SessionEngine::Postgres, "CommLog", NativeTarget::Ignored},
    {SessionEngine::Postgres, "Debug", NativeTarget::Ignored},
    {SessionEngine::MariaDb, "Driver", NativeTarget::Driver},
    {SessionEngine::MariaDb, "Server", NativeTarget::Host},
    {SessionEngine::MariaDb, "Port", NativeTarget::Port},
    {SessionEngine::MariaDb, "Database", NativeTarget::Database},
    {SessionEngine::MariaDb, "DB", NativeTarget::Database},
    {SessionEngine::MariaDb, "UID", NativeTarget::User},
    {SessionEngine::MariaDb, "User", NativeTarget::User},
    {SessionEngine::MariaDb, "PWD", NativeTarget::Password},
    {SessionEngine::MariaDb, "Password", NativeTarget::Password},
    {SessionEngine::MariaDb, "Option", NativeTarget::MariaDbOptions},
};

// MariaDB Connector/ODBC's option bits a native session keeps: found (matched) rows for UPDATE
// and DELETE, several statements in one text. The session always connects with both (the
// exactly-one-row rule needs found rows); a string with any other bit stays with the driver.
inline constexpr qint64 kMariaDbFoundRowsBit = 2;
inline constexpr qint64 kMariaDbMultiStatementsBit = qint64(1) << 26;
inline constexpr qint64 kMariaDbNativeOptionBits = kMariaDbFoundRowsBit | kMariaDbMultiStatementsBit;

// What a native session logs in with.
struct NativeLogin {
    QString host;
    std::optional<int> port;
    QString database;
    QString user;
    QString password;
    QString sslMode;
    QString libpqOptions;
    QString settings;
    int busyTimeoutMs = 5000;
    bool noCreate = true;
};

// How a saved connection asks to be opened.
struct SessionOptions {
    SessionOptions(bool useOdbc = false, bool readOnlySession = false)   // NOLINT: a plain flag converts
        : useOdbcDriver(useOdbc), readOnly(readOnlySession)
    {
    }
    bool useOdbcDriver = false;   // served by its ODBC driver whatever its keys
    bool readOnly = false;        // nothing may be written through it
};

struct SessionPlan {
    SessionEngine engine = SessionEngine::Odbc;
    bool readOnly = false;
    DatabaseKind kind = DatabaseKind::Other;
    QString odbcString;   // for the driver manager (the translated string as it stands)
    KeyValueList keys;    // its keys
    std::optional<int> loginTimeoutSeconds;
    NativeLogin login;    // for a native engine
};

// The longest connection string the driver manager takes whole; a longer one is refused.
inline constexpr qsizetype kMaxConnectionStringLength = 32767;
// The SQLite3 ODBC driver copies a string into a buffer of 4,096 bytes and reads no further.
inline constexpr qsizetype kMaxSqliteOdbcStringBytes = 4095;

// Translates the stored string (ProviderTranslator) and decides. With `useOdbcDriver` the
// driver serves it whatever its keys. Throws AppError for a string that cannot be used (empty,
// a provider without a driver, longer than the driver manager takes).
[[nodiscard]] SessionPlan PlanSession(const QString& storedConnectionString, SessionOptions options = {});
