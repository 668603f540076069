#pragma once
// TFindLocalFRM: asks for a text to find and the field to search in. It checks nothing.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFindLocalFRM : public QDialog {
    Q_OBJECT
public:
    explicit TFindLocalFRM(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;   // FormShow
};
