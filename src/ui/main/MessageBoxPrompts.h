#pragma once
// Installs the real message boxes as the prompt handler.
#include "lang/Prompts.h"

#include <memory>

class QMessageBox;
class QWidget;

void InstallMessageBoxPrompts();

// The box a prompt is shown in: its caption, plain text (never rich text), icon and buttons.
[[nodiscard]] std::unique_ptr<QMessageBox> MakePromptBox(const Prompt& prompt, QWidget* parent = nullptr);
