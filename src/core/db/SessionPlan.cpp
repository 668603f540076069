/*
 * Decides whether a stored connection string is served by a native session or by ODBC, and builds
 * the SessionPlan that carries that decision. PlanSession checks the length, translates the string
 * and fills a plan whose engine starts as Odbc. Only when the caller does not insist on ODBC and a
 * Driver key names a known engine does NativeLoginOf try the keys against kNativeKeys. One unknown
 * key or bad value there makes it return nullopt, and the plan stays with ODBC. Every return
 * passes through refusedWhenTooLong, so an over-long SQLite ODBC plan throws rather than
 * returning.
 */
#include "db/SessionPlan.h"

#include "base/AppError.h"
#include "db/ProviderTranslator.h"
#include "lang/LanguageText.h"

namespace {

// Linear, case-insensitive scan of kNativeKeys for this engine that returns the first match. The
// pointer refers into the constexpr table, so it stays valid for the life of the program.
const NativeKey* FindKey(SessionEngine engine, const QString& key)
{
    for (const NativeKey& k : kNativeKeys)
        if (k.engine == engine && key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Only the three native kinds map to an engine; any other kind, an unrecognised driver included,
// gives nullopt and the plan stays with ODBC.
std::optional<SessionEngine> EngineOfDriver(const QString& driver)
{
    switch (DatabaseKindOfDriver(driver)) {
    case DatabaseKind::Sqlite: return SessionEngine::Sqlite;
    case DatabaseKind::Postgres: return SessionEngine::Postgres;
    case DatabaseKind::MariaDb: return SessionEngine::MariaDb;
    default: return std::nullopt;
    }
}

// The native login from the keys, or nullopt when a key (or a value) is one the engine does not
// honour.
std::optional<NativeLogin> NativeLoginOf(SessionEngine engine, const KeyValueList& keys)
{
    NativeLogin login;
    // Records whether a non-empty database was given; only SQLite needs it (checked after the
    // loop). A later Database key overwrites an earlier one, flag included.
    bool database = false;
    for (const ConnectionKey& k : keys.items()) {
        // A key missing from the table ends the whole attempt, so a string goes native only when
        // every key is known.
        const NativeKey* known = FindKey(engine, k.key.trimmed());
        if (!known)
            return std::nullopt;
        // Trimmed value for most targets; the SQLite file, User, Password and Settings take
        // k.value untrimmed so that blanks inside them survive.
        const QString value = k.value.trimmed();
        switch (known->target) {
        case NativeTarget::Driver:
        case NativeTarget::Ignored: break;
        case NativeTarget::Host: login.host = value; break;
        case NativeTarget::Port: {
            // An empty Port leaves login.port unset instead of refusing.
            if (value.isEmpty())
                break;
            bool ok = false;
            const int port = value.toInt(&ok);
            // "Port=5432" gives 5432; "Port=0", "Port=70000" or "Port=abc" refuses, and the string
            // stays with ODBC.
            if (!ok || port <= 0 || port > 65535)
                return std::nullopt;
            login.port = port;
            break;
        }
        case NativeTarget::Database:
            login.database = engine == SessionEngine::Sqlite ? k.value : value;
            // The flag tests the trimmed value, so a SQLite Database of only blanks counts as
            // missing and refuses.
            database = !value.isEmpty();
            break;
        case NativeTarget::User: login.user = k.value; break;
        case NativeTarget::Password: login.password = k.value; break;
        case NativeTarget::SslMode: login.sslMode = value; break;
        case NativeTarget::LibpqOptions: login.libpqOptions = value; break;
        case NativeTarget::Settings: login.settings = k.value; break;
        case NativeTarget::BusyTimeout: {
            bool ok = false;
            // Unlike Port, an empty Timeout fails toInt and refuses; 0 is accepted.
            const int ms = value.toInt(&ok);
            if (!ok || ms < 0)
                return std::nullopt;
            login.busyTimeoutMs = ms;
            break;
        }
        // Any trimmed value other than exactly "0", empty included, keeps noCreate true.
        case NativeTarget::NoCreate: login.noCreate = value != u"0"; break;
        case NativeTarget::MariaDbOptions: {
            bool ok = false;
            // The bits are only checked, never stored. Option=2 or Option=67108866 (2 | 1<<26)
            // passes; Option=3 carries bit 1 and refuses, and so does an empty value.
            const qint64 bits = value.toLongLong(&ok);
            if (!ok || (bits & ~kMariaDbNativeOptionBits) != 0)
                return std::nullopt;
            break;
        }
        case NativeTarget::BooleansAsBits:
            // Only "0" is accepted; "1" or an empty value refuses.
            if (value != u"0")
                return std::nullopt;
            break;
        }
    }
    if (engine == SessionEngine::Sqlite && !database)
        return std::nullopt;
    return login;
}

// A plan for a driver that reads only the start of a long string is refused before anything
// opens: the keys past the driver's limit would be lost without a word.
const SessionPlan& refusedWhenTooLong(const SessionPlan& plan)
{
    // Only plans left with ODBC whose driver kind is SQLite are measured; a native SQLite plan
    // passes as it is.
    if (plan.engine != SessionEngine::Odbc || plan.kind != DatabaseKind::Sqlite)
        return plan;
    // Measured in UTF-8 bytes, not characters: 2,000 Chinese characters take about 6,000 bytes and
    // are refused here, though they are far under the character limit.
    const qsizetype bytes = plan.odbcString.toUtf8().size();
    if (bytes > kMaxSqliteOdbcStringBytes)
        throw AppError(OwnText("The connection string is %1 bytes long; the SQLite3 ODBC driver reads only its first %2, "
                               "and the rest (the database file among it) would be lost. Nothing was opened.",
                               "连接串长 %1 字节；SQLite3 ODBC 驱动程序只读取前 %2 字节，其余部分（包括数据库文件）会丢失。"
                               "没有打开任何连接。")
                           .arg(bytes)
                           .arg(kMaxSqliteOdbcStringBytes));
    return plan;
}

}   // namespace

SessionPlan PlanSession(const QString& storedConnectionString, SessionOptions options)
{
    // Checked on the stored string and again on the translated one, since the translated one is
    // what the driver manager receives.
    if (storedConnectionString.size() > kMaxConnectionStringLength)
        throw AppError(OwnText("The connection string is %1 characters long; the ODBC driver manager takes at most %2, "
                               "and a shortened string would reach another database. Nothing was opened.",
                               "连接串长 %1 个字符；ODBC 驱动程序管理器最多接受 %2 个，截短的连接串会连到另一个数据库。"
                               "没有打开任何连接。")
                           .arg(storedConnectionString.size())
                           .arg(kMaxConnectionStringLength));
    OdbcTarget target = TranslateConnectionString(storedConnectionString);
    if (target.connectionString.size() > kMaxConnectionStringLength)
        throw AppError(OwnText("The connection string is %1 characters long; the ODBC driver manager takes at most %2, "
                               "and a shortened string would reach another database. Nothing was opened.",
                               "连接串长 %1 个字符；ODBC 驱动程序管理器最多接受 %2 个，截短的连接串会连到另一个数据库。"
                               "没有打开任何连接。")
                           .arg(target.connectionString.size())
                           .arg(kMaxConnectionStringLength));
    SessionPlan plan;
    plan.odbcString = std::move(target.connectionString);
    plan.keys = std::move(target.keys);
    plan.loginTimeoutSeconds = target.loginTimeoutSeconds;
    plan.readOnly = options.readOnly;
    // An absent Driver key gives an empty name; the kind is then taken from the translated string
    // itself.
    const QString driver = plan.keys.value(u"Driver").value_or(QString());
    plan.kind = DatabaseKindOfDriver(driver.isEmpty() ? DriverOfOdbcString(plan.odbcString) : driver);
    // A forced ODBC session or a string without a Driver key keeps the default Odbc engine.
    if (options.useOdbcDriver || driver.isEmpty())
        return refusedWhenTooLong(plan);
    const std::optional<SessionEngine> engine = EngineOfDriver(driver);
    if (!engine)
        return refusedWhenTooLong(plan);
    // On refusal engine and login keep their defaults, so the plan stays with ODBC.
    if (std::optional<NativeLogin> login = NativeLoginOf(*engine, plan.keys)) {
        plan.engine = *engine;
        plan.login = std::move(*login);
    }
    return refusedWhenTooLong(plan);
}
