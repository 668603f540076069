/*
 * Builds a modal find prompt: a text field and a non-editable list of fields, both filled and read
 * by the caller after exec. OK and Cancel only accept or reject, and the texts are retaken from
 * the language table on each show.
 */
#include "dialogs/FindDialog.h"

#include "dialogs/DialogLanguage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent),
      textLabel(new QLabel(QStringLiteral("查找内容(&N):"), this)),
      textEdit(new QLineEdit(this)),
      fieldLabel(new QLabel(QStringLiteral("查找字段(&F):"), this)),
      fieldCombo(new QComboBox(this)),
      okButton(new QPushButton(QStringLiteral("确定"), this)),
      cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("FindLocalFRM"));
    setWindowTitle(QStringLiteral("查找..."));
    // Adds the help button to the flags the dialog already has, rather than replacing them.
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    textEdit->setObjectName(QStringLiteral("Edit1"));
    fieldCombo->setObjectName(QStringLiteral("ComboBox1"));
    fieldCombo->setEditable(false);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setDefault(true);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    // The buddies let the &N and &F mnemonics in the label texts move focus to the edit and the
    // combo.
    textLabel->setBuddy(textEdit);
    fieldLabel->setBuddy(fieldCombo);
    textEdit->setMinimumWidth(260);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(textLabel, textEdit);
    form->addRow(fieldLabel, fieldCombo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void FindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, so a language switched between shows is picked up. A key missing from
    // the table leaves that text empty, and with no table the constructor's texts stay.
    ApplyDialogLanguage([this](const auto& text) {
        setWindowTitle(text("0013"));
        textLabel->setText(text("0011"));
        fieldLabel->setText(text("0012"));
        okButton->setText(text("0009"));
        cancelButton->setText(text("0010"));
    });
    // Focus is set after the texts, so typing goes to the search text each time the dialog
    // appears.
    textEdit->setFocus();
}
