/*
 * Gives the status bar a hidden progress bar whose geometry follows the bar's size on every
 * resize.
 */
#include "app/MainStatusBar.h"

#include <QProgressBar>
#include <QResizeEvent>

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent), m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("dxStatusBar1"));
    m_progress->setObjectName(QStringLiteral("StatusProgressBar"));
    m_progress->setTextVisible(false);
    m_progress->setGeometry(progressGeometry(size()));
    m_progress->hide();
}

QRect MainStatusBar::progressGeometry(const QSize& barSize)
{
    // For a 1200×24 bar this gives QRect(782, 2, 262, 20); below 938 pixels the width clamps to 0.
    return QRect(782, 2, std::max(0, barSize.width() - 938), std::max(0, barSize.height() - 4));
}

void MainStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    m_progress->setGeometry(progressGeometry(event->size()));
}
