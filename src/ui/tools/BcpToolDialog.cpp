/*
 * A dialog that lists a saved connection's tables with check boxes and runs one bcp statement per
 * ticked table into the chosen folder. Choosing a database type fills the connection list.
 * Choosing a connection refills the table list through listTables. OK checks the folder, asks to
 * confirm, then exports with statements sent one after another through execute. execute and
 * listTables are public members, so they can be replaced after construction. The constructor fills
 * both lists once, through ComboBox1Change.
 */
#include "tools/BcpToolDialog.h"

#include "base/AppError.h"
#include "base/ErrorHandler.h"
#include "explorer/ConnectionTree.h"
#include "db/SchemaListing.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/FolderPicker.h"
#include "lang/Prompts.h"
#include "tools/BcpCommand.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>



// Captions start out in built-in Chinese. ApplyLanguage replaces all but the folder label's at the
// end of the constructor.
TBcpToolFRM::TBcpToolFRM(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("数据库类型"), this)),
      Label2(new QLabel(QStringLiteral("连接名称"), this)),
      Label3(new QLabel(QStringLiteral("导出目录"), this)),
      ComboBox1(new QComboBox(this)),
      ComboBox2(new QComboBox(this)),
      DBComboBoxEh1(new QLineEdit(QStringLiteral("c:\\"), this)),
      BrowseButton(new QToolButton(this)),
      CheckListBox1(new QListWidget(this)),
      SpeedButton1(new QPushButton(QStringLiteral("全选"), this)),
      SpeedButton2(new QPushButton(QStringLiteral("取消全选"), this)),
      bar(new QProgressBar(this)),
      BitBtn1(new QPushButton(QStringLiteral("确定"), this)),
      BitBtn2(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("BcpToolFRM"));
    setWindowTitle(QStringLiteral("批量导出/装载"));
    resize(514, 382);
    ComboBox1->addItems({QStringLiteral("Microsoft SQL Server"), QStringLiteral("Oracle DBMS"),
                         QStringLiteral("SqlAnyWhere"), QStringLiteral("MySQL"), QStringLiteral("DB2")});
    BrowseButton->setText(QStringLiteral("…"));
    CheckListBox1->setFlow(QListView::TopToBottom);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    CheckListBox1->setGridSize(QSize(160, 20));
    bar->hide();
    BitBtn1->setDefault(true);
    // Only the labels and BrowseButton are left without an object name.
    for (auto [w, n] : {std::pair<QWidget*, const char*>{ComboBox1, "ComboBox1"}, {ComboBox2, "ComboBox2"},
                        {DBComboBoxEh1, "DBComboBoxEh1"}, {CheckListBox1, "CheckListBox1"},
                        {SpeedButton1, "SpeedButton1"}, {SpeedButton2, "SpeedButton2"}, {bar, "bar"},
                        {BitBtn1, "BitBtn1"}, {BitBtn2, "BitBtn2"}})
        w->setObjectName(QLatin1String(n));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ComboBox2, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(DBComboBoxEh1, 2, 1);
    grid->addWidget(BrowseButton, 2, 2);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(SpeedButton1);
    ticks->addWidget(SpeedButton2);
    ticks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bar, 1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(CheckListBox1, 1);
    layout->addLayout(ticks);
    layout->addLayout(buttons);

    // The session is created on the first statement with that call's connection. It is then kept
    // for the dialog's life and used for every later statement.
    execute = [this](const ConnectionInfoPtr& info, const QString& sql) {
        if (!m_session)
            m_session = std::make_unique<BcpSession>(info);
        m_session->execute(sql);
    };
    listTables = [](const ConnectionInfoPtr& info) { return ListTableNames(*info); };
    const auto tick = [this](bool on) {
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(SpeedButton1, &QPushButton::clicked, this, [tick] { tick(true); });
    connect(SpeedButton2, &QPushButton::clicked, this, [tick] { tick(false); });
    // activated fires only on a user's choice. The constructor's own setCurrentIndex therefore
    // does not reach ComboBox1Change, which is called directly at the end.
    connect(ComboBox1, &QComboBox::activated, this, [this] { RunGuarded([this] { ComboBox1Change(); }); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { RunGuarded([this] { ComboBox2Change(); }); });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { browse(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate
    ApplyLanguage();
    ComboBox1->setCurrentIndex(0);
    // Goes through RunGuarded like the signal handlers, because listing connections and tables may
    // fail while the dialog is being built.
    RunGuarded([this] { ComboBox1Change(); });
}

// Defined here, where BcpSession is a complete type, so m_session can be destroyed.
TBcpToolFRM::~TBcpToolFRM() = default;

void TBcpToolFRM::ApplyLanguage()
{
    // Buttons and the title take the lookup ApplyDialogLanguage passes in. The two labels use
    // GetLanguageText with the built-in text as the second argument.
    ApplyDialogLanguage([this](const auto& text) {
        BitBtn1->setText(text("0009"));
        BitBtn2->setText(text("0010"));
        setWindowTitle(text("BcpToolBut"));
        Label1->setText(GetLanguageText(QStringLiteral("0025"), QStringLiteral("连接模板")));
        Label2->setText(GetLanguageText(QStringLiteral("0030"), QStringLiteral("连接名称")));
        SpeedButton1->setText(text("AreaSelBut"));
        SpeedButton2->setText(text("FieldCancelSelectAllBut"));
    });
}

// Repaints ComboBox2 once instead of once per added item. Each entry carries its ConnectionInfoPtr
// as item data for ComboBox2Change and ExportTables.
void TBcpToolFRM::ComboBox1Change()
{
    ComboBox2->setUpdatesEnabled(false);
    ComboBox2->clear();
    for (const ConnectionInfoPtr& info : ListConnections(ComboBox1->currentText()))
        ComboBox2->addItem(info->Name, QVariant::fromValue(info));
    ComboBox2->setUpdatesEnabled(true);
    // The first connection is selected and its tables loaded. A type with no saved connections
    // leaves the table list as it was.
    if (ComboBox2->count() > 0) {
        ComboBox2->setCurrentIndex(0);
        ComboBox2Change();
    }
}

void TBcpToolFRM::ComboBox2Change()
{
    // An empty ComboBox2 leaves the table list unchanged.
    if (ComboBox2->currentIndex() < 0)
        return;
    CheckListBox1->clear();
    // Each table becomes an unticked item that can be ticked, replacing the earlier list.
    for (const QString& table : listTables(ComboBox2->currentData().value<ConnectionInfoPtr>())) {
        auto* item = new QListWidgetItem(table, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TBcpToolFRM::browse()
{
    QString folder;
    // A cancelled picker keeps the folder text unchanged.
    if (!PickFolder(this, QStringLiteral("请指定文件夹"), DBComboBoxEh1->text(), folder))
        return;
    // A trailing separator is added unless one is there already: "/tmp/out" becomes "/tmp/out/",
    // while "c:\data\" stays as it is.
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += QDir::separator() == u'\\' ? u'\\' : u'/';
    DBComboBoxEh1->setText(folder);
}

void TBcpToolFRM::BitBtn1Click()
{
    // The folder is checked first, then the user is asked; a "no" leaves the dialog open.
    const QString folder = DBComboBoxEh1->text();
    // A server path (c:\..., \\server\...) lives on the database server and cannot be checked
    // from here; a local path must exist.
    if (!IsServerFolder(folder) && !QFileInfo(folder).isDir()) {
        ShowWarning(QStringLiteral("导出目录不存在！"));
        return;
    }
    if (!AskConfirm(QStringLiteral("确定导出吗？")))
        return;
    // Only the first database type in ComboBox1 exports. For the others nothing runs after the
    // confirmation.
    if (ComboBox1->currentText() == u"Microsoft SQL Server")
        ExportTables();
}

void TBcpToolFRM::ExportTables()
{
    // Needs a chosen connection: the table list belongs to ComboBox2's current entry.
    if (ComboBox2->currentIndex() < 0)
        throw AppError(OwnText("Choose a saved connection first.", "请先选择一个连接。"));
    const ConnectionInfoPtr info = ComboBox2->currentData().value<ConnectionInfoPtr>();
    const QString folder = DBComboBoxEh1->text();
    // Every statement is built first, so a value that cannot be passed stops the export
    // before anything runs.
    QStringList statements;
    // For each statement, the list row of its table, in the same order as statements.
    QList<int> rows;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) {
            statements << BcpCommand(*info, CheckListBox1->item(i)->text(), folder);
            rows << i;
        }
    // The range covers every row, ticked or not.
    bar->setRange(0, CheckListBox1->count());
    bar->setValue(0);
    bar->show();
    int next = 0;
    // Every row is walked and a statement runs where a ticked row comes up, so the bar advances
    // evenly. With five tables and rows 1 and 3 ticked, statements run at rows 1 and 3 while the
    // bar steps from 1 to 5.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (next < rows.size() && rows[next] == i)
            execute(info, statements[next++]);
        bar->setValue(i + 1);
    }
    // After the last row the bar is reset and hidden, the user is told, and accept closes the
    // dialog.
    bar->setValue(0);
    bar->hide();
    ShowInfo(QStringLiteral("导出完毕！"));
    accept();
}
