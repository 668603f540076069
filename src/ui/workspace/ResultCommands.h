#pragma once
// The commands on the rows and cells of the active result window: records, area (cut, copy,
// paste, delete, select, save), printing, the view switch and copying a field's name; and
// clearing the table chosen in the object list.
#include <QObject>
#include <functional>
#include <memory>

class SessionWorker;
class ExplorerPanel;
class MainCommands;
class QMainWindow;
class QPrinter;
class QTableView;
class ResultWindow;

class ResultCommands : public QObject {
    Q_OBJECT
public:
    ResultCommands(QMainWindow* window, ExplorerPanel* explorer, const MainCommands& commands,
                   std::function<ResultWindow*()> activeFrame, QObject* parent);
    ~ResultCommands() override;

    void goToFirstRecord();
    void goToLastRecord();
    void deleteCurrentRecord();
    void emptyTable();
    void refreshResult();
    void cutArea();
    void copyArea();
    void pasteArea();
    void deleteArea();
    void selectArea();
    void saveArea();
    void printSetup();
    void printPreview();
    void printResult();
    void switchViewOfActive();
    void copyFieldName();
    // A table is being emptied (on a session of its own).
    [[nodiscard]] bool isClearing() const;

    // What the save dialog shows and returns.
    struct SaveRequest {
        QString fileName;
        int type = 1;             // 1..6, as the dialog's file types
        QString scopeText;        // what will be saved: "Selection: 1 record x 1 field"
        QString wholeText;        // the whole result, offered in one click; empty when the
                                  // selection is the whole result
        bool whole = false;       // the user chose the whole result
    };
    // Replaces the save dialog (tests): false on Cancel.
    std::function<bool(SaveRequest& request)> askSaveFile;

private:
    [[nodiscard]] QTableView* focusedGrid(ResultWindow* frame) const;
    [[nodiscard]] QPrinter* printer();
    // The active result when it is to be printed (a very large one only after asking).
    [[nodiscard]] ResultWindow* frameToPrint();
    void copy(QTableView* grid);
    bool deleteArea(ResultWindow* frame);

    QMainWindow* m_window;
    ExplorerPanel* m_explorer;
    std::function<ResultWindow*()> m_active;
    std::unique_ptr<QPrinter> m_printer;
    int m_lastType = 1;
    SessionWorker* m_clearing = nullptr;
};
