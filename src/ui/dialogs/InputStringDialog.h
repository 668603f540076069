#pragma once
// TInputStringFRM: asks for one line of text. OK with an empty text is refused (warning 1037);
// blanks count as text.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TInputStringFRM : public QDialog {
    Q_OBJECT
public:
    explicit TInputStringFRM(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* BitBtn1;   // OK
    QPushButton* BitBtn2;   // Cancel

    void done(int result) override;   // FormCloseQuery

protected:
    void showEvent(QShowEvent* event) override;   // FormShow
};

// Shows the dialog modally; the text after OK, the empty text after Cancel.
[[nodiscard]] QString InputString(const QString& caption, const QString& initialText, QWidget* parent = nullptr);
