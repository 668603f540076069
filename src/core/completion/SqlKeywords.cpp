/*
 * Builds the key words offered for one dialect. It joins the shared word string with the dialect's
 * own string, splits the result on spaces, then sorts it and drops repeats. The returned list is
 * therefore ordered as a whole and does not keep the shared words ahead of the dialect's own
 * words.
 */
#include "completion/SqlKeywords.h"

#include <algorithm>

namespace {
// Used for every dialect, including Generic, which gets nothing else.
const char* const kCommon =
    "ADD ALL ALTER AND ANY AS ASC AVG BEGIN BETWEEN BIGINT BY CASCADE CASE CAST CHAR CHECK COALESCE COLUMN COMMIT "
    "CONSTRAINT COUNT CREATE CROSS CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATE DECIMAL DEFAULT DELETE DESC "
    "DISTINCT DOUBLE DROP ELSE END ESCAPE EXCEPT EXISTS FALSE FLOAT FOREIGN FROM FULL GROUP HAVING IN INDEX INNER "
    "INSERT INTEGER INTERSECT INTO IS JOIN KEY LEFT LIKE MAX MIN NOT NULL NULLIF NUMERIC ON OR ORDER OUTER PRIMARY "
    "REAL REFERENCES RIGHT ROLLBACK SELECT SET SMALLINT SUM TABLE THEN TIMESTAMP TRUE UNION UNIQUE UPDATE VALUES "
    "VARCHAR VIEW WHEN WHERE WITH";
const char* const kSqlServer =
    "BIT DATETIME DATETIME2 DECLARE EXEC EXECUTE GETDATE IDENTITY ISNULL MONEY NCHAR NOLOCK NVARCHAR OUTPUT PRINT "
    "PROCEDURE TOP TRAN TRANSACTION TRUNCATE UNIQUEIDENTIFIER";
const char* const kSQLite =
    "ABORT ATTACH AUTOINCREMENT BLOB DETACH EXPLAIN GLOB IFNULL IGNORE LIMIT OFFSET PRAGMA REINDEX REPLACE "
    "RETURNING ROWID STRICT TEMP TEXT TRIGGER VACUUM WITHOUT";
const char* const kPostgreSQL =
    "ANALYZE ARRAY BOOLEAN BYTEA COPY EXPLAIN ILIKE INTERVAL JSONB LATERAL LIMIT NOW OFFSET RETURNING SCHEMA "
    "SEQUENCE SERIAL SIMILAR TEXT TRUNCATE UUID VACUUM";
const char* const kMariaDB =
    "AUTO_INCREMENT DATABASE DATABASES DATETIME DESCRIBE ENGINE EXPLAIN IFNULL LIMIT LONGTEXT OFFSET REPLACE "
    "SHOW TABLES TEXT TINYINT TRUNCATE UNSIGNED USE";
}   // namespace

QStringList DialectKeywords(SqlDialect dialect)
{
    QString words = QString::fromLatin1(kCommon);
    switch (dialect) {
    // The single space keeps the last shared word and the first dialect word apart, so "WITH" and
    // "BIT" do not fuse into one word.
    case SqlDialect::SqlServer: words += u' ' + QString::fromLatin1(kSqlServer); break;
    case SqlDialect::Sqlite: words += u' ' + QString::fromLatin1(kSQLite); break;
    case SqlDialect::Postgres: words += u' ' + QString::fromLatin1(kPostgreSQL); break;
    case SqlDialect::MariaDb: words += u' ' + QString::fromLatin1(kMariaDB); break;
    case SqlDialect::Generic: break;
    }
    // SkipEmptyParts keeps a doubled or trailing space in the strings from producing an empty key
    // word.
    QStringList list = words.split(u' ', Qt::SkipEmptyParts);
    // QString ordering compares UTF-16 code units, so a prefix sorts first and digits sort before
    // letters. For example, DATETIME comes before DATETIME2.
    std::sort(list.begin(), list.end());
    // std::unique only removes neighbours, so it relies on the sort above to bring a word listed
    // twice next to its copy.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}
