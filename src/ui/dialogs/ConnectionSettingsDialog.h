#pragma once
// The saved connection's own settings: a label and a colour shown wherever it is used, whether
// its statements of the protected kinds ask before they run, and whether it is read-only.
#include "config/ConnectionSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class ConnectionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionSettingsDialog(const QString& connectionName, const ConnectionSettings& settings, QWidget* parent = nullptr);

    // The settings as the dialog shows them (those it does not show kept as given).
    [[nodiscard]] ConnectionSettings settings() const;

    QLineEdit* labelEdit;        // "LabelEdit"
    QComboBox* colourBox;        // "ColourBox": none, or one of a few colours
    QCheckBox* protectedBox;     // "ProtectedBox"
    QCheckBox* readOnlyBox;      // "ReadOnlyBox"
    QCheckBox* manualCommitBox;  // "ManualCommitBox": new windows start in manual commit mode

private:
    ConnectionSettings m_given;
    bool m_protectedTouched = false;
};
