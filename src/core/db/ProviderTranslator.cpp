/*
 * Turns a stored connection string into an OdbcTarget. Translate picks a route, and
 * TranslateConnectionString then parses the resulting string back into keys. A string that names
 * Driver, DSN or FILEDSN without a Provider is handed to passThrough. Otherwise the Provider from
 * the OLE DB parse is looked up in kProviders, and its Target selects a converter. The converter
 * collects ConnectionKeys and writes them through writeOdbc, with each value quoted by emitValue
 * the way that driver reads it. passThrough adds the program's own keys for SQLite, MariaDB and
 * PostgreSQL drivers, and some converters end by calling it.
 */
#include "db/ProviderTranslator.h"

#include "base/AppError.h"
#include "db/ConnectionStringParser.h"
#include "db/DatabaseKind.h"
#include "db/odbc/OdbcConfiguration.h"
#include "lang/LanguageText.h"

#include <QRegularExpression>
#include <odbcinst.h>

namespace {

// SqlServer, Sybase and SqlAnywhere all go to toFreeTds; Odbc goes to fromMsdasql; None ends in
// noDriver, naming the provider's database.
enum class Target { SqlServer, Sybase, SqlAnywhere, MariaDb, PostgreSql, Access, Odbc, None };

// For example, "SQLNCLI" with family true matches "sqlncli11", while "MySQLProv" with family false
// matches only that exact name, in any case.
struct Provider {
    const char* name;      // compared without regard to case
    bool family;           // true: any provider whose name starts with `name`
    Target target;
    const char* database;  // what the provider reaches, for messages
};

// Providers of the catalogue and their common relatives.
const Provider kProviders[] = {
    {"SQLOLEDB", true, Target::SqlServer, "Microsoft SQL Server"},
    {"SQLNCLI", true, Target::SqlServer, "Microsoft SQL Server"},
    {"MSOLEDBSQL", true, Target::SqlServer, "Microsoft SQL Server"},
    {"Sybase.ASEOLEDBProvider", true, Target::Sybase, "Sybase ASE"},
    {"ASEOLEDB", true, Target::Sybase, "Sybase ASE"},
    {"ASAProv", true, Target::SqlAnywhere, "SQL Anywhere"},
    {"MySQLProv", false, Target::MariaDb, "MySQL"},
    {"OleMySql.MySqlSource", true, Target::MariaDb, "MySQL"},
    {"PostgreSQL OLE DB Provider", false, Target::PostgreSql, "PostgreSQL"},
    {"PostgreSQL", true, Target::PostgreSql, "PostgreSQL"},
    {"PGNP", true, Target::PostgreSql, "PostgreSQL"},
    {"Microsoft.Jet.OLEDB", true, Target::Access, "Microsoft Access"},
    {"Microsoft.ACE.OLEDB", true, Target::Access, "Microsoft Access"},
    {"MSDASQL", true, Target::Odbc, "ODBC"},
    {"MSDAORA", true, Target::None, "Oracle"},
    {"OraOLEDB", true, Target::None, "Oracle"},
    {"sibprovider", false, Target::None, "InterBase"},
    {"vfpoledb", true, Target::None, "Visual FoxPro"},
    {"Advantage OLE DB Provider", false, Target::None, "Advantage Database Server"},
    {"DB2OLEDB", true, Target::None, "IBM DB2"},
    {"IBMDADB2", true, Target::None, "IBM DB2"},
    {"IBMDA400", true, Target::None, "IBM AS/400 (iSeries)"},
    {"Ifxoledbc", true, Target::None, "IBM Informix"},
    {"Microsoft.Project.OLEDB", true, Target::None, "Microsoft Project"},
    {"PervasiveOLEDB", true, Target::None, "Pervasive"},
    {"SQLBaseOLEDB", true, Target::None, "SQLBase"},
    {"TDOLEDB", true, Target::None, "Teradata"},
    {"DMOLE", true, Target::None, "DBMaker"},
    {"MSOLAP", true, Target::None, "OLAP Services"},
    {"ADSDSOObject", false, Target::None, "Active Directory"},
    {"MSIDXS", false, Target::None, "Index Server"},
};

// The first entry in table order wins, so the exact "PostgreSQL OLE DB Provider" entry is tried
// before the "PostgreSQL" family entry; both lead to the same Target. Returns null when nothing
// matches.
const Provider* findProvider(const QString& name)
{
    for (const Provider& p : kProviders) {
        const QString n = QString::fromLatin1(p.name);
        if (p.family ? name.startsWith(n, Qt::CaseInsensitive) : name.compare(n, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

[[noreturn]] void noDriver(const QString& provider, const QString& database)
{
    // %2 is either empty or " (database)" with a leading blank, so the database name sits after
    // the quoted provider only when it is known.
    throw AppError(OwnText("The OLE DB provider \"%1\"%2 has no ODBC driver on this system.\n"
                           "Install the vendor's ODBC driver and connect with a \"Custom Connect\" string "
                           "such as Driver={driver name};...",
                           "OLE DB 提供程序“%1”%2在本系统上没有可用的 ODBC 驱动程序。\n"
                           "请安装厂商的 ODBC 驱动程序，并用“Custom Connect”连接串连接，"
                           "例如 Driver={驱动程序名};...")
                       .arg(provider, database.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(database)));
}

[[noreturn]] void cannotExpress(const QString& key, const QString& driver, const QString& characters)
{
    throw AppError(OwnText("The value of \"%1\" holds %3, which the %2 ODBC driver cannot read in a connection "
                           "string. Nothing was sent to the driver.",
                           "“%1”的值包含 %3，%2 ODBC 驱动程序无法在连接串中识别它。没有向驱动程序发送任何内容。")
                       .arg(key, driver, characters));
}

// Declared ahead because DriverOfOdbcString uses it before its definition further down.
QString driverOf(const KeyValueList& odbc);

// Goes by DatabaseKindOfDriver, not by the exact name; QuoteOdbcValue and passThrough use it to
// treat a driver by its kind.
bool IsKind(DatabaseKind kind, const QString& driver)
{
    return DatabaseKindOfDriver(driver) == kind;
}

// MariaDB Connector/ODBC's Option bits: report found (matched) rows; allow several statements.
constexpr qint64 kMariaDbFoundRows = 2;
// Bit 26; OR-ed with kMariaDbFoundRows it gives Option=67108866.
constexpr qint64 kMariaDbMultiStatements = 1 << 26;

// How a driver reads values that hold separators.
enum class Quoting { Braces, FreeTds, Literal };

// Compares exact, case-sensitive names only; any other driver, including an unknown or empty name,
// is assumed to read braces.
Quoting quotingOf(const QString& driver)
{
    if (driver == QLatin1String(drivers::kFreeTds))
        return Quoting::FreeTds;
    if (driver == QLatin1String(drivers::kSqlite) || driver == QLatin1String(drivers::kMdbTools))
        return Quoting::Literal;
    return Quoting::Braces;
}

// A value needs quoting when it holds ";", starts with "{", holds "}" anywhere, or begins or ends
// with a blank; an empty value never does. With Braces, "a}b" becomes "{a}}b}" and " x" becomes "{
// x}".
QString emitValue(const QString& key, const QString& value, Quoting quoting, const QString& driver)
{
    const bool special = value.contains(u';') || value.startsWith(u'{') || value.contains(u'}')
                         || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!special)
        return value;
    switch (quoting) {
    case Quoting::Braces:
        return u'{' + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
    case Quoting::FreeTds: {
        // Braces carry ";" but "}}" is not read back; blanks and "}" are read as they stand.
        if (!value.contains(u';') && !value.startsWith(u'{'))
            return value;
        if (value.contains(u'}'))
            cannotExpress(key, driver, QStringLiteral("\";\" and \"}\""));
        return u'{' + value + u'}';
    }
    case Quoting::Literal:
        // Blanks and braces go in as written; only ";" would split the key.
        if (value.contains(u';'))
            cannotExpress(key, driver, QStringLiteral("\";\""));
        return value;
    }
    return value;
}

}   // namespace

// Any driver of the SQLite kind is quoted as the SQLite3 driver, so an SQLite driver registered
// under another name still gets Literal quoting; an error still names the driver as given.
QString QuoteOdbcValue(const QString& key, const QString& value, const QString& driver)
{
    const QString registered = IsKind(DatabaseKind::Sqlite, driver) ? QString::fromLatin1(drivers::kSqlite) : driver;
    return emitValue(key, value, quotingOf(registered), driver);
}

QString DriverOfOdbcString(const QString& odbcString)
{
    return driverOf(ParseOdbcString(odbcString));
}

namespace {
// The driver name is always braced; keys keep the list's order. For example, Server=db and
// Port=1433 give Driver={FreeTDS};Server=db;Port=1433;.
QString writeOdbc(const QString& driver, const QList<ConnectionKey>& keys)
{
    const Quoting quoting = quotingOf(driver);
    QString out = QStringLiteral("Driver={%1};").arg(driver);
    for (const ConnectionKey& k : keys)
        out += k.key + u'=' + emitValue(k.key, k.value, quoting, driver) + u';';
    return out;
}

struct HostPort {
    QString host;
    QString port;
    QString instance;
};

// "host", "host,port", "host:port", "host\instance"; "." and "(local)" mean this machine.
HostPort splitServer(QString server)
{
    HostPort hp;
    server = server.trimmed();
    // A "tcp:" prefix, in any case, is dropped before anything else is read.
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        server = server.mid(4);
    // The port must be digits at the very end, after "," or ":", with optional blanks between:
    // "db, 1433" gives host "db" and port "1433", while "db:abc" stays a host.
    static const QRegularExpression portSuffix(QStringLiteral("^(.*)[,:]\\s*(\\d+)$"));
    const qsizetype slash = server.indexOf(u'\\');
    // A backslash takes precedence over a port: "srv\inst,1433" gives host "srv" and instance
    // "inst,1433", and no port is read.
    if (slash >= 0) {
        hp.instance = server.mid(slash + 1);
        server = server.left(slash);
    } else if (const auto m = portSuffix.match(server); m.hasMatch()) {
        server = m.captured(1).trimmed();
        hp.port = m.captured(2);
    }
    // An empty server also becomes localhost, so a string with no server key at all reaches this
    // machine.
    if (server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
        || server.isEmpty())
        server = QStringLiteral("localhost");
    hp.host = server;
    return hp;
}

// The value is trimmed and compared without regard to case; any other value, such as "1", and an
// absent key count as false.
bool isTrue(const std::optional<QString>& v)
{
    if (!v)
        return false;
    const QString s = v->trimmed();
    return s.compare(u"SSPI", Qt::CaseInsensitive) == 0 || s.compare(u"yes", Qt::CaseInsensitive) == 0
           || s.compare(u"true", Qt::CaseInsensitive) == 0;
}

// An absent key is left out; a value that is present but empty is still written, as "key=".
void addIf(QList<ConnectionKey>& out, const char* key, const std::optional<QString>& value)
{
    if (value)
        out.append({QString::fromLatin1(key), *value});
}

// Serves all three TDS targets through the one FreeTDS driver, taking the server and port from the
// first of several OLE DB synonyms that firstOf finds.
OdbcTarget toFreeTds(const KeyValueList& in, Target target)
{
    std::optional<QString> server = in.firstOf({"Data Source", "Server", "Address", "Addr", "Network Address",
                                                "Srvr", "Server Name"});
    std::optional<QString> port = in.firstOf({"Port", "Server Port Address"});
    // For SqlAnywhere, a Host inside Links replaces any other server key; failing that, the part
    // of Eng before the first "." is used, so Eng=srv.sales gives "srv". A Port key takes
    // precedence over a port in Links.
    if (target == Target::SqlAnywhere) {
        // Eng=<host>.<database>; Links=tcpip(Host=<host>[;Port=<port>])
        static const QRegularExpression hostRe(QStringLiteral("host\\s*=\\s*([^;),]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression portRe(QStringLiteral("port\\s*=\\s*(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QString links = in.value(u"Links").value_or(QString());
        if (const auto m = hostRe.match(links); m.hasMatch())
            server = m.captured(1).trimmed();
        else if (auto eng = in.firstOf({"Eng", "EngineName", "ServerName"}))
            server = eng->section(u'.', 0, 0);
        if (const auto m = portRe.match(links); m.hasMatch() && !port)
            port = m.captured(1);
    }
    const HostPort hp = splitServer(server.value_or(QString()));
    QList<ConnectionKey> out;
    out.append({"Server", hp.instance.isEmpty() ? hp.host : hp.host + u'\\' + hp.instance});
    if (hp.instance.isEmpty()) {
        // A port written in the server value wins, then a Port key, then the target's default. For
        // example, Data Source=db,1444 with Port=1500 gives Port=1444. With an instance, no Port
        // key is written at all.
        const char* defaultPort = target == Target::SqlServer ? "1433" : target == Target::Sybase ? "5000" : "2638";
        out.append({"Port", !hp.port.isEmpty() ? hp.port : port ? port->trimmed() : QString::fromLatin1(defaultPort)});
    }
    // No TDS_Version key is written for the SqlServer target.
    if (target != Target::SqlServer)
        out.append(ConnectionKey{"TDS_Version", "5.0"});
    addIf(out, "Database", in.firstOf({"Initial Catalog", "Database", "Catalog", "DatabaseName", "DBN"}));
    addIf(out, "UID", in.firstOf({"User ID", "UID", "User"}));
    addIf(out, "PWD", in.firstOf({"Password", "PWD"}));
    // If either key is SSPI, yes or true, Trusted_Connection=Yes is added; any UID and PWD are
    // still written.
    if (isTrue(in.value(u"Integrated Security")) || isTrue(in.value(u"Trusted_Connection")))
        out.append(ConnectionKey{"Trusted_Connection", "Yes"});
    addIf(out, "AttachDbFilename", in.value(u"AttachDbFilename"));
    return {writeOdbc(drivers::kFreeTds, out), drivers::kFreeTds, std::nullopt};
}

OdbcTarget toMariaDb(const KeyValueList& in, const QString& provider)
{
    // MySQLProv names the database in Data Source and the server in Location.
    const bool dataSourceIsDatabase = provider.compare(u"MySQLProv", Qt::CaseInsensitive) == 0;
    // An empty or blank server value counts as absent, so the next source is tried; a database
    // value is taken even when empty.
    auto nonEmpty = [](std::optional<QString> v) { return v && !v->trimmed().isEmpty() ? v : std::nullopt; };
    std::optional<QString> server = nonEmpty(in.firstOf({"Server", "Host"}));
    std::optional<QString> database = in.firstOf({"Initial Catalog", "Database", "DB"});
    // For example, Provider=MySQLProv;Data Source=shop;Location=db1 gives Server=db1 and
    // Database=shop, while other MySQL providers read Data Source as the server.
    if (dataSourceIsDatabase) {
        if (!database)
            database = in.value(u"Data Source");
        if (!server)
            server = nonEmpty(in.value(u"Location"));
    } else if (!server) {
        server = nonEmpty(in.value(u"Data Source"));
    }
    QList<ConnectionKey> out;
    if (server) {
        const HostPort hp = splitServer(*server);
        out.append({"Server", hp.host});
        if (!hp.port.isEmpty())
            out.append({"Port", hp.port});
    }
    // A Port key is used only when the server value carried no port of its own.
    if (!server || splitServer(*server).port.isEmpty())
        addIf(out, "Port", in.value(u"Port"));
    addIf(out, "Database", database);
    addIf(out, "UID", in.firstOf({"User ID", "UID", "User"}));
    addIf(out, "PWD", in.firstOf({"Password", "PWD"}));
    // UPDATE and DELETE report matched rows, as other drivers do; a script may hold several statements.
    out.append(ConnectionKey{"Option", QString::number(kMariaDbFoundRows | kMariaDbMultiStatements)});
    return {writeOdbc(drivers::kMariaDb, out), drivers::kMariaDb, std::nullopt};
}

OdbcTarget passThrough(QString odbcString);

OdbcTarget toPostgreSql(const KeyValueList& in)
{
    QList<ConnectionKey> out;
    if (auto server = in.firstOf({"Data Source", "Server", "Host"})) {
        const HostPort hp = splitServer(*server);
        out.append({"Server", hp.host});
        if (!hp.port.isEmpty())
            out.append({"Port", hp.port});
        else
            addIf(out, "Port", in.value(u"Port"));
    } else {
        addIf(out, "Port", in.value(u"Port"));
    }
    addIf(out, "Database", in.firstOf({"Location", "Initial Catalog", "Database"}));
    addIf(out, "UID", in.firstOf({"User ID", "UID", "User"}));
    addIf(out, "PWD", in.firstOf({"Password", "PWD"}));
    // The string goes through passThrough so that it is treated like a handed-through string;
    // driver is set afterwards because passThrough leaves it empty.
    OdbcTarget target = passThrough(writeOdbc(drivers::kPostgreSql, out));
    target.driver = QString::fromLatin1(drivers::kPostgreSql);
    bool ok = false;
    // A timeout that is not a whole number, or is zero or negative, is ignored; a larger one is
    // cut to the cap, so timeout=60 gives 15.
    const int timeout = in.value(u"timeout").value_or(QString()).trimmed().toInt(&ok);
    if (ok && timeout > 0)
        target.loginTimeoutSeconds = std::min(timeout, kMaxLoginTimeoutSeconds);
    return target;
}

OdbcTarget toMdbTools(const KeyValueList& in, const QString& provider)
{
    // Any non-empty Extended Properties value is refused, and the message shows that value where a
    // database name would go.
    const QString extended = in.value(u"Extended Properties").value_or(QString()).trimmed();
    if (!extended.isEmpty())
        noDriver(provider, extended);
    QList<ConnectionKey> out;
    // Only the file path is carried over; every other key of the stored string is dropped.
    addIf(out, "DBQ", in.firstOf({"Data Source", "DBQ"}));
    return {writeOdbc(drivers::kMdbTools, out), drivers::kMdbTools, std::nullopt};
}

// The driver an ODBC string reaches: its Driver, or the Driver of its DSN.
QString driverOf(const KeyValueList& odbc)
{
    // A Driver key wins over a DSN; a DSN that odbc.ini does not list returns the empty default,
    // which has length 0, and so falls through to "".
    if (auto d = odbc.value(u"Driver"))
        return d->trimmed();
    if (auto dsn = odbc.value(u"DSN")) {
        odbc::UsePrivateConfiguration();
        char buffer[1024] = {};
        const QByteArray name = dsn->trimmed().toUtf8();
        if (SQLGetPrivateProfileString(name.constData(), "Driver", "", buffer, sizeof buffer, "odbc.ini") > 0)
            return QString::fromUtf8(buffer);
    }
    return {};
}




// An ODBC string handed through. The SQLite3 driver is told never to create a file and to hand
// out a result as it is read. psqlODBC keeps its default of reading a whole result first: its
// cursor mode (UseDeclareFetch=1) crashes inside SQLFetch when the server goes away mid-fetch.
// A key the user wrote wins.
OdbcTarget passThrough(QString odbcString)
{
    const KeyValueList keys = ParseOdbcString(odbcString);
    // The program's own keys go first: a driver that reads only the start of a long string
    // still sees them.
    QString own;
    // add checks the parsed key names, so a key the user wrote in another case or with blanks
    // still counts as present; the second argument is the whole key=value text.
    auto add = [&](const char16_t* key, const char* keyValue) {
        if (!keys.contains(key))
            own += QLatin1String(keyValue) + u';';
    };
    const QString driver = driverOf(keys);
    if (IsKind(DatabaseKind::Sqlite, driver)) {
        add(u"NoCreat", "NoCreat=1");
        add(u"StepAPI", "StepAPI=1");
        // A file another program is writing to is waited for a few seconds, not indefinitely.
        add(u"Timeout", "Timeout=5000");
    } else if (IsKind(DatabaseKind::MariaDb, driver)) {
        // The option bits are OR-ed into the user's own Option value, never replacing it.
        static const QRegularExpression option(QStringLiteral("(^|;)(\\s*Option\\s*=\\s*)(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Only the first Option key in the raw text is changed, and only when its value is digits:
        // Option=3 becomes Option=67108867, and the found-rows bit is not added. A non-numeric
        // Option matches nothing and, being present, also stops add, so it stays as written.
        const QRegularExpressionMatch m = option.match(odbcString);
        if (m.hasMatch())
            odbcString.replace(m.capturedStart(3), m.capturedLength(3),
                               QString::number(m.captured(3).toLongLong() | kMariaDbMultiStatements));
        else
            add(u"Option", qPrintable(QStringLiteral("Option=%1").arg(kMariaDbFoundRows | kMariaDbMultiStatements)));
    } else if (IsKind(DatabaseKind::Postgres, driver)) {
        // The driver's logs hold the password in clear: they stay off whatever the string says
        // (and Debian's driver entry turns on a log file per connection in the temporary folder).
        static const QRegularExpression logSwitch(QStringLiteral("(^|;)\\s*(CommLog|Debug)\\s*=[^;]*;?"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // Each CommLog or Debug key is removed together with its ";", and \1 keeps the separator
        // before it, so "Driver={x};Debug=1;Server=s" becomes "Driver={x};Server=s";
        // CommLog=0;Debug=0; is then put first for this driver whatever the string held.
        odbcString.replace(logSwitch, QStringLiteral("\\1"));
        own += QStringLiteral("CommLog=0;Debug=0;");
        // Booleans as booleans (shown True/False like every other driver's), not as characters.
        add(u"BoolsAsChar", "BoolsAsChar=0");
    }
    // The user's string is trimmed but otherwise kept, behind the own keys; driver stays empty.
    return {own + odbcString.trimmed(), QString(), std::nullopt};
}

// The rest of an MSDASQL string, minus Provider, written back for the driver manager.
OdbcTarget fromMsdasql(const KeyValueList& in)
{
    // A non-empty Extended Properties value is taken as the whole ODBC string, and every other key
    // is ignored.
    const QString extended = in.value(u"Extended Properties").value_or(QString()).trimmed();
    if (!extended.isEmpty())
        return passThrough(extended);
    QString out;
    // The other keys keep their order and are re-quoted with braces for the driver manager; the
    // "ODBC" name could appear only in a quoting error, and Braces never raises one.
    for (const ConnectionKey& k : in.items()) {
        if (k.key.compare(u"Provider", Qt::CaseInsensitive) == 0)
            continue;
        out += k.key + u'=' + emitValue(k.key, k.value, Quoting::Braces, QStringLiteral("ODBC")) + u';';
    }
    return passThrough(out);
}

// True for "", for blanks and for strings of only ";" and blanks, such as " ; ;".
bool isBlankString(const QString& s)
{
    for (QChar c : s)
        if (!c.isSpace() && c != u';')
            return false;
    return true;
}
}

namespace {
OdbcTarget Translate(const QString& stored)
{
    if (isBlankString(stored))
        throw AppError(OwnText("The connection string is empty.", "连接串为空。"));

    // ODBC strings may hold braced values that OLE DB rules cannot read; look at them first.
    const KeyValueList asOdbc = ParseOdbcString(stored);
    // A Provider key anywhere sends the string to OLE DB reading, even when it also names a
    // Driver.
    if (!asOdbc.contains(u"Provider")
        && (asOdbc.contains(u"Driver") || asOdbc.contains(u"DSN") || asOdbc.contains(u"FILEDSN")))
        return passThrough(stored);

    const KeyValueList in = ParseOleDbString(stored);
    const std::optional<QString> providerValue = in.value(u"Provider");
    if (!providerValue) {
        if (in.contains(u"Server"))
            return toFreeTds(in, Target::SqlServer);
        return passThrough(stored);
    }
    const QString provider = providerValue->trimmed();
    const Provider* p = findProvider(provider);
    // An unknown provider fails with no database name; a known provider with Target::None leaves
    // the switch and fails naming its database.
    if (!p)
        noDriver(provider, QString());
    switch (p->target) {
    case Target::SqlServer:
    case Target::Sybase:
    case Target::SqlAnywhere:
        return toFreeTds(in, p->target);
    case Target::MariaDb:
        return toMariaDb(in, provider);
    case Target::PostgreSql:
        return toPostgreSql(in);
    case Target::Access:
        return toMdbTools(in, provider);
    case Target::Odbc:
        return fromMsdasql(in);
    case Target::None:
        break;
    }
    noDriver(provider, QString::fromLatin1(p->database));
}
}   // namespace

// The keys are parsed from the final string, so they include any keys the translator added and the
// values as they were quoted.
OdbcTarget TranslateConnectionString(const QString& stored)
{
    OdbcTarget target = Translate(stored);
    target.keys = ParseOdbcString(target.connectionString);
    return target;
}
