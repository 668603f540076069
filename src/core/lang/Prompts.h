#pragma once
// The three message boxes. Core code calls these; they forward to a replaceable handler:
// the program installs real message boxes, tests install a recorder with scripted answers.
// Captions are fixed Chinese texts in both languages.
#include <QString>
#include <QStringList>
#include <functional>

enum class PromptKind { Info, Confirm, Warning };

struct Prompt {
    PromptKind kind;
    QString caption;
    QString text;
};

// Returns the user's answer: true for OK (meaningful for Confirm only).
using PromptHandler = std::function<bool(const Prompt&)>;

// Installs a handler and returns the previous one. With no handler, prompts go to stderr
// and AskConfirm answers false.
PromptHandler SetPromptHandler(PromptHandler handler);

[[nodiscard]] QString PromptCaption(PromptKind kind);

// A question with buttons of its own (the last one cancels): the index of the one chosen, the
// last when there is no handler. Shown as a Confirm prompt.
using ChoiceHandler = std::function<int(const Prompt&, const QStringList& choices)>;
ChoiceHandler SetChoiceHandler(ChoiceHandler handler);
[[nodiscard]] int AskChoice(const QString& text, const QStringList& choices);

void ShowInfo(const QString& text);
[[nodiscard]] bool AskConfirm(const QString& text);
void ShowWarning(const QString& text);

// Two message parts joined the way every message of the program joins them.
[[nodiscard]] QString JoinMessage(const QString& first, const QString& second);
