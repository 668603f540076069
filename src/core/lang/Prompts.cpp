/*
 * Keeps one replaceable prompt handler and one choice handler in globals. Every message passes
 * through MaskPasswords before it reaches a handler. With no handler installed, the caption and
 * text are printed to stderr and the answer is the negative one: false for a confirmation, the
 * last button for a choice.
 */
#include "lang/Prompts.h"

#include "base/PasswordMask.h"

#include <cstdio>

namespace {
PromptHandler g_handler;
ChoiceHandler g_choiceHandler;

bool ask(PromptKind kind, const QString& text)
{
    // A connection string quoted in a message (a driver's or our own) never shows its password.
    const Prompt prompt{kind, PromptCaption(kind), MaskPasswords(text)};
    if (g_handler)
        return g_handler(prompt);
    std::fprintf(stderr, "[%s] %s\n", qPrintable(prompt.caption), qPrintable(text));
    // With no handler installed, AskConfirm therefore answers No.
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

ChoiceHandler SetChoiceHandler(ChoiceHandler handler)
{
    ChoiceHandler previous = std::move(g_choiceHandler);
    g_choiceHandler = std::move(handler);
    return previous;
}

int AskChoice(const QString& text, const QStringList& choices)
{
    const Prompt prompt{PromptKind::Confirm, PromptCaption(PromptKind::Confirm), MaskPasswords(text)};
    // The last choice cancels; for example three buttons give 2. An empty list gives -1.
    const int cancel = int(choices.size()) - 1;
    if (!g_choiceHandler) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(prompt.caption), qPrintable(text));
        return cancel;
    }
    const int chosen = g_choiceHandler(prompt, choices);
    // An answer out of range, such as -1 from a handler, is treated as cancel.
    return chosen >= 0 && chosen < choices.size() ? chosen : cancel;
}

void ShowInfo(const QString& text) { ask(PromptKind::Info, text); }
bool AskConfirm(const QString& text) { return ask(PromptKind::Confirm, text); }
void ShowWarning(const QString& text) { ask(PromptKind::Warning, text); }

QString JoinMessage(const QString& first, const QString& second)
{
    // The two parts are separated by two carriage returns.
    return first + QStringLiteral("\r\r") + second;
}
