// The reading of SQL text in every dialect: tokens and statements follow one another without
// gaps or overlaps and cover the text exactly, whatever is open at its end; what each statement
// does is read without failing; "?" markers are numbered for PostgreSQL.
#include "FuzzSupport.h"
#include "db/postgres/PostgresText.h"
#include "guard/StatementClassifier.h"
#include "sql/SqlStatements.h"

namespace {
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QString text = FuzzText(data, size);
    for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::Postgres, SqlDialect::MariaDb,
                                     SqlDialect::SqlServer, SqlDialect::Generic}) {
        SqlLexer lexer(text, dialect);
        SqlToken t;
        qsizetype at = 0;
        while (lexer.next(t)) {
            Check(t.start == at && t.length > 0);
            at = t.end();
        }
        Check(at == text.size());
        for (const SqlSplit split : {SqlSplit::Statements, SqlSplit::Batches}) {
            qsizetype covered = 0;
            for (const SqlStatement& s : SplitSql(text, dialect, split)) {
                Check(s.spanStart == covered && s.spanEnd > s.spanStart);
                Check(s.spanStart <= s.start && s.start <= s.end && s.end <= s.spanEnd);
                covered = s.spanEnd;
            }
            Check(covered == text.size());
        }
        if (const auto s = SqlStatementAt(text, text.size() / 2, dialect))
            Check(s->end <= text.size());
        for (const ClassifiedStatement& s : ClassifyScript(text, dialect))
            Check(s.end <= text.size());
    }
    const QString numbered = NumberedMarkers(text);
    // Only markers change: without any, the text stays as it was.
    Check(text.contains(u'?') || numbered == text);
    return 0;
}
