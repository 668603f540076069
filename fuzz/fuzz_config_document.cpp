// The configuration document: read (with its nesting limit), written back the program's way,
// and read again.
#include "FuzzSupport.h"
#include "base/AppError.h"
#include "config/ConfigDocument.h"
#include "config/XmlReading.h"
#include "config/XmlWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    QDomDocument doc;
    if (!ParseXml(FuzzBytes(data, size), doc))
        return 0;
    const QByteArray written = SerializeXml(doc);
    QDomDocument again;
    (void)ParseXml(written, again);
    try {
        (void)ConfigDocument::fromText(written);
    } catch (const AppError&) {
    }
    return 0;
}
