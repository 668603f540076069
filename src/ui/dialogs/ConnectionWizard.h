#pragma once
// ConnectionWizard. The widgets show and edit a ConnectionWizardState,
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

class SessionWorker;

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
    // A login (a test, or the one OK makes) is under way.
    [[nodiscard]] bool isWaiting() const { return m_giveUp != nullptr; }

private:
    void arrangeForType();
    void applyLanguage();
    void hideField(const QString& key);
    void showState();
    void fieldEdited();
    void browse();
    void buildLayout();

    std::unique_ptr<ConnectionWizardState> m_state;
    // Logs in (and runs `work` on the session) on the dialog's session worker while the dialog
    // stays usable, then hands `done` the reason it failed (empty when it did not); the test
    // button and Esc give it up meanwhile, and then nothing is called.
    void openInBackground(const QString& text, const std::function<void(Session&)>& work,
                          const std::function<void(const QString& error)>& done);
    void setWaiting(bool waiting);
    SessionWorker* m_tester;
    std::function<void()> m_giveUp;   // set while a login runs
    bool m_loading = false;
    ConnectionSettings m_settings;
    bool m_settingsChosen = false;
    void chooseSettings();

};

// The two entries. `refreshTrees` is the main window's refreshTrees; `tree` its connection
// tree, in which the saved connection is selected afterwards.
bool ShowNewConnectionWizard(QWidget* parent, const QString& type, const std::function<void()>& refreshTrees,
                             QTreeWidget* tree);
bool ShowEditConnectionWizard(QWidget* parent, const QString& type, const SavedConnection& info,
                              const std::function<void()>& refreshTrees, QTreeWidget* tree);
