// The reading of PostgreSQL statement texts: "?" markers numbered, statements that begin or end
// a transaction recognised, past constants, quoted names and comments of every kind, closed or not.
#include "FuzzSupport.h"
#include "db/PostgresText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QString text = FuzzText(data, size);
    const QString numbered = NumberedMarkers(text);
    // Only markers change: without any, the text stays as it was.
    if (!text.contains(u'?') && numbered != text)
        __builtin_trap();
    (void)ControlsTransactions(text);
    return 0;
}
