#include "main/MessageBoxPrompts.h"

#include "lang/Prompts.h"

#include <QApplication>
#include <QMessageBox>

std::unique_ptr<QMessageBox> MakePromptBox(const Prompt& prompt, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(prompt.caption);
    QString shown = prompt.text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Driver and provider texts may hold "<...>": they are shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(shown);
    switch (prompt.kind) {
    case PromptKind::Info:
        box->setIcon(QMessageBox::Information);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case PromptKind::Confirm:
        box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case PromptKind::Warning:
        box->setIcon(QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    }
    return box;
}

namespace {
bool showBox(const Prompt& prompt)
{
    return MakePromptBox(prompt, QApplication::activeWindow())->exec() == QMessageBox::Ok;
}
}

void InstallMessageBoxPrompts()
{
    SetPromptHandler(showBox);
}
