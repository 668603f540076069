/*
 * Lists the data sources the driver manager knows. Collect calls SQLDataSourcesW first with the
 * given first-of-kind direction, then with SQL_FETCH_NEXT until a call fails, and appends each
 * name, description and system flag. ListOdbcDataSources runs Collect for user sources, then
 * system ones, and returns an empty list when the environment cannot be created.
 */
#include "db/odbc/OdbcDataSources.h"

#include "base/DatabaseError.h"
#include "db/odbc/OdbcHandles.h"

namespace {
void Collect(SQLHENV env, SQLUSMALLINT first, bool system, std::vector<OdbcDataSource>& out)
{
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLWCHAR description[1024];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = first;
    while (odbc::Succeeded(SQLDataSourcesW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLength, description,
                                           SQLSMALLINT(std::size(description)), &descriptionLength))) {
        // Lengths are capped at the buffer size less its terminator, and FromSqlW ends each text
        // at a terminator.
        out.push_back({odbc::FromSqlW(name, std::min<qsizetype>(nameLength, qsizetype(std::size(name)) - 1)),
                       odbc::FromSqlW(description,
                                      std::min<qsizetype>(descriptionLength, qsizetype(std::size(description)) - 1)),
                       system});
        direction = SQL_FETCH_NEXT;
    }
}
}   // namespace

std::vector<OdbcDataSource> ListOdbcDataSources()
{
    std::vector<OdbcDataSource> sources;
    SQLHENV env = SQL_NULL_HENV;
    try {
        env = odbc::Environment();
    } catch (const DatabaseError&) {
        return sources;
    }
    Collect(env, SQL_FETCH_FIRST_USER, false, sources);
    Collect(env, SQL_FETCH_FIRST_SYSTEM, true, sources);
    return sources;
}
