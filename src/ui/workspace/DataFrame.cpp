/*
 * The result pane. ADODataSet1 feeds the editable grid DBGridEh1 through model1, and ADODataSet2
 * feeds the read-only structure grid DBGridEh2 through model2; only one grid is visible at a time.
 * openResult closes the old result, unbinds the BLOB tool and opens the statement. It then either
 * reports the affected rows or attaches the model and sizes the columns. Moving the current cell
 * moves the dataset's record, updates the status panels and binds the BLOB tool to that field. The
 * context menu shows its items according to the visible grid, and N21 freezes the columns up to
 * the current one.
 */
#include "workspace/DataFrame.h"

#include "base/ErrorHandler.h"
#include "main/KeyRouting.h"
#include "main/MainCommands.h"
#include "main/MainStatusBar.h"
#include "db/FieldTypes.h"
#include "history/AutoLog.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/BlobBinding.h"
#include "workspace/EditorText.h"
#include "workspace/FrozenTableView.h"
#include "workspace/ResultModel.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Row and header heights come from the font: a 17 px font height gives 21 px rows and a 21 px
// header, which is never lower than 16 px.
void StyleGrid(QTableView* grid)
{
    QFont font(QStringLiteral("SimSun"));
    font.setPixelSize(15);
    grid->setFont(font);
    grid->setAlternatingRowColors(true);
    QPalette p = grid->palette();
    p.setColor(QPalette::AlternateBase, QColor(255, 251, 230));   // cream
    grid->setPalette(p);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { color: #0000c8; padding: 0 4px; }"));
    grid->horizontalHeader()->setFixedHeight(std::max(16, grid->fontMetrics().height() + 4));
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setWordWrap(false);
}

// The key is Latin-1 and the fallback UTF-8, because the fallbacks hold Chinese text.
QString Lang(const char* key, const char* fallback)
{
    return GetLanguageText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}
}   // namespace

