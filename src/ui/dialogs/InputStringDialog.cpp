/*
 * Asks for one line of text in a fixed-size dialog. InputString presets the text and caption, runs
 * it modally and returns the text after OK, or an empty string after Cancel. Because done refuses
 * OK while the field is empty, an empty return only ever comes from Cancel.
 */
#include "dialogs/InputStringDialog.h"

#include "dialogs/DialogLanguage.h"
#include "lang/Prompts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputStringDialog::InputStringDialog(QWidget* parent)
    : QDialog(parent), textEdit(new QLineEdit(this)), okButton(new QPushButton(this)), cancelButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("InputStringFRM"));
    setWindowTitle(QStringLiteral("输入"));
    // The help button is kept, and the fixed-size hint matches the SetFixedSize constraint below.
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    textEdit->setObjectName(QStringLiteral("Edit1"));
    textEdit->setMinimumWidth(320);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setText(QStringLiteral("确定"));
    okButton->setDefault(true);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton->setText(QStringLiteral("取消"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textEdit);
    layout->addLayout(buttons);
    // Locks the dialog to the layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void InputStringDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the button texts follow the language table, and the title keeps the caption InputString
    // gave it.
    ApplyDialogLanguage([this](const auto& text) {
        okButton->setText(text("0009"));
        cancelButton->setText(text("0010"));
    });
    textEdit->setFocus();
}

void InputStringDialog::done(int result)
{
    // OK on an empty field warns and returns without calling QDialog::done, so the dialog stays
    // open. A field holding only blanks passes, and Cancel always closes.
    if (result == QDialog::Accepted && textEdit->text().isEmpty()) {
        ShowWarning(GetLanguageText(QStringLiteral("1037"), QStringLiteral("输入内容不能为空！")));
        return;
    }
    QDialog::done(result);
}

QString InputString(const QString& caption, const QString& initialText, QWidget* parent)
{
    InputStringDialog dialog(parent);
    dialog.textEdit->setText(initialText);
    dialog.setWindowTitle(caption);
    return dialog.exec() == QDialog::Accepted ? dialog.textEdit->text() : QString();
}
