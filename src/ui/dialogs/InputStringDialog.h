#pragma once
// InputStringDialog: asks for one line of text. OK with an empty text is refused (warning 1037);
// blanks count as text.
#include <QDialog>

class QLineEdit;
class QPushButton;

class InputStringDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputStringDialog(QWidget* parent = nullptr);

    QLineEdit* textEdit;
    QPushButton* okButton;   // OK
    QPushButton* cancelButton;   // Cancel

    void done(int result) override;   // FormCloseQuery

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the dialog modally; the text after OK, the empty text after Cancel.
[[nodiscard]] QString InputString(const QString& caption, const QString& initialText, QWidget* parent = nullptr);
