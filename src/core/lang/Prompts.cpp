#include "lang/Prompts.h"

#include "base/PasswordMask.h"

#include <cstdio>

namespace {
PromptHandler g_handler;

bool ask(PromptKind kind, const QString& text)
{
    // A connection string quoted in a message (a driver's or our own) never shows its password.
    const Prompt prompt{kind, PromptCaption(kind), MaskPasswords(text)};
    if (g_handler)
        return g_handler(prompt);
    std::fprintf(stderr, "[%s] %s\n", qPrintable(prompt.caption), qPrintable(text));
    return false;
}
}

PromptHandler SetPromptHandler(PromptHandler handler)
{
    PromptHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

QString PromptCaption(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Info: return QStringLiteral("消息框");
    case PromptKind::Confirm: return QStringLiteral("请选择");
    case PromptKind::Warning: return QStringLiteral("错误提示");
    }
    return {};
}

void ShowInfo(const QString& text) { ask(PromptKind::Info, text); }
bool AskConfirm(const QString& text) { return ask(PromptKind::Confirm, text); }
void ShowWarning(const QString& text) { ask(PromptKind::Warning, text); }

QString JoinMessage(const QString& first, const QString& second)
{
    return first + QStringLiteral("\r\r") + second;
}
