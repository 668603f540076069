#pragma once
// Keeps the main window's layout between runs: window size and state, dock positions, sizes and
// visibility (of the window and of its two inner dock sites), and the column widths users gave
// result grids. Restored once the window has started up, saved when it closes; "reset layout"
// brings back the layout the window was built with and forgets the stored one.
#include <QByteArray>
#include <QObject>

class QMainWindow;
struct MainPanels;

class LayoutKeeper : public QObject {
    Q_OBJECT
public:
    // Call once the window is built and before it is shown: what it looks like now is the
    // designed layout.
    LayoutKeeper(QMainWindow* window, const MainPanels& panels, QObject* parent);

    void restore();
    void save() const;
    void reset();

private:
    QMainWindow* m_window;
    const MainPanels& m_panels;
    QByteArray m_designedState;
    QByteArray m_designedWorkspaceState;
    QByteArray m_designedLowerState;
};
