#pragma once
// The commands on the rows and cells of the active result window: records, area (cut, copy,
// paste, delete, select, save), printing, the view switch and copying a field's name; and
// clearing the table chosen in the object list.
#include <QObject>
#include <functional>
#include <memory>

class BackgroundLogin;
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

    void FirstRecordBut();
    void LastRecordBut();
    void DelRecordBut();
    void ClearRecordBut();
    void UpdateDataBut();
    void AreaCutBut();
    void AreaCopyBut();
    void AreaPasteBut();
    void AreaDelBut();
    void AreaSelBut();
    void AreaSaveToBut();
    void PrintSetupBut();
    void PrintPreviewBut();
    void PrintBut();
    void QhViewBut();
    void FieldCopyNameBut();
    // A table is being emptied (on a session of its own).
    [[nodiscard]] bool isClearing() const;

    // Replaces the save dialog (tests): false on Cancel, else the file name and type (1..5).
    std::function<bool(QString& fileName, int& type)> askSaveFile;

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
    BackgroundLogin* m_clearing = nullptr;
};
