#pragma once
// BulkExportDialog: exports whole SQL Server tables to text files on the server through bcp.
#include "config/SavedConnections.h"
#include "tools/BcpCommand.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class Session;
class SessionWorker;

class BulkExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit BulkExportDialog(QWidget* parent = nullptr);

    QLabel *typeLabel, *connectionLabel, *folderLabel;
    QComboBox* typeCombo;
    QComboBox* connectionCombo;
    QLineEdit* folderEdit;
    QToolButton* BrowseButton;
    QListWidget* tableList;
    QPushButton *selectAllButton, *selectNoneButton;
    QProgressBar* bar;
    QPushButton *okButton, *cancelButton;

    // Runs one bcp statement on the export's connection and hands the command shell's output
    // lines (or why it could not) to `done` (tests replace it with a stand-in server: no SQL
    // Server runs here).
    using ShellDone = std::function<void(const CommandShellOutput& lines, const QString& error)>;
    std::function<void(const SavedConnectionPtr& info, const QString& sql, const ShellDone& done)> runCommandShell;
    // Lists a connection's tables and hands them to `done`.
    using TablesDone = std::function<void(const QStringList& tables, const QString& error)>;
    std::function<void(const SavedConnectionPtr& info, const TablesDone& done)> listTables;

    void typeChosen();
    void connectionChosen();
    void okClicked();
    void exportTables();

    ~BulkExportDialog() override;

private:
    // One export: the statements of the tables chosen, run one after the other.
    struct ExportRun {
        SavedConnectionPtr info;
        QStringList statements;
        QList<int> rows;
        int next = 0;
        QStringList copied, failed;
    };
    void exportNext(const std::shared_ptr<ExportRun>& run);
    void exportEnded(const ExportRun& run, const QString& error);
    // Runs `work` on the export's session for `info` (logged in first when it is another
    // connection's or none), then `done` with why it failed (empty when it did not).
    void onSession(const SavedConnectionPtr& info, const std::function<void(Session&)>& work,
                   const std::function<void(const QString& error)>& done);
    void applyLanguage();
    SessionWorker* m_worker = nullptr;   // the export's own session
    SavedConnectionPtr m_workerConnection;   // the connection it is logged in to
    void browse();
};
