/*
 * Shows a modal prompt for a search text and a field to search in. The caller fills ComboBox1 and
 * reads Edit1 and the chosen field once exec returns; nothing in the dialog checks the entry.
 */
#include "dialogs/FindLocalDialog.h"

#include "dialogs/DialogLanguage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindLocalFRM::TFindLocalFRM(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("查找内容(&N):"), this)),
      Edit1(new QLineEdit(this)),
      Label2(new QLabel(QStringLiteral("查找字段(&F):"), this)),
      ComboBox1(new QComboBox(this)),
      BitBtn1(new QPushButton(QStringLiteral("确定"), this)),
      BitBtn2(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("FindLocalFRM"));
    setWindowTitle(QStringLiteral("查找..."));
    // Keeps the existing window flags and adds the context-help button to them.
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, BitBtn1 is pressed by Enter in Edit1.
    BitBtn1->setDefault(true);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Buddies tie the &N and &F mnemonics in the label texts to Edit1 and ComboBox1.
    Label1->setBuddy(Edit1);
    Label2->setBuddy(ComboBox1);
    Edit1->setMinimumWidth(260);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(Label1, Edit1);
    form->addRow(Label2, ComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFindLocalFRM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Applied on each show, so later language changes take effect. A missing key empties that
    // text, and without a table the designed texts remain.
    ApplyDialogLanguage([this](const auto& text) {
        setWindowTitle(text("0013"));
        Label1->setText(text("0011"));
        Label2->setText(text("0012"));
        BitBtn1->setText(text("0009"));
        BitBtn2->setText(text("0010"));
    });
    // Edit1 receives focus on every show.
    Edit1->setFocus();
}
