/*
 * Builds the panel's child widgets, which the panel owns, and stacks them: a row with the two
 * combos and the value edit above the field list. The two read methods walk the list's items in
 * order and return their texts, either all of them or only the checked ones.
 */
#include "workspace/FieldListPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

FieldListPanel::FieldListPanel(QWidget* parent)
    : QWidget(parent),
      comparisonCombo(new QComboBox(this)),
      conjunctionCombo(new QComboBox(this)),
      valueEdit(new QLineEdit(this)),
      fieldList(new QListWidget(this))
{
    setObjectName(QStringLiteral("FieldListPanel"));
    comparisonCombo->setObjectName(QStringLiteral("ComboBox2"));
    comparisonCombo->addItems({QStringLiteral("Like"), QStringLiteral("=")});
    // Index 1 is the second item added, so a new panel starts on "=" and, below, on "and".
    comparisonCombo->setCurrentIndex(1);
    conjunctionCombo->setObjectName(QStringLiteral("ComboBox3"));
    conjunctionCombo->addItems({QStringLiteral("or"), QStringLiteral("and")});
    conjunctionCombo->setCurrentIndex(1);
    valueEdit->setObjectName(QStringLiteral("Edit1"));
    fieldList->setObjectName(QStringLiteral("CheckListBox1"));
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(comparisonCombo);
    row->addWidget(conjunctionCombo);
    // Stretch 1 gives the value edit all of the row's spare width, while the combos keep their
    // size hints.
    row->addWidget(valueEdit, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(row);
    layout->addWidget(fieldList, 1);
}

// Only items in the Qt::Checked state count, so partially checked items are left out. The names
// come in list order, and an empty list gives an empty result.
QStringList FieldListPanel::tickedFields() const
{
    QStringList names;
    for (int i = 0; i < fieldList->count(); ++i)
        if (fieldList->item(i)->checkState() == Qt::Checked)
            names << fieldList->item(i)->text();
    return names;
}

QStringList FieldListPanel::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < fieldList->count(); ++i)
        names << fieldList->item(i)->text();
    return names;
}
