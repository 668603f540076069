/*
 * Wraps OpenSession for callers that want no exceptions. Any std::exception is shown as warning
 * "1012" joined with its message, and the caller gets null instead.
 */
#include "db/OpenConnection.h"

#include "db/ConnectionProfile.h"
#include "db/OpenSession.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

std::unique_ptr<Session> OpenConnection(const ConnectionProfile& profile)
{
    try {
        return OpenSession(profile);
    } catch (const std::exception& e) {
        ShowWarning(JoinMessage(GetLanguageText("1012", QStringLiteral("由于以下原因，连接数据库失败！")),
                                ErrorMessage(e)));
    }
    return nullptr;
}

std::unique_ptr<Session> OpenConnection(const SavedConnection& info)
{
    return OpenConnection(ProfileOf(info));
}
