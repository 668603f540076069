#pragma once
// BulkExportDialog (form TBcpToolFRM): exports whole SQL Server tables to text files on the server through bcp.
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

    // Runs one bcp statement on the export's connection and returns the command shell's output
    // lines (tests replace it with a stand-in server: no SQL Server runs here).
    std::function<CommandShellOutput(const SavedConnectionPtr& info, const QString& sql)> runCommandShell;
    // Lists a connection's tables (ListTableNames unless replaced).
    std::function<QStringList(const SavedConnectionPtr& info)> listTables;

    void typeChosen();
    void connectionChosen();
    void okClicked();
    void ExportTables();

    ~BulkExportDialog() override;

private:
    void ApplyLanguage();
    SessionWorker* m_worker = nullptr;   // the export's own session
    SavedConnectionPtr m_workerConnection;   // the connection it is logged in to
    void browse();
};
