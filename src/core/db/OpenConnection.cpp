#include "db/OpenConnection.h"

#include "lang/ErrorHandler.h"
#include "config/SavedConnections.h"
#include "db/OpenSession.h"
#include "db/Placeholders.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

std::unique_ptr<Session> OpenConnection(TConnectionInfo& info)
{
    try {
        info.ConnectionString = ResolveConnectionString(info.ConnectionString, info);
        return OpenSession(info.ConnectionString, info.UseOdbcDriver);
    } catch (const std::exception& e) {
        ShowWarning(JoinMessage(GetLanguageText("1012", QStringLiteral("由于以下原因，连接数据库失败！")),
                                ErrorMessage(e)));
    }
    return nullptr;
}
