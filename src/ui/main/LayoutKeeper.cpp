/*
 * Keeps three layout states: the main window's own, the central workspace site's, and that of the
 * nested tab site inside the lower dock. They are captured at construction as the designed layout,
 * restored from and saved to LayoutStore together with the grid column widths, and reset() goes
 * back to the captured states.
 */
#include "main/LayoutKeeper.h"

#include "config/LayoutStore.h"
#include "main/MainPanels.h"
#include "workspace/ColumnWidthMemory.h"

#include <QDockWidget>
#include <QMainWindow>

namespace {
QMainWindow* LowerSite(const MainPanels& p)
{
    return qobject_cast<QMainWindow*>(p.lowerTabsDock->widget());
}
}   // namespace

LayoutKeeper::LayoutKeeper(QMainWindow* window, const MainPanels& panels, QObject* parent)
    : QObject(parent), m_window(window), m_panels(panels), m_designedState(window->saveState()),
      m_designedWorkspaceState(panels.workspaceSite->saveState()), m_designedLowerState(LowerSite(panels)->saveState())
{
}

void LayoutKeeper::restore()
{
    const std::optional<StoredLayout> stored = LoadLayout();
    // With nothing stored, the designed layout stays.
    if (!stored)
        return;
    // Each part is restored only when stored, so a layout holding just the geometry leaves the
    // dock states as designed.
    if (!stored->windowGeometry.isEmpty())
        m_window->restoreGeometry(stored->windowGeometry);
    if (!stored->windowState.isEmpty())
        m_window->restoreState(stored->windowState);
    if (!stored->workspaceState.isEmpty())
        m_panels.workspaceSite->restoreState(stored->workspaceState);
    if (!stored->lowerState.isEmpty())
        LowerSite(m_panels)->restoreState(stored->lowerState);
    ColumnWidthMemory::instance().setEntries(stored->columnWidths);
}

void LayoutKeeper::save() const
{
    StoredLayout layout;
    layout.windowGeometry = m_window->saveGeometry();
    layout.windowState = m_window->saveState();
    layout.workspaceState = m_panels.workspaceSite->saveState();
    layout.lowerState = LowerSite(m_panels)->saveState();
    layout.columnWidths = ColumnWidthMemory::instance().entries();
    SaveLayout(layout);
}

void LayoutKeeper::reset()
{
    RemoveLayout();
    ColumnWidthMemory::instance().clear();
    m_window->restoreState(m_designedState);
    m_panels.workspaceSite->restoreState(m_designedWorkspaceState);
    LowerSite(m_panels)->restoreState(m_designedLowerState);
    // Panels the user closed come back, the SQL input tab is brought to the front, and the
    // designed dock sizes are applied again last.
    for (QDockWidget* d : {m_panels.explorerDock, m_panels.lowerTabsDock, m_panels.sqlInputDock})
        d->show();
    m_panels.sqlInputDock->raise();
    ApplyDesignedSizes(m_window, m_panels);
}
