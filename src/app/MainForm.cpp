/*
 * Builds the main window's docks and status bar in the constructor, runs the start-up sequence
 * once on the first show, and saves the SQL editor's text when the window closes. The m_shown flag
 * keeps FormShow to the first showEvent. When the working folder cannot be prepared, FormShow sets
 * m_startFailed, queues exit code 1 and returns early; FormClose reads both flags so that it saves
 * nothing when start-up did not finish. closeEvent refuses the first close whose save fails and
 * accepts every later one.
 */
#include "app/MainForm.h"

#include "app/ErrorHandler.h"
#include "app/MainStatusBar.h"
#include "app/StartupFiles.h"
#include "app/WindowStyle.h"
#include "app/WorkFolder.h"
#include "config/ConfigDocument.h"
#include "config/Settings.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "workspace/SqlEditor.h"

#include <Qsci/qsciscintilla.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
// Shown ahead of the folder problem's own text when the working folder cannot be prepared.
const char* const kFolderWarning = "如果是Vista/Windows7操作系统，请以管理员身份运行！";
}

TMainFRM::TMainFRM(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFRM"));
    setWindowTitle(QStringLiteral("KestrineCS  Beta1"));
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);
    resize(1280, 800);

    // An empty central widget; the SQL input and ETL panels are docked around it.
    setCentralWidget(new QWidget(this));

    m_sqlInputPanel = new QDockWidget(QStringLiteral("输入SQL信息"), this);
    m_sqlInputPanel->setObjectName(QStringLiteral("dxDockPanel3"));
    // The editor is parented to its dock panel; loadScratchText fills it and FormClose saves its
    // text.
    SynEdit1 = CreateSqlEditor(QStringLiteral("SynEdit1"), false, m_sqlInputPanel);
    m_sqlInputPanel->setWidget(SynEdit1);
    addDockWidget(Qt::BottomDockWidgetArea, m_sqlInputPanel);

    m_etlPanel = new QDockWidget(QStringLiteral("ETL 工具"), this);
    m_etlPanel->setObjectName(QStringLiteral("ETL1"));
    m_etlPanel->setWidget(new QWidget(m_etlPanel));
    addDockWidget(Qt::RightDockWidgetArea, m_etlPanel);

    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);

    // Runs after setStatusBar, so m_statusBar already exists when FormCreate takes its progress
    // bar.
    FormCreate();
}

TMainFRM::~TMainFRM() = default;

void TMainFRM::FormCreate()
{
    StatusProgressBar = m_statusBar->progressBar();
    StatusProgressBar->hide();
}

void TMainFRM::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show, for example after the window is hidden and shown again; only
    // the first one runs FormShow.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TMainFRM::FormShow()
{
    m_etlPanel->hide();
    // The first result window opened after start-up gets the number 1.
    WindowCounter = 1;
    FormWorkFolder();
    // An empty string means the folder is ready; any other text describes what went wrong.
    const QString folderProblem = PrepareWorkFolder();
    if (!folderProblem.isEmpty()) {
        ShowWarning(JoinMessage(QString::fromUtf8(kFolderWarning), folderProblem));
        m_startFailed = true;
        // The exit is queued on the application and runs from the event loop after this show has
        // finished. The return skips writing files, loading the scratch text and every
        // configuration step.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        return;
    }
    // Reached only when the working folder is ready.
    WriteEmbeddedFiles();
    loadScratchText();
    FormSharedPaths();

    // Each step is guarded on its own, so one failing step does not leave the rest of the
    // window unprepared.
    RunGuarded([this] { warnAboutUnusableConfig(); });
    RunGuarded([] { EnsureConfigFile(false); });
    RunGuarded([this] { FillEtlStateTree(); });
    RunGuarded([this] { ApplyLanguage(GetLanguage()); });
    RunGuarded([this] { RefreshTrees(); });
    RunGuarded([this] { RunWindowStyleCommand(GetWindowStyle()); });
    RunGuarded([this] { OpenWelcomePage(); });
}

void TMainFRM::loadScratchText()
{
    // A failure here leaves the editor empty and lets the rest of the start-up continue.
    RunGuarded([this] {
        if (ScratchFileExists())
            SynEdit1->setText(LoadScratchText());
    });
}

void TMainFRM::warnAboutUnusableConfig()
{
    // An empty description means the configuration file can be used, and no warning is shown.
    const QString problem = DescribeConfigProblem(OptionFilePath());
    if (problem.isEmpty())
        return;
    ShowWarning(JoinMessage(
        OwnText("The configuration file cannot be used; settings, templates and connections "
                "are not available until it is repaired. The file has not been changed.",
                "配置文件无法使用，修复之前设置、模板和连接均不可用。文件未被改动。"),
        problem));
}

void TMainFRM::RunWindowStyleCommand(const QString& storedName)
{
    // The stored name is first turned into a command name, and that is what gets applied.
    ApplyWindowStyle(WindowStyleCommandName(storedName));
}

void TMainFRM::ApplyWindowStyle(const QString& name)
{
    SetWindowStyle(name);
}

void TMainFRM::FillEtlStateTree() {}
void TMainFRM::ApplyLanguage(const QString&) {}
void TMainFRM::RefreshTrees() {}
void TMainFRM::OpenWelcomePage() {}

bool TMainFRM::FormClose()
{
    // Start-up never loaded the scratch text in these cases, so saving would write out an editor
    // whose text was never filled from it; closing is allowed at once.
    if (m_startFailed || !m_shown)
        return true;
    // RunGuarded's result decides whether closeEvent refuses this close.
    return RunGuarded([this] { SaveScratchText(SynEdit1->text()); });
}

void TMainFRM::closeEvent(QCloseEvent* event)
{
    // A failed save keeps the window open once, so the text can still be copied somewhere.
    if (!FormClose() && !m_closeRefusedOnce) {
        // Remembered so that a second close is accepted even if the save fails again.
        m_closeRefusedOnce = true;
        event->ignore();
        return;
    }
    // Reached when the save succeeded, or when a close was already refused once.
    event->accept();
}
