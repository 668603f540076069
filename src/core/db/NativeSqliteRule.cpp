/*
 * Decides from an ODBC string whether SQLite's own library can serve it, returning the settings to
 * use or nullopt. The string must name the SQLite3 driver and a non-blank Database. Every other
 * key must be Timeout, NoCreat or StepAPI.
 */
#include "db/NativeSqliteRule.h"

#include "db/ConnectionStringParser.h"

namespace {
bool NamesSqliteDriver(QString driver)
{
    driver = driver.trimmed();
    if (driver.startsWith(u'{') && driver.endsWith(u'}'))
        driver = driver.mid(1, driver.size() - 2).trimmed();
    return driver.compare(QLatin1String("SQLite3"), Qt::CaseInsensitive) == 0
           || driver.endsWith(QLatin1String("/libsqlite3odbc.so"));
}
}   // namespace

std::optional<NativeSqliteSettings> NativeSqliteSettingsFor(const QString& odbcConnectionString)
{
    const KeyValueList keys = ParseOdbcString(odbcConnectionString);
    bool driver = false;
    bool database = false;
    NativeSqliteSettings settings;
    for (const ConnectionKey& k : keys.items()) {
        const QString key = k.key.trimmed().toLower();
        if (key == u"driver") {
            driver = NamesSqliteDriver(k.value);
        } else if (key == u"database") {
            database = !k.value.trimmed().isEmpty();
        } else if (key == u"timeout") {
            bool ok = false;
            const int ms = k.value.trimmed().toInt(&ok);
            // A Timeout that is not a whole non-negative number keeps the connection with the
            // driver; without the key, the default of 5000 ms stays.
            if (!ok || ms < 0)
                return std::nullopt;
            settings.busyTimeoutMs = ms;
        } else if (key != u"nocreat" && key != u"stepapi") {
            return std::nullopt;
        }
    }
    if (!driver || !database)
        return std::nullopt;
    return settings;
}
