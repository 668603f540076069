#include "main/MessageBoxPrompts.h"

#include "lang/Prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace {
bool showBox(const Prompt& prompt)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(prompt.caption);
    QString shown = prompt.text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(shown);
    switch (prompt.kind) {
    case PromptKind::Info:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptKind::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case PromptKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    return box.exec() == QMessageBox::Ok;
}
}

void InstallMessageBoxPrompts()
{
    SetPromptHandler(showBox);
}
