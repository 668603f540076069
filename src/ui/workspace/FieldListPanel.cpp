#include "workspace/FieldListPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

FieldListPanel::FieldListPanel(QWidget* parent)
    : QWidget(parent),
      ComboBox2(new QComboBox(this)),
      ComboBox3(new QComboBox(this)),
      Edit1(new QLineEdit(this)),
      CheckListBox1(new QListWidget(this))
{
    setObjectName(QStringLiteral("FieldListPanel"));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Like"), QStringLiteral("=")});
    ComboBox2->setCurrentIndex(1);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("or"), QStringLiteral("and")});
    ComboBox3->setCurrentIndex(1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(ComboBox2);
    row->addWidget(ComboBox3);
    row->addWidget(Edit1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(row);
    layout->addWidget(CheckListBox1, 1);
}

QStringList FieldListPanel::tickedFields() const
{
    QStringList names;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            names << CheckListBox1->item(i)->text();
    return names;
}

QStringList FieldListPanel::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        names << CheckListBox1->item(i)->text();
    return names;
}
