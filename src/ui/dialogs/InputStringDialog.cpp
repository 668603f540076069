#include "dialogs/InputStringDialog.h"

#include "dialogs/DialogLanguage.h"
#include "lang/Prompts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInputStringFRM::TInputStringFRM(QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), BitBtn1(new QPushButton(this)), BitBtn2(new QPushButton(this))
{
    setObjectName(QStringLiteral("InputStringFRM"));
    setWindowTitle(QStringLiteral("输入"));
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("确定"));
    BitBtn1->setDefault(true);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("取消"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TInputStringFRM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ApplyDialogLanguage([this](const auto& text) {
        BitBtn1->setText(text("0009"));
        BitBtn2->setText(text("0010"));
    });
    Edit1->setFocus();
}

void TInputStringFRM::done(int result)
{
    if (result == QDialog::Accepted && Edit1->text().isEmpty()) {
        ShowWarning(GetLanguageText(QStringLiteral("1037"), QStringLiteral("输入内容不能为空！")));
        return;
    }
    QDialog::done(result);
}

QString InputString(const QString& caption, const QString& initialText, QWidget* parent)
{
    TInputStringFRM dialog(parent);
    dialog.Edit1->setText(initialText);
    dialog.setWindowTitle(caption);
    return dialog.exec() == QDialog::Accepted ? dialog.Edit1->text() : QString();
}
