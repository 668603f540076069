/*
 * Lists installed ODBC drivers and converts between a connection string and the OdbcStringParts a
 * builder edits. BuildOdbcString writes DSN or Driver, then the database or file, server, port,
 * user and password; it skips empty parts and braces values that need quoting.
 * ParseOdbcStringParts reads the same keys back, along with some aliases.
 */
#include "db/odbc/OdbcCatalog.h"

#include "db/ConnectionStringParser.h"
#include "db/odbc/OdbcHandles.h"

namespace {
QStringList ListDriverNames()
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    try {
        env = odbc::Environment();
    } catch (...) {
        // If the environment cannot be created, the list is empty rather than an exception.
        return names;
    }
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        // Buffers are cleared on each pass, and the name is cut at 511 characters to stay inside
        // the buffer.
        SQLWCHAR name[512] = {};
        SQLWCHAR attributes[2048] = {};
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        const SQLRETURN rc =
            SQLDriversW(env, direction, name, 512, &nameLength, attributes, 2048, &attributesLength);
        // The loop ends at SQL_NO_DATA after the last driver, or at any error.
        if (!odbc::Succeeded(rc))
            break;
        names << odbc::FromSqlW(name, std::min<qsizetype>(nameLength, 511));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

bool IsMdbDriver(const QString& driver)
{
    return driver.contains(QLatin1String("MDB"), Qt::CaseInsensitive);
}

QString Value(const QString& v)
{
    // A value with a semicolon, a leading brace or white space at either end is braced, with each
    // closing brace doubled: a;b} becomes {a;b}}}.
    if (v.contains(u';') || v.startsWith(u'{') || v.trimmed() != v)
        return u'{' + QString(v).replace(u'}', QStringLiteral("}}")) + u'}';
    return v;
}
}   // namespace

QStringList ListOdbcDrivers()
{
    return ListDriverNames();
}

QString BuildOdbcString(const OdbcStringParts& p)
{
    QString out;
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            out += QLatin1String(key) + u'=' + Value(value) + u';';
    };
    // A DSN takes precedence over a driver, and the driver name is braced without escaping.
    if (!p.dataSource.isEmpty())
        add("DSN", p.dataSource);
    else if (!p.driver.isEmpty())
        out += QStringLiteral("Driver={%1};").arg(p.driver);
    // MDB drivers take the database path as DBQ. A file, when given, takes the place of the
    // database name.
    add(IsMdbDriver(p.driver) ? "DBQ" : "Database", p.file.isEmpty() ? p.database : p.file);
    add("Server", p.server);
    add("Port", p.port);
    add("UID", p.user);
    add("PWD", p.password);
    return out;
}

OdbcStringParts ParseOdbcStringParts(const QString& text)
{
    const KeyValueList keys = ParseOdbcString(text);
    OdbcStringParts p;
    auto value = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (auto v = keys.value(QString::fromLatin1(n)))
                return *v;
        return QString();
    };
    p.driver = value({"Driver"});
    // Strips the braces that BuildOdbcString puts around Driver.
    if (p.driver.startsWith(u'{') && p.driver.endsWith(u'}'))
        p.driver = p.driver.mid(1, p.driver.size() - 2);
    p.dataSource = value({"DSN"});
    p.server = value({"Server", "Servername", "Host"});
    p.port = value({"Port"});
    p.user = value({"UID", "User"});
    p.password = value({"PWD", "Password"});
    // The value becomes a file only when there is no server and it holds a slash or a dot;
    // data/app.db with no Server goes to file.
    const QString database = value({"DBQ", "Database"});
    // A database that names a file is shown as the file.
    if (!p.server.isEmpty() || database.isEmpty() || !(database.contains(u'/') || database.contains(u'.')))
        p.database = database;
    else
        p.file = database;
    return p;
}
