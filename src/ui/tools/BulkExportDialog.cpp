/*
 * The same export dialog as TBcpToolFRM, but all database work runs on a SessionWorker through
 * onSession, with results delivered to callbacks. Choosing a type fills the connections. Choosing
 * a connection asks listTables for its tables, and the list is filled when the answer arrives. OK
 * builds every bcp statement, then exportNext sends them one at a time through runCommandShell.
 * Each reply records the table as copied or failed and starts the next. exportEnded reports the
 * run and closes the dialog only when every table was copied. Callbacks check a QPointer first, so
 * a reply arriving after the dialog is gone does nothing.
 */
#include "tools/BulkExportDialog.h"

#include "base/AppError.h"
#include "lang/ErrorHandler.h"
#include "explorer/ConnectionTree.h"
#include "db/SchemaListing.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/FolderPicker.h"
#include "lang/Prompts.h"
#include "tools/BcpCommand.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "db/ConnectionProfile.h"
#include "execution/SessionWorker.h"
#include "db/SchemaObjects.h"
#include "lang/LanguageText.h"
#include "db/Session.h"

#include <exception>
#include <optional>


// Captions start out in built-in Chinese; applyLanguage replaces all but the folder label's.
BulkExportDialog::BulkExportDialog(QWidget* parent)
    : QDialog(parent),
      typeLabel(new QLabel(QStringLiteral("数据库类型"), this)),
      connectionLabel(new QLabel(QStringLiteral("连接名称"), this)),
      folderLabel(new QLabel(QStringLiteral("导出目录"), this)),
      typeCombo(new QComboBox(this)),
      connectionCombo(new QComboBox(this)),
      folderEdit(new QLineEdit(QStringLiteral("c:\\"), this)),
      BrowseButton(new QToolButton(this)),
      tableList(new QListWidget(this)),
      selectAllButton(new QPushButton(QStringLiteral("全选"), this)),
      selectNoneButton(new QPushButton(QStringLiteral("取消全选"), this)),
      bar(new QProgressBar(this)),
      okButton(new QPushButton(QStringLiteral("确定"), this)),
      cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    // The worker is the dialog's child and is deleted with it. onSession sends every database
    // request to it.
    m_worker = new SessionWorker(this);
    setObjectName(QStringLiteral("BcpToolFRM"));
    setWindowTitle(QStringLiteral("批量导出/装载"));
    resize(514, 382);
    typeCombo->addItems({QStringLiteral("Microsoft SQL Server"), QStringLiteral("Oracle DBMS"),
                         QStringLiteral("SqlAnyWhere"), QStringLiteral("MySQL"), QStringLiteral("DB2")});
    BrowseButton->setText(QStringLiteral("…"));
    tableList->setFlow(QListView::TopToBottom);
    tableList->setWrapping(true);
    tableList->setResizeMode(QListView::Adjust);
    tableList->setGridSize(QSize(160, 20));
    bar->hide();
    okButton->setDefault(true);
    // The widgets take the same object names as TBcpToolFRM's members.
    for (auto [w, n] : {std::pair<QWidget*, const char*>{typeCombo, "ComboBox1"}, {connectionCombo, "ComboBox2"},
                        {folderEdit, "DBComboBoxEh1"}, {tableList, "CheckListBox1"},
                        {selectAllButton, "SpeedButton1"}, {selectNoneButton, "SpeedButton2"}, {bar, "bar"},
                        {okButton, "BitBtn1"}, {cancelButton, "BitBtn2"}})
        w->setObjectName(QLatin1String(n));

    auto* grid = new QGridLayout;
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(typeCombo, 0, 1, 1, 2);
    grid->addWidget(connectionLabel, 1, 0);
    grid->addWidget(connectionCombo, 1, 1, 1, 2);
    grid->addWidget(folderLabel, 2, 0);
    grid->addWidget(folderEdit, 2, 1);
    grid->addWidget(BrowseButton, 2, 2);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(selectAllButton);
    ticks->addWidget(selectNoneButton);
    ticks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bar, 1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(tableList, 1);
    layout->addLayout(ticks);
    layout->addLayout(buttons);

    // The database is asked on the export's own session worker, one statement at a time; the
    // dialog stays responsive meanwhile.
    runCommandShell = [this](const SavedConnectionPtr& info, const QString& sql, const ShellDone& done) {
        // The work fills lines and done reads them later. Both callbacks hold the same shared
        // object, so the result outlives this function.
        auto lines = std::make_shared<CommandShellOutput>();
        onSession(info, [lines, sql](Session& session) { *lines = ReadCommandShellOutput(session, sql); },
                  [lines, done](const QString& error) { done(*lines, error); });
    };
    listTables = [this](const SavedConnectionPtr& info, const TablesDone& done) {
        auto names = std::make_shared<QStringList>();
        onSession(
            info,
            [names](Session& session) {
                // Only rows of type "TABLE" are offered. They appear under ObjectCaption's text
                // and in session.tables()'s order.
                for (const SchemaRow& row : session.tables())
                    if (row.type == QLatin1String("TABLE"))
                        *names << ObjectCaption(row);
            },
            [names, done](const QString& error) { done(*names, error); });
    };
    const auto tick = [this](bool on) {
        for (int i = 0; i < tableList->count(); ++i)
            tableList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(selectAllButton, &QPushButton::clicked, this, [tick] { tick(true); });
    connect(selectNoneButton, &QPushButton::clicked, this, [tick] { tick(false); });
    // activated fires only on a user's choice, so the constructor calls typeChosen itself.
    connect(typeCombo, &QComboBox::activated, this, [this] { RunGuarded([this] { typeChosen(); }); });
    connect(connectionCombo, &QComboBox::activated, this, [this] { RunGuarded([this] { connectionChosen(); }); });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { browse(); });
    connect(okButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { okClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Texts in the current language; the first table type chosen.
    applyLanguage();
    typeCombo->setCurrentIndex(0);
    // Goes through RunGuarded because listing saved connections may fail while the dialog is being
    // built.
    RunGuarded([this] { typeChosen(); });
}

// Defined here, where every member type is complete.
BulkExportDialog::~BulkExportDialog() = default;

void BulkExportDialog::applyLanguage()
{
    ApplyDialogLanguage([this](const auto& text) {
        okButton->setText(text("0009"));
        cancelButton->setText(text("0010"));
        setWindowTitle(text("BcpToolBut"));
        typeLabel->setText(GetLanguageText(QStringLiteral("0025"), QStringLiteral("连接模板")));
        connectionLabel->setText(GetLanguageText(QStringLiteral("0030"), QStringLiteral("连接名称")));
        selectAllButton->setText(text("AreaSelBut"));
        selectNoneButton->setText(text("FieldCancelSelectAllBut"));
    });
}

// Repaints the combo once. Each entry carries its SavedConnectionPtr as item data. The first entry
// is then chosen and its tables requested; with no connections the table list is left as it was.
void BulkExportDialog::typeChosen()
{
    connectionCombo->setUpdatesEnabled(false);
    connectionCombo->clear();
    for (const SavedConnectionPtr& info : ListConnections(typeCombo->currentText()))
        connectionCombo->addItem(info->name, QVariant::fromValue(info));
    connectionCombo->setUpdatesEnabled(true);
    if (connectionCombo->count() > 0) {
        connectionCombo->setCurrentIndex(0);
        connectionChosen();
    }
}

void BulkExportDialog::onSession(const SavedConnectionPtr& info, const std::function<void(Session&)>& work,
                                 const std::function<void(const QString& error)>& done)
{
    // Every request, reused or new, goes through this wrapper. A missing session becomes an
    // AppError instead of a null dereference.
    const auto job = [work](Session* session) {
        if (!session)
            throw AppError(OwnText("The connection is not open.", "连接没有打开。"));
        work(*session);
    };
    // The same connection with a live session reuses it. Any std::exception thrown by the work is
    // turned into the message done receives; done gets an empty string on success.
    if (m_workerConnection == info && m_worker->hasSession()) {
        auto error = std::make_shared<QString>();
        m_worker->post(
            [job, error](Session* session) {
                try {
                    job(session);
                } catch (const std::exception& e) {
                    *error = ErrorMessage(e);
                }
            },
            [error, done] { done(*error); });
        return;
    }
    // Another connection (or none yet): a new session, the one before let go.
    m_worker->abandon();
    // Remembered at once, so a later request for this connection reuses the session once
    // hasSession reports one.
    m_workerConnection = info;
    m_worker->loginAndRun(ProfileOf(*info), job, done);
}

void BulkExportDialog::connectionChosen()
{
    // An empty combo leaves the table list unchanged.
    if (connectionCombo->currentIndex() < 0)
        return;
    tableList->clear();
    // The list is cleared before asking, so while the reply is pending it shows nothing.
    listTables(connectionCombo->currentData().value<SavedConnectionPtr>(),
               [guard = QPointer<BulkExportDialog>(this)](const QStringList& tables, const QString& error) {
                   if (!guard)
                       return;
                   // A failed request shows the connection-failed text joined with the reason, and
                   // adds no tables.
                   if (!error.isEmpty()) {
                       ShowWarning(JoinMessage(
                           GetLanguageText(QStringLiteral("1012"), QStringLiteral("由于以下原因，连接数据库失败！")), error));
                       return;
                   }
                   for (const QString& table : tables) {
                       auto* item = new QListWidgetItem(table, guard->tableList);
                       item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                       item->setCheckState(Qt::Unchecked);
                   }
               });
}

void BulkExportDialog::browse()
{
    QString folder;
    if (!PickFolder(this, QStringLiteral("请指定文件夹"), folderEdit->text(), folder))
        return;
    // A trailing separator is added unless present: "/tmp/out" becomes "/tmp/out/".
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += QDir::separator() == u'\\' ? u'\\' : u'/';
    folderEdit->setText(folder);
}

void BulkExportDialog::okClicked()
{
    // The folder is checked first, then the user is asked; a "no" leaves the dialog open.
    const QString folder = folderEdit->text();
    // A server path (c:\..., \\server\...) lives on the database server and cannot be checked
    // from here; a local path must exist.
    if (!IsServerFolder(folder) && !QFileInfo(folder).isDir()) {
        ShowWarning(QStringLiteral("导出目录不存在！"));
        return;
    }
    if (!AskConfirm(QStringLiteral("确定导出吗？")))
        return;
    // Only the first database type in typeCombo exports. For the others nothing runs after the
    // confirmation.
    if (typeCombo->currentText() == u"Microsoft SQL Server")
        exportTables();
}

void BulkExportDialog::exportTables()
{
    // Needs a chosen connection: the table list belongs to connectionCombo's current entry.
    if (connectionCombo->currentIndex() < 0)
        throw AppError(OwnText("Choose a saved connection first.", "请先选择一个连接。"));
    // One run is shared by every callback in the chain. It holds the statements, their list rows,
    // the position reached and the copied and failed texts.
    auto run = std::make_shared<ExportRun>();
    run->info = connectionCombo->currentData().value<SavedConnectionPtr>();
    const QString folder = folderEdit->text();
    // Every statement is built first, so a value that cannot be passed stops the export
    // before anything runs.
    for (int i = 0; i < tableList->count(); ++i)
        if (tableList->item(i)->checkState() == Qt::Checked) {
            run->statements << BcpCommand(*run->info, tableList->item(i)->text(), folder);
            run->rows << i;
        }
    bar->setRange(0, tableList->count());
    bar->setValue(0);
    bar->show();
    // OK stays disabled until exportEnded, so a second run cannot start while this one is going.
    okButton->setEnabled(false);
    exportNext(run);
}

void BulkExportDialog::exportNext(const std::shared_ptr<ExportRun>& run)
{
    // Past the last statement, including when nothing was ticked, the run ends with no error.
    if (run->next >= run->rows.size()) {
        exportEnded(*run, QString());
        return;
    }
    const int row = run->rows[run->next];
    // The table's caption is read now, because the list row may be gone by the time the reply
    // comes.
    const QString table = tableList->item(row)->text();
    runCommandShell(run->info, run->statements[run->next],
                    [guard = QPointer<BulkExportDialog>(this), run, row, table](const CommandShellOutput& lines,
                                                                                const QString& error) {
                        if (!guard)
                            return;
                        // A failure to reach the server stops the whole run. Statements not yet
                        // sent are never sent.
                        if (!error.isEmpty()) {
                            guard->exportEnded(*run, error);
                            return;
                        }
                        // Each table's bcp output says whether it was copied.
                        const BcpOutcome outcome = ReadBcpOutcome(lines);
                        // For example, a table "dbo.T" that bcp reports as 12 rows copied is
                        // recorded as "dbo.T: 12 rows".
                        if (outcome.succeeded)
                            run->copied << OwnText("%1: %2 rows", "%1：%2 行").arg(table).arg(outcome.rows);
                        else
                            run->failed << table + QStringLiteral(":\n")
                                               + (outcome.output.isEmpty() ? OwnText("(bcp said nothing)", "（bcp 没有任何输出）")
                                                                           : outcome.output);
                        // The bar jumps to the row's place in the whole list. With rows 2 and 5 of
                        // 8 ticked it shows 3, then 6.
                        guard->bar->setValue(row + 1);
                        ++run->next;
                        // The next statement starts only from this reply, so statements never
                        // overlap on the worker.
                        guard->exportNext(run);
                    });
}

// Reached once per run, from exportNext. It restores the bar and the OK button before anything is
// shown.
void BulkExportDialog::exportEnded(const ExportRun& run, const QString& error)
{
    bar->setValue(0);
    bar->hide();
    okButton->setEnabled(true);
    // A connection error keeps the dialog open so the user can try again.
    if (!error.isEmpty()) {
        ShowWarning(error);
        return;
    }
    // Every failure is reported with what the server answered; the export is called finished
    // only when every table was copied.
    if (!run.failed.isEmpty()) {
        // With three tables and one failing, this reads "The export failed for 1 of 3 tables."
        // Then comes the server's text for the failed table, then the two copied lines; the dialog
        // stays open.
        ShowWarning(OwnText("The export failed for %1 of %2 tables.", "%2 个表中有 %1 个导出失败。")
                        .arg(run.failed.size())
                        .arg(run.rows.size())
                    + QStringLiteral("\n\n") + run.failed.join(QStringLiteral("\n\n"))
                    + (run.copied.isEmpty() ? QString() : QStringLiteral("\n\n") + run.copied.join(u'\n')));
        return;
    }
    // Every table was copied: the per-table row counts follow the done message, and accept closes
    // the dialog.
    ShowInfo(QStringLiteral("导出完毕！") + (run.copied.isEmpty() ? QString() : QStringLiteral("\r\r") + run.copied.join(u'\n')));
    accept();
}
