// Both connection-string parsers, the driver translation, the choice of session, placeholder
// resolution and masking.
// The first line of the input is the text; the second, if any, the password put into it.
#include "FuzzSupport.h"
#include "base/AppError.h"
#include "base/PasswordMask.h"
#include "config/SavedConnections.h"
#include "db/ConnectionStringParser.h"
#include "db/Placeholders.h"
#include "db/ProviderTranslator.h"
#include "db/SessionPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QString input = FuzzText(data, size);
    const qsizetype cut = input.indexOf(u'\n');
    const QString text = cut < 0 ? input : input.left(cut);
    (void)ParseOdbcString(text);
    (void)MaskPasswords(text);
    try {
        (void)ParseOleDbString(text);
    } catch (const AppError&) {
    }
    try {
        (void)TranslateConnectionString(text);
    } catch (const AppError&) {
    }
    for (const bool useOdbcDriver : {false, true}) {
        try {
            (void)PlanSession(text, useOdbcDriver);
        } catch (const AppError&) {
        }
    }
    SavedConnection info;
    info.password = cut < 0 ? QStringLiteral("p;w}d") : input.mid(cut + 1);
    info.userName = QStringLiteral("u'\"");
    try {
        const QString resolved = ResolveConnectionString(text, info);
        (void)TranslateConnectionString(resolved);
    } catch (const AppError&) {
    }
    return 0;
}
