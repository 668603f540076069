#pragma once
// ConnectionWizard (form TSQLServerLogFRM). The widgets show and edit a ConnectionWizardState,
// which does the deciding.
#include "wizard/ConnectionWizardState.h"

#include <QComboBox>
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The database field: an editable combo box whose drop-down announces itself first (so the
// SQL Server list can be filled) and can be switched off.
class DatabaseCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DatabaseCombo(QWidget* parent = nullptr);
    void setDropDownEnabled(bool on);
    [[nodiscard]] bool dropDownEnabled() const { return m_dropDown; }
    void showPopup() override;

signals:
    void buttonDown();   // "ComboBox1ButtonDown"

private:
    bool m_dropDown = false;
};

class Session;

class ConnectionWizard : public QDialog {
    Q_OBJECT
public:
    ConnectionWizard(const QString& type, QWidget* parent = nullptr);
    ~ConnectionWizard() override;

    ConnectionWizardState& state() { return *m_state; }

    // Fills the lists and fields for a new connection or for a saved one.
    void startNew();
    void startEdit(const SavedConnection& info);

    QLabel *titleLabel, *subtitleLabel, *connectionBand, *serverLabel, *databaseLabel, *userLabel, *passwordLabel, *versionBand, *versionLabel, *templateLabel, *saveBand,
        *nameLabel, *previewLabel;
    QLineEdit *serverEdit, *userEdit, *passwordEdit, *nameEdit;
    DatabaseCombo* databaseCombo;
    QToolButton* browseButton;
    QAction* showPasswordAction = nullptr;
    QComboBox *versionCombo, *templateCombo;
    QPlainTextEdit* preview;
    QPushButton *odbcButton, *testButton, *okButton, *cancelButton;
    // "ConnectionSettingsButton" beside the name: label, colour, protection, read-only, commit mode.
    QPushButton* settingsButton;
    // The connection's own settings as the wizard will store them with it.
    [[nodiscard]] const ConnectionSettings& connectionSettings() const { return m_settings; }
    // Whether the user chose them here (else what is stored stays as it is).
    [[nodiscard]] bool settingsChosen() const { return m_settingsChosen; }
    // Replaces the settings dialog (tests): the settings chosen, or nothing when cancelled.
    std::function<std::optional<ConnectionSettings>(const ConnectionSettings& current)> settingsHook;
    QLabel* band;     // the left band picture
    QLabel* typeMarker;   // the arrow beside the current type

    // Replaces what the browse button opens for each kind (tests).
    std::function<std::optional<QString>(BrowseKind, const QString& current)> browseHook;

    void done(int result) override;   // FormCloseQuery
    void reject() override;           // also gives up a login under way

private:
    void ArrangeForType();
    void ApplyLanguage();
    void HideField(const QString& key);
    void showState();
    void fieldEdited();
    void browse();
    void buildLayout();

    std::unique_ptr<ConnectionWizardState> m_state;
    // Logs in on a worker thread while the dialog stays usable; the test button cancels meanwhile.
    // Logs in (and runs `work` on the session) on a thread of its own while the dialog waits;
    // throws with the reason, or LoginGivenUp.
    void openInBackground(const QString& text, const std::function<void(Session&)>& work);
    void setWaiting(bool waiting);
    std::function<void()> m_giveUp;   // set while a login runs
    bool m_loading = false;
    ConnectionSettings m_settings;
    bool m_settingsChosen = false;
    void chooseSettings();

};

// The two entries. `refreshTrees` is the main window's RefreshTrees; `tree` its connection
// tree, in which the saved connection is selected afterwards.
bool ShowNewConnectionWizard(QWidget* parent, const QString& type, const std::function<void()>& refreshTrees,
                             QTreeWidget* tree);
bool ShowEditConnectionWizard(QWidget* parent, const QString& type, const SavedConnection& info,
                              const std::function<void()>& refreshTrees, QTreeWidget* tree);