// Keeps only what follows the first dot: "dbo.Orders" gives "Orders" and "a.b.c" gives "b.c". The
// query lists the columns of a table or view with type, length and property value. The left join
// keeps columns that have no property. Every line, the last included, ends in CRLF.
QString FieldStructureQuery(const QString& objectName)
{
    const qsizetype dot = objectName.indexOf(u'.');
    const QString name = dot >= 0 ? objectName.mid(dot + 1) : objectName;
    const QStringList lines = {
        QStringLiteral("SELECT"),
        QStringLiteral("    SysColumns.Name as FieldName,"),
        QStringLiteral("\t SysTypes.Name as FieldType,"),
        QStringLiteral("    SysColumns.Length,"),
        QStringLiteral("    SysProperties.Value"),
        QStringLiteral("  FROM SysObjects,"),
        QStringLiteral("  SysTypes,"),
        QStringLiteral("  SysColumns "),
        QStringLiteral("  LEFT JOIN SysProperties"),
        QStringLiteral("  ON (Syscolumns.Id   =   Sysproperties.Id   AND   Syscolumns.Colid = Sysproperties.Smallid)"),
        QStringLiteral("  WHERE (Sysobjects.Xtype   ='u' OR Sysobjects.Xtype   ='v')"),
        QStringLiteral("  AND Sysobjects.Id = Syscolumns.Id "),
        QStringLiteral("  AND SysTypes.XType = Syscolumns.XType "),
        QStringLiteral("  AND Sysobjects.Name = '") + name + QStringLiteral("' "),
        QStringLiteral("  and SysTypes.UserType<100"),
        QStringLiteral(" ORDER BY smallid "),
    };
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

TDataFrame::TDataFrame(const WorkspaceParts& parts, QWidget* parent)
    : QWidget(parent),
      DBGridEh1(new FrozenTableView(this)),
      DBGridEh2(new QTableView(this)),
      model1(new ResultModel(this)),
      model2(new ResultModel(this)),
      PopupMenu1(new QMenu(this)),
      m_parts(parts)
{
    setObjectName(QStringLiteral("DataFrame"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    StyleGrid(DBGridEh1);
    StyleGrid(DBGridEh2);
    DBGridEh1->setModel(model1);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed starts editing as soon as the user types in a cell.
    DBGridEh1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    DBGridEh1->setTabKeyNavigation(true);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Bounds how many rows resizeColumnsToContents measures, which is why ADODataSet1AfterOpen
    // also measures the last row.
    DBGridEh1->horizontalHeader()->setResizeContentsPrecision(200);
    model2->setReadOnly(true);
    DBGridEh2->setModel(model2);
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    DBGridEh2->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGridEh1);
    layout->addWidget(DBGridEh2);

    // The result menu.
    const MainCommands& c = *parts.commands;
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N20 = AddStandIn(PopupMenu1, c.get("FieldCopyNameBut"), "N20");
    N19 = PopupMenu1->addSeparator();
    N1 = AddStandIn(PopupMenu1, c.get("AreaCutBut"), "N1");
    N2 = AddStandIn(PopupMenu1, c.get("AreaCopyBut"), "N2");
    N3 = AddStandIn(PopupMenu1, c.get("AreaDelBut"), "N3");
    N4 = AddStandIn(PopupMenu1, c.get("AreaPasteBut"), "N4");
    N5 = AddStandIn(PopupMenu1, c.get("AreaSelBut"), "N5");
    N6 = PopupMenu1->addSeparator();
    N21 = PopupMenu1->addAction(QStringLiteral("冻结列"));
    N21->setObjectName(QStringLiteral("N21"));
    N7 = AddStandIn(PopupMenu1, c.get("AreaSaveToBut"), "N7");
    N8 = PopupMenu1->addSeparator();
    // The filter submenu takes its title from AutoSelectBut, and the connection below keeps the
    // title in step whenever that action changes.
    auto* filters = new QMenu(c.get("AutoSelectBut")->text(), PopupMenu1);
    for (const char* name : {"FilterBut1", "FilterBut2", "FilterBut3", "FilterBut4", "FilterBut5", "FilterBut6"})
        filters->addAction(c.get(name));
    N9 = PopupMenu1->addMenu(filters);
    N9->setObjectName(QStringLiteral("N9"));
    connect(c.get("AutoSelectBut"), &QAction::changed, N9, [N9 = N9, a = c.get("AutoSelectBut")] { N9->setText(a->text()); });
    N16 = AddStandIn(PopupMenu1, c.get("CancelFilterBut"), "N16");
    N17 = PopupMenu1->addSeparator();
    N18 = AddStandIn(PopupMenu1, c.get("QhViewBut"), "N18");
    for (auto [a, n] : {std::pair{N19, "N19"}, {N6, "N6"}, {N8, "N8"}, {N17, "N17"}})
        a->setObjectName(QLatin1String(n));
    // Visibility of the items is worked out anew each time the menu opens, from the grid that is
    // showing.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(N21, &QAction::triggered, this, [this] { N21Click(); });
    AttachContextMenu(DBGridEh1, PopupMenu1);
    AttachContextMenu(DBGridEh2, PopupMenu1);

    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) { currentChanged(previous.row()); });
    ADOConnection1.setExecuteCompleteHandler(
        [this](const QString& text, bool, const QString&) { ADOConnection1ExecuteComplete(text); });
    // Called once per filtered record, so the status update is coalesced into a single zero-delay
    // timer that runs after the filter has finished.
    ADODataSet1.setFilterRecordHandler([this] {
        // Cheap per record: the count is shown once the filter has run.
        if (m_statusPending)
            return;
        m_statusPending = true;
        QTimer::singleShot(0, this, [this] {
            m_statusPending = false;
            m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(ADODataSet1.recordCount()));
        });
    });
}

// Unbinds only when the BLOB tool is bound to this frame, so another frame's binding stays.
TDataFrame::~TDataFrame()
{
    if (m_parts.blob && m_parts.blob->frame() == this)
        m_parts.blob->unbind();
}

