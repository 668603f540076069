#pragma once
// The connection-string builder used for "Custom Connect": pick an installed ODBC driver or
// data source, fill the usual keys or edit the string itself, test it, and take it.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ConnectionStringBuilder : public QDialog {
    Q_OBJECT
public:
    ConnectionStringBuilder(const QString& initial, QWidget* parent = nullptr);

    [[nodiscard]] QString connectionString() const;

    QComboBox* Source;   // "Driver: name" / "DSN: name"
    QLineEdit* FileEdit;
    QLineEdit* ServerEdit;
    QLineEdit* PortEdit;
    QLineEdit* DatabaseEdit;
    QLineEdit* UserEdit;
    QLineEdit* PasswordEdit;
    QPlainTextEdit* RawEdit;
    QPushButton* TestButton;
    QCheckBox* ShowPassword;

private:
    void rebuild();
    void setRaw(const QString& text);
    void showRaw();
    QString m_raw;             // the string as it is, whatever RawEdit shows
    bool m_showingRaw = false;
    void load(const QString& text);
    bool m_loading = false;
};

// The edited string after OK, `initial` after Cancel.
[[nodiscard]] QString EditConnectionString(QWidget* parent, const QString& initial);
