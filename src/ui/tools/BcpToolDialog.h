#pragma once
// TBcpToolFRM: exports whole SQL Server tables to text files on the server through bcp.
#include "config/SavedConnections.h"

#include <QDialog>
#include <functional>
#include <memory>

class BcpSession;

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

class TBcpToolFRM : public QDialog {
    Q_OBJECT
public:
    explicit TBcpToolFRM(QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* DBComboBoxEh1;
    QToolButton* BrowseButton;
    QListWidget* CheckListBox1;
    QPushButton *SpeedButton1, *SpeedButton2;
    QProgressBar* bar;
    QPushButton *BitBtn1, *BitBtn2;

    // Runs one statement on the export's connection (tests replace it: no SQL Server here).
    std::function<void(const ConnectionInfoPtr& info, const QString& sql)> execute;
    // Lists a connection's tables (ListTableNames unless replaced).
    std::function<QStringList(const ConnectionInfoPtr& info)> listTables;

    void ComboBox1Change();
    void ComboBox2Change();
    void BitBtn1Click();
    void ExportTables();

    ~TBcpToolFRM() override;

private:
    void ApplyLanguage();
    std::unique_ptr<BcpSession> m_session;   // the export's own connection
    void browse();
};
