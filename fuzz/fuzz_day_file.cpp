// The SQL log's day files, including ones cut off after their last whole entry.
#include "FuzzSupport.h"
#include "history/AutoLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    (void)ParseDayFileText(FuzzBytes(data, size));
    return 0;
}
