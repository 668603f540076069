// Configuration path expressions: parsed, printed back and looked up in a small document.
#include "FuzzSupport.h"
#include "base/AppError.h"
#include "config/ConfigPath.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    // Parsed once, on the first input, and shared by every later one: the small document each path
    // is looked up in.
    static const QDomDocument doc = [] {
        QDomDocument d;
        d.setContent(QByteArrayLiteral("<Project><ConnectionTemplate><dBaseType Name=\"FoxPro/dBase\"><Version "
                                       "Name=\"VFP\"/></dBaseType></ConnectionTemplate></Project>"));
        return d;
    }();
    // A rejected expression throws AppError, which is an accepted outcome. Printing and lookup run
    // only for paths that parse.
    try {
        const ConfigPath path = ConfigPath::parse(FuzzText(data, size));
        (void)path.toString();
        (void)SelectElement(doc.documentElement(), path);
    } catch (const AppError&) {
    }
    return 0;
}
