// The language tables: GBK bytes read as an INI table and looked up.
#include "FuzzSupport.h"
#include "lang/IniTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const IniTable table = IniTable::fromGbk(FuzzBytes(data, size));
    (void)table.value(QStringLiteral("Captions"), QStringLiteral("1012"));
    (void)table.contains(QStringLiteral("main"), QStringLiteral("RunSQL1"));
    (void)table.size();
    return 0;
}
