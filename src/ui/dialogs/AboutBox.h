#pragma once
// TAboutBoxFRM: product, former product name, rights notice, maker and the configuration
// version line.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBoxFRM : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBoxFRM(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Version;
    QLabel* Label2;
    QLabel* Copyright;
    QLabel* Comments;
    QLabel* Label3;
    QPushButton* OKButton;

private:
    void FormCreate();
};
