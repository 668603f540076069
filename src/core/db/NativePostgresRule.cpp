/*
 * Decides from an ODBC string's keys whether psqlODBC statements may go through libpq. Every key
 * must be the driver, BoolsAsChar or one of the login keys. The driver must be the Unicode one,
 * and BoolsAsChar must be absent or "0".
 */
#include "db/NativePostgresRule.h"

#include "db/ConnectionStringParser.h"

#include <QSet>

namespace {
bool NamesUnicodeDriver(QString driver)
{
    driver = driver.trimmed();
    if (driver.startsWith(u'{') && driver.endsWith(u'}'))
        driver = driver.mid(1, driver.size() - 2).trimmed();
    return driver.compare(QLatin1String("PostgreSQL Unicode"), Qt::CaseInsensitive) == 0
           || driver.endsWith(QLatin1String("/psqlodbcw.so"));
}
}   // namespace

bool ServesPostgresNatively(const QString& odbcConnectionString)
{
    static const QSet<QString> login{
        QStringLiteral("server"), QStringLiteral("servername"), QStringLiteral("port"), QStringLiteral("database"),
        QStringLiteral("uid"), QStringLiteral("username"), QStringLiteral("pwd"), QStringLiteral("password"),
        QStringLiteral("sslmode"), QStringLiteral("pqopt"), QStringLiteral("connsettings"),
        // added by the program: they only matter to the driver's own reading
        QStringLiteral("usedeclarefetch"), QStringLiteral("fetch"), QStringLiteral("commlog"), QStringLiteral("debug")};
    bool driver = false;
    bool charBooleans = false;
    const KeyValueList keys = ParseOdbcString(odbcConnectionString);
    for (const ConnectionKey& k : keys.items()) {
        // Keys are compared trimmed and lower-cased, so "UID" and " uid" both match the login set.
        const QString key = k.key.trimmed().toLower();
        if (key == u"driver")
            driver = NamesUnicodeDriver(k.value);
        else if (key == u"boolsaschar")
            charBooleans = k.value.trimmed() != u"0";
        else if (!login.contains(key))
            return false;
    }
    return driver && !charBooleans;
}
