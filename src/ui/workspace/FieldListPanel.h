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

    QComboBox* ComboBox2;   // "Like", "="
    QComboBox* ComboBox3;   // "or", "and"
    QLineEdit* Edit1;
    QListWidget* CheckListBox1;

    [[nodiscard]] QStringList tickedFields() const;
    [[nodiscard]] QStringList fieldNames() const;
};
