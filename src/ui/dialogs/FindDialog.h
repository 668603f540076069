#pragma once
// FindDialog: asks for a text to find and the field to search in. It checks nothing.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    QLabel* textLabel;
    QLineEdit* textEdit;
    QLabel* fieldLabel;
    QComboBox* fieldCombo;
    QPushButton* okButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;
};
