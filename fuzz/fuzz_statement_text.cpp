// The reading of PostgreSQL statement texts: "?" markers numbered and scripts split into
// statements, past constants, quoted names and comments of every kind, closed or not.
#include "FuzzSupport.h"
#include "db/postgres/PostgresText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QString text = FuzzText(data, size);
    const QString numbered = NumberedMarkers(text);
    // Only markers change: without any, the text stays as it was.
    if (!text.contains(u'?') && numbered != text)
        __builtin_trap();
    // Splitting keeps every character but the separating ";" and the blanks around statements.
    qsizetype kept = 0;
    for (const QString& statement : SplitStatements(text))
        kept += statement.size();
    if (kept > text.size())
        __builtin_trap();
    (void)MayChangeClientEncoding(text);
    return 0;
}
