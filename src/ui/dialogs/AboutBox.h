#pragma once
// AboutBox: product, former product name, rights notice, maker and the configuration
// version line.
#include <QDialog>

class QLabel;
class QPushButton;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* productLabel;
    QLabel* versionLabel;
    QLabel* formerNameLabel;
    QLabel* copyrightLabel;
    QLabel* commentsLabel;
    QLabel* configVersionLabel;
    QPushButton* okButton;

private:
    void applyTexts();
};
