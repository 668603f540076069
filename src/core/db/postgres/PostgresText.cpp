/*
 * Rewrites each bare ? parameter token as $1, $2 and so on, in the order they appear, copying
 * every other token unchanged.
 */
#include "db/postgres/PostgresText.h"

#include "sql/SqlLexer.h"

QString NumberedMarkers(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    int next = 1;
    SqlLexer lexer(sql, SqlDialect::Postgres);
    SqlToken t;
    while (lexer.next(t)) {
        // Any other parameter token passes through as written.
        if (t.kind == SqlTokenKind::Parameter && t.length == 1 && sql[t.start] == u'?')
            out += u'$' + QString::number(next++);
        else
            out += t.text(sql);
    }
    return out;
}
