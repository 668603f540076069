#pragma once
// The field list panel's contents: comparison, conjunction and value on one row, the field
// list with check boxes below.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;

class FieldListPanel : public QWidget {
    Q_OBJECT
public:
    explicit FieldListPanel(QWidget* parent = nullptr);

    QComboBox* comparisonCombo;   // "Like", "="
    QComboBox* conjunctionCombo;   // "or", "and"
    QLineEdit* valueEdit;
    QListWidget* fieldList;

    [[nodiscard]] QStringList tickedFields() const;
    [[nodiscard]] QStringList fieldNames() const;
};