// Consumes Ctrl+Del and plain Insert on the data grid while a result is open, so the grid does not
// handle them too; other keys pass on.
bool TDataFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DBGridEh1 || event->type() != QEvent::KeyPress || !ADODataSet1.isOpen())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        // The grid asks before it deletes a record.
        const int row = DBGridEh1->currentIndex().row();
        // With no current cell (row -1) nothing is deleted, but the key is still consumed.
        if (row >= 0 && AskConfirm(OwnText("Delete the current record?", "删除当前记录吗？")))
            model1->deleteRecord(row);
        return true;
    }
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        model1->appendRecord();
        // Moves to the new last row only if the dataset actually entered Insert state.
        if (ADODataSet1.state() == Dataset::State::Insert)
            DBGridEh1->setCurrentIndex(model1->index(model1->rowCount() - 1, 0));
        return true;
    }
    return false;
}

// Closing first lets the same frame reopen with a new connection string.
void TDataFrame::openConnection(const QString& connectionString)
{
    ADOConnection1.close();
    m_connectionString = connectionString;
    ADOConnection1.open(connectionString);
}

void TDataFrame::ADOConnection1ExecuteComplete(const QString& text)
{
    if (!ADOConnection1.isOpen())
        return;
    RunGuarded([&] { AppendAutoLog(text, QDateTime::currentDateTime()); });
}

void TDataFrame::ADODataSet1BeforeOpen()
{
    // The BLOB tool would otherwise keep pointing at a field of the result being replaced.
    if (m_parts.blob)
        m_parts.blob->unbind();
}

void TDataFrame::ADODataSet1AfterClose()
{
    // Frozen columns belong to the old result's columns.
    DBGridEh1->setFrozenColumns(0);
}

void TDataFrame::openResult(const QString& sql)
{
    // The model is detached before the dataset closes, so the grid never reads a closing dataset.
    model1->setDataset(nullptr);
    if (ADODataSet1.isOpen()) {
        ADODataSet1.close();
        ADODataSet1AfterClose();
    }
    m_sql = sql;
    ADODataSet1BeforeOpen();
    // A false open means the statement ran without rows. The SQL goes to the output with an "-- N
    // rows affected" line, the count goes to panel 2, and model1 stays detached.
    if (!ADODataSet1.open(ADOConnection1, sql)) {
        // Done, without rows to show.
        const QString done = OwnText("%1 rows affected", "影响了 %1 行").arg(ADODataSet1.affectedRows());
        InsertAtTop(m_parts.output, sql + QStringLiteral("\r\n-- ") + done);
        m_parts.status->setPanelText(2, done);
        return;
    }
    model1->setDataset(&ADODataSet1);
    ADODataSet1AfterOpen();
}

void TDataFrame::ADODataSet1AfterOpen()
{
    DBGridEh2->hide();
    DBGridEh1->show();
    InsertAtTop(m_parts.output, m_sql);
    ShowResultStatus();
    DBGridEh1->resizeColumnsToContents();
    // Sizing looks at the first rows only; the last row often holds the widest number.
    const int last = model1->rowCount() - 1;
    const QFontMetrics metrics(DBGridEh1->font());
    for (int c = 0; c < model1->columnCount(); ++c) {
        if (last > 0)
            DBGridEh1->setColumnWidth(c, std::max(DBGridEh1->columnWidth(c),
                                                  metrics.horizontalAdvance(ADODataSet1.displayText(last, c)) + 12));
        if (DBGridEh1->columnWidth(c) > 200)
            DBGridEh1->setColumnWidth(c, 200);
    }
}

void TDataFrame::ShowResultStatus()
{
    if (!ADODataSet1.isOpen())
        return;
    const QStringList names = ADODataSet1.fieldNames();
    QListWidget* list = m_parts.fieldList;
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // Rebuilt only when the names differ, so the user's check marks survive a rerun with the same
    // columns. The signals are blocked so that filling the list triggers no item handlers.
    if (shown != names) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        list->viewport()->update();
    }
    m_parts.status->setPanelText(1, Lang("1023", "字段数:") + QString::number(ADODataSet1.fieldCount()));
    m_parts.status->setPanelText(2, Lang("1022", "记录数:") + QString::number(ADODataSet1.recordCount()));
}

