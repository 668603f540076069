#include "db/OpenConnection.h"

#include "lang/ErrorHandler.h"
#include "config/SavedConnections.h"
#include "db/OpenSession.h"
#include "db/Placeholders.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

SessionOptions SessionOptionsOf(const SavedConnection& info)
{
    return SessionOptions(info.settings.useOdbcDriver, info.settings.readOnly);
}

std::unique_ptr<Session> OpenConnection(SavedConnection& info)
{
    try {
        info.connectionString = ResolveConnectionString(info.connectionString, info);
        return OpenSession(info.connectionString, SessionOptionsOf(info));
    } catch (const std::exception& e) {
        ShowWarning(JoinMessage(GetLanguageText("1012", QStringLiteral("由于以下原因，连接数据库失败！")),
                                ErrorMessage(e)));
    }
    return nullptr;
}
