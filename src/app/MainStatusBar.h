#pragma once
// The main window's status bar dxStatusBar1 and the progress bar that lives on it.
// The progress bar sits at x 782, 2 pixels from the top, as high as the bar less 4, and as wide
// as the bar less 938; it follows the bar's width when the bar is resized.
#include <QStatusBar>

class QProgressBar;

class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }

    // Geometry of the progress bar for a status bar of the given size.
    [[nodiscard]] static QRect progressGeometry(const QSize& barSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QProgressBar* m_progress;
};