void TDataFrame::currentChanged(int previousRow)
{
    const QModelIndex current = DBGridEh1->currentIndex();
    // Leaves the record only on a row change; moving between cells of one row does not.
    if (previousRow >= 0 && current.row() != previousRow)
        model1->leaveRecord(previousRow);
    // Only in Browse state, so a record being edited or inserted is not moved away from.
    if (current.isValid() && ADODataSet1.isOpen() && ADODataSet1.state() == Dataset::State::Browse)
        ADODataSet1.moveTo(current.row());
    // The record indicator follows the current record.
    const int a = std::max(0, std::min(previousRow, current.row())), b = std::max(previousRow, current.row());
    if (model1->rowCount() > 0 && b >= 0)
        emit model1->headerDataChanged(Qt::Vertical, a, std::min(b, model1->rowCount() - 1));
    DBGridEh1CellClick();
}

void TDataFrame::DBGridEh1CellClick()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    // The grid can show more columns than the dataset has fields.
    if (!current.isValid() || !ADODataSet1.isOpen() || current.column() >= ADODataSet1.fieldCount())
        return;
    const int field = current.column();
    m_parts.status->setPanelText(4, Lang("1038", "行") + u':' + QString::number(ADODataSet1.recNo()) + u' '
                                        + Lang("1039", "列") + u':' + QString::number(field) + QStringLiteral(" = ")
                                        + ADODataSet1.text(field));
    if (m_parts.blob)
        m_parts.blob->bind(this, field);
    // Panel 3 shows the type name and data size of the field; panel 4 shows the record number,
    // column index and text.
    const FieldInfo& f = ADODataSet1.field(field);
    m_parts.status->setPanelText(3, Lang("1040", "字段类型") + QStringLiteral(":=") + FieldTypeName(int(f.type)) + u'/'
                                        + QString::number(f.dataSize));
}

void TDataFrame::LoadFieldStructure(const QString& objectName)
{
    model2->setDataset(nullptr);
    ADODataSet2.close();
    // A failed query leaves the dataset closed; model2 is still attached and shows an empty grid.
    try {
        ADODataSet2.open(ADOConnection1, FieldStructureQuery(objectName));
    } catch (const AppError&) {
        // Only SQL Server has these tables; elsewhere the structure view stays empty.
        ADODataSet2.close();
    }
    model2->setDataset(&ADODataSet2);
    // One width for each of the query's four columns: name, type, length and property value.
    const int widths[] = {150, 100, 100, 300};
    for (int c = 0; c < 4 && c < model2->columnCount(); ++c)
        DBGridEh2->setColumnWidth(c, widths[c]);
}

void TDataFrame::setStructureTitles(const QStringList& titles)
{
    model2->setHeaderTitles(titles);
}

bool TDataFrame::showsData() const
{
    // isHidden reads the grid's own flag, so the answer stays right while the frame itself is
    // hidden, where isVisible would be false.
    return !DBGridEh1->isHidden();
}

void TDataFrame::switchView()
{
    const bool data = showsData();
    DBGridEh1->setVisible(!data);
    DBGridEh2->setVisible(data);
}

void TDataFrame::PopupMenu1Popup()
{
    // N19, N20 and N21 start hidden and are shown only for the data grid. In the structure view
    // N1, N3, N4, N8, N9, N16 and N17 are hidden as well, while N2, N5, N7 and N18 are not touched
    // here.
    for (QAction* a : {N19, N20, N21})
        a->setVisible(false);
    if (showsData()) {
        for (QAction* a : {N19, N20, N1, N3, N4, N8, N9, N16, N17, N21})
            a->setVisible(true);
        N21->setText(DBGridEh1->frozenColumns() > 0 ? Lang("1069", "取消冻结") : Lang("1068", "冻结列"));
    } else if (!DBGridEh2->isHidden()) {
        for (QAction* a : {N1, N3, N4, N8, N9, N16, N17})
            a->setVisible(false);
    }
}

void TDataFrame::N21Click()
{
    // Freezes up to and including the current column: column 2 gives 3 frozen columns, and no
    // current cell (-1) gives 1. If any column is frozen, everything is unfrozen.
    if (DBGridEh1->frozenColumns() <= 0)
        DBGridEh1->setFrozenColumns(std::max(0, DBGridEh1->currentIndex().column()) + 1);
    else
        DBGridEh1->setFrozenColumns(0);
}
