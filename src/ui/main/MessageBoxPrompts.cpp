/*
 * Shows the program's prompts as modal Qt message boxes. MakePromptBox turns a Prompt into a box
 * with caption, plain text, icon and the buttons its kind calls for. showBox and showChoice build
 * on it with the active window as parent, and InstallMessageBoxPrompts hands both to the prompt
 * layer.
 */
#include "main/MessageBoxPrompts.h"

#include "lang/Prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

std::unique_ptr<QMessageBox> MakePromptBox(const Prompt& prompt, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(prompt.caption);
    QString shown = prompt.text;
    // Windows line ends become "\n" before lone "\r" do. The other order would turn "a\r\nb" into
    // "a\n\nb", one empty line too many.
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
    // True only when the box ends with Ok. Cancel or Esc on a Confirm box gives false.
    return MakePromptBox(prompt, QApplication::activeWindow())->exec() == QMessageBox::Ok;
}


int showChoice(const Prompt& prompt, const QStringList& choices)
{
    auto box = MakePromptBox(prompt, QApplication::activeWindow());
    // The kind's standard buttons are dropped. The last choice takes the reject role and is both
    // the Esc and the default button. For {"Save", "Discard", "Cancel"}, Esc or Enter gives 2 and
    // Discard gives 1.
    box->setStandardButtons(QMessageBox::NoButton);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i)
        buttons << box->addButton(choices[i], i + 1 == choices.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (!buttons.isEmpty()) {
        box->setEscapeButton(buttons.back());
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons.back()));
    }
    box->exec();
    // A clicked button outside the list, or none, gives -1.
    return int(buttons.indexOf(box->clickedButton()));
}
}   // namespace

void InstallMessageBoxPrompts()
{
    SetPromptHandler(showBox);
    SetChoiceHandler(showChoice);
}
