#pragma once
// The field list panel's filter, the six filter commands, removing the filter, find, and the
// field-name commands. All act on the active result window.
#include <QObject>
#include <functional>

class FieldListPanel;
class MainCommands;
class MainStatusBar;
class ResultWindow;

class FieldListCommands : public QObject {
    Q_OBJECT
public:
    FieldListCommands(FieldListPanel* panel, const MainCommands& commands, MainStatusBar* status,
                      std::function<ResultWindow*()> activeFrame, QObject* parent);

    void filterFromPanel();
    void fieldTicked();
    void selectAll(bool on);
    void copyFieldNamesAsList();
    void copyFieldNamesCommaSeparated();
    void filterByCommand(const QString& op);
    void cancelFilter();
    void findInResult();

    // Replaces the find dialog (tests): returns false on Cancel, else the field and the text.
    std::function<bool(const QStringList& fields, const QString& current, QString& field, QString& text)> askFind;

private:
    void showCount(ResultWindow* frame);
    FieldListPanel* m_panel;
    MainStatusBar* m_status;
    std::function<ResultWindow*()> m_active;
};
