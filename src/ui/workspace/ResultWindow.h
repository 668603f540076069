#pragma once
// ResultWindow (form TDataFrame): one result tab. It owns its connection, its result and the
// field-structure query, shows the result in an editable grid (object name "DBGridEh1") or the
// structure in a read-only grid ("DBGridEh2"), and feeds the main window while its tab is active.
#include "db/Connection.h"
#include "dataset/Dataset.h"
#include "db/SchemaObjects.h"
#include "workspace/WorkspaceParts.h"

#include <QWidget>

class FrozenTableView;
class QAction;
class QMenu;
class QTableView;
class ResultModel;

class ResultWindow : public QWidget {
    Q_OBJECT
public:
    ResultWindow(const WorkspaceParts& parts, QWidget* parent = nullptr);
    ~ResultWindow() override;

    QString EditorSql;
    QString DBaseType;
    QString ConnectionName;

    Connection connection;
    Dataset result;
    Dataset structure;
    FrozenTableView* grid;
    QTableView* structureGrid;
    ResultModel* resultModel;
    ResultModel* structureModel;
    QMenu* contextMenu;
    QAction *cutItem, *copyItem, *deleteItem, *pasteItem, *selectAllItem, *separatorAfterSelect, *saveItem, *separatorBeforeFilters, *filterMenuItem, *cancelFilterItem, *separatorBeforeView, *switchViewItem, *separatorAfterFieldName, *copyFieldNameItem, *freezeItem, *setNullItem = nullptr;

    // Closes the connection and opens it with this string. Throws with the driver's message.
    void openConnection(const QString& connectionString);
    [[nodiscard]] const QString& connectionString() const { return m_connectionString; }
    // Closes the result and opens it with this statement (the open events run). A statement
    // without a result set is reported as done with its affected-row count. Throws on failure.
    void openResult(const QString& sql);
    [[nodiscard]] const QString& commandText() const { return m_sql; }
    // True when the window's statement returned rows (and so may be run again to refresh them).
    [[nodiscard]] bool returnedRows() const { return result.isOpen(); }

    void ShowResultStatus();
    // Fills the structure view for a listed object: from SQL Server's system tables there (a
    // statement, logged like any other), from the driver's catalogue elsewhere.
    void LoadFieldStructure(const SchemaObject& object);
    void loadStructureFromSystemTables(const QString& objectName);
    void setStructureTitles(const QStringList& titles);
    // The window's own texts in the interface language.
    void retranslate();
    void prepareContextMenu();
    void toggleFrozenColumns();
    void gridCellClicked();
    // QhViewBut: between the data and the field structure.
    void switchView();
    [[nodiscard]] bool showsData() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beforeResultOpen();
    void afterResultOpen();
    void afterResultClose();
    void commandExecuted(const QString& text);
    void currentChanged(int previousRow);
    void sizeStructureColumns();

    WorkspaceParts m_parts;
    QString m_connectionString;
    QString m_sql;
    bool m_statusPending = false;
    bool m_sizingColumns = false;   // the window sizes its columns itself (not the user)
};
