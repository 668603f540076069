#pragma once
// The main window's commands as QActions (objectName = command name), in the two command
// lists. Menus, bars and context menus only point at these actions.
#include <QHash>
#include <QList>
#include <QObject>

class QAction;
class QActionGroup;

// The property of a command holding its designed hint.
inline constexpr char kDesignedHintProperty[] = "designedHint";

class MainCommands : public QObject {
    Q_OBJECT
public:
    explicit MainCommands(QWidget* owner);

    // The action of a command; throws std::out_of_range for an unknown name.
    [[nodiscard]] QAction* get(const char* name) const;
    [[nodiscard]] QAction* find(const QString& name) const { return m_byName.value(name); }
    [[nodiscard]] const QList<QAction*>& mainList() const { return m_main; }     // ActionList1
    [[nodiscard]] const QList<QAction*>& titleList() const { return m_titles; }  // ActionList2

private:
    QList<QAction*> m_main;
    QList<QAction*> m_titles;
    QHash<QString, QAction*> m_byName;
    QActionGroup* m_styles;
};
