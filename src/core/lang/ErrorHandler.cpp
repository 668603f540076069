/*
 * Turns any exception a command throws into a warning box: a standard exception shows its trimmed
 * what() text, and anything else shows a fixed bilingual text.
 */
#include "lang/ErrorHandler.h"

#include "base/AppError.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

QString ErrorMessage(const std::exception& error)
{
    return QString::fromUtf8(error.what()).trimmed();
}

bool RunGuarded(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        ShowWarning(ErrorMessage(e));
    } catch (...) {
        ShowWarning(OwnText("Unknown error", "未知错误"));
    }
    return false;
}
