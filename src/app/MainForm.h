#pragma once
// TMainFRM: the main window. It is the composition root of the user interface: it builds the
// panels and bars (each in its own file), runs the start-up sequence when first shown and
// keeps the SQL editor's text when closed. Behaviour lives in the subsystems it calls.
#include <QMainWindow>

class MainStatusBar;
class QDockWidget;
class QProgressBar;
class QsciScintilla;

class TMainFRM : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFRM(QWidget* parent = nullptr);
    ~TMainFRM() override;

    // The number the next new result window puts into its tab caption.
    int WindowCounter = 0;
    QProgressBar* StatusProgressBar = nullptr;

    // True when start-up stopped because the working folder could not be created.
    [[nodiscard]] bool startFailed() const { return m_startFailed; }

    // Runs the window-style command for a stored style name; anything but the four names
    // runs the Office style. The chosen name is stored back.
    void RunWindowStyleCommand(const QString& storedName);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Returns false when the text could not be saved (the close is then refused once).
    bool FormClose();

    // Start-up steps that other parts of the window fill in.
    void FillEtlStateTree();
    void ApplyLanguage(const QString& languageName);
    void RefreshTrees();
    void OpenWelcomePage();
    void ApplyWindowStyle(const QString& name);

    void loadScratchText();
    void warnAboutUnusableConfig();

    MainStatusBar* m_statusBar = nullptr;
    QDockWidget* m_etlPanel = nullptr;        // ETL1
    QDockWidget* m_sqlInputPanel = nullptr;   // dxDockPanel3
    QsciScintilla* SynEdit1 = nullptr;
    bool m_shown = false;
    bool m_startFailed = false;
    bool m_closeRefusedOnce = false;
};
