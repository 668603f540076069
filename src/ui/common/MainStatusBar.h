#pragma once
// The main window's status bar dxStatusBar1: seven text panels (120, 120, 120, 150, 250, a
// stretching one of at least 100, and 150 with centred text) and the progress bar, which sits
// at x 782, 2 pixels from the top, as high as the bar less 4 and as wide as the bar less 938,
// following the bar's width when the bar is resized.
#include <QStatusBar>
#include <array>

class QLabel;
class QProgressBar;

class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 7;

    explicit MainStatusBar(QWidget* parent = nullptr);

    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }
    void setPanelText(int panel, const QString& text);
    // The hover hint of a command, in the stretching panel (empty: none). Unlike a status
    // message it hides none of the other panels.
    void showHint(const QString& text);
    // What the stretching panel says when no hint is shown (how the last statement ended).
    void setStateText(const QString& text);
    [[nodiscard]] const QString& stateText() const { return m_state; }
    static constexpr int kHintPanel = 5;
    [[nodiscard]] QString panelText(int panel) const;
    [[nodiscard]] QLabel* panel(int index) const { return m_panels[std::size_t(index)]; }

    // Geometry of the progress bar for a status bar of the given size.
    [[nodiscard]] static QRect progressGeometry(const QSize& barSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, kPanelCount> m_panels{};
    QProgressBar* m_progress;
    QString m_state;
};
