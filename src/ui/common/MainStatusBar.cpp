/*
 * Lays out seven labels in the status bar and places a progress bar over them by absolute
 * geometry, which is recomputed on every resize. Six labels keep their designed width, and only
 * the hint panel stretches. That panel holds a state text, which a hover hint replaces and an
 * empty hint brings back.
 */
#include "common/MainStatusBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

namespace {
// A panel of its designed width where the bar has the room; in a narrower window the panels
// give way (down to a sliver) instead of holding the window wider than the screen.
class StatusPanel : public QLabel {
public:
    StatusPanel(int width, QWidget* parent) : QLabel(parent), m_width(width) {}
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    // The minimum width is the designed width but at most 24 pixels, so a narrow window can
    // squeeze any panel to that sliver.
    QSize minimumSizeHint() const override { return {std::min(m_width, 24), QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
};
}   // namespace

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent), m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("dxStatusBar1"));
    setSizeGripEnabled(false);
    static const int widths[kPanelCount] = {120, 120, 120, 150, 250, 100, 150};
    for (int i = 0; i < kPanelCount; ++i) {
        auto* label = new StatusPanel(widths[i], this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setProperty("statusPanel", true);
        // Only the hint panel stretches (factor 1) and takes the spare width; with Maximum, the
        // others never grow past their designed width.
        if (i == 5) {
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            addWidget(label, 1);
        } else {
            label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            addWidget(label);
        }
        m_panels[std::size_t(i)] = label;
    }
    m_panels[6]->setAlignment(Qt::AlignCenter);
    m_progress->setObjectName(QStringLiteral("StatusProgressBar"));
    m_progress->setTextVisible(false);
    // The progress bar is not in the bar's layout, so it is placed by hand here and again in
    // resizeEvent.
    m_progress->setGeometry(progressGeometry(size()));
    m_progress->hide();
}

void MainStatusBar::setPanelText(int panel, const QString& text)
{
    m_panels.at(std::size_t(panel))->setText(text);
}

void MainStatusBar::showHint(const QString& text)
{
    // An empty hint shows the state text again, so ending a hover restores how the last statement
    // ended.
    m_panels[kHintPanel]->setText(text.isEmpty() ? m_state : text);
}

void MainStatusBar::setStateText(const QString& text)
{
    m_state = text;
    m_panels[kHintPanel]->setText(text);
}

QString MainStatusBar::panelText(int panel) const
{
    return m_panels.at(std::size_t(panel))->text();
}

QRect MainStatusBar::progressGeometry(const QSize& barSize)
{
    // Example: a 1200 by 24 bar gives x 782, y 2, width 262, height 20; a bar narrower than 938
    // gives width 0 rather than a negative one.
    return QRect(782, 2, std::max(0, barSize.width() - 938), std::max(0, barSize.height() - 4));
}

void MainStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    m_progress->setGeometry(progressGeometry(event->size()));
    // Raised after each resize so the panels in the same area do not cover it.
    m_progress->raise();
}
