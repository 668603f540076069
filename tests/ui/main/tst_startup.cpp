// Start-up and shutdown of the main window in a throw-away working folder.
#include "config/ConfigDocument.h"
#include "config/EmbeddedResource.h"
#include "explorer/ExplorerPanel.h"
#include "main/MainWindow.h"
#include "common/MainStatusBar.h"
#include "main/SplashWindow.h"
#include "base/WorkFolder.h"
#include "common/TestSupport.h"
#include "config/SavedConnections.h"
#include "config/Settings.h"

#include <Qsci/qsciscintilla.h>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTest>
#include <sys/stat.h>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStart();
    void laterStartKeepsOptionAndRewritesTables();
    void scratchTextSurvivesRestart();
    void storedWindowStyle_data();
    void storedWindowStyle();
    void folderThatCannotBeCreated();
    void malformedOptionIsShownAndKept();
    void unreadableScratchDoesNotStopStartup();
    void progressBarFollowsStatusBar();
    void splashShowsItsPicture();
    void sampleConnectionIsAddedOnce();
    void startParsesTheConfigurationOnce();
};

namespace {
// One run of the program's main window: shown, then closed.
struct Run {
    MainWindow window;
    Run() { window.show(); }
    ~Run() { window.close(); }
    QsciScintilla* editor() { return window.findChild<QsciScintilla*>("SynEdit1"); }
};

QString styleOf(const TempWorkFolder& folder)
{
    return QString::fromUtf8(ReadAll(folder.path("option.xml")))
        .section("<WindowStyle Name=\"", 1).section('"', 0, 0);
}
}

void TestStartup::firstStart()
{
    TempWorkFolder folder(false);
    PromptRecorder prompts;
    {
        Run run;
        QCOMPARE(run.window.WindowCounter, 1);
        QVERIFY(run.window.StatusProgressBar && !run.window.StatusProgressBar->isVisible());
        QVERIFY(!run.window.findChild<QDockWidget*>("ETL1")->isVisible());
        // The designed caption gives way to the language table's MainCaption at show.
        QCOMPARE(run.window.windowTitle(), QString("KestrineCS Beta1"));
        QCOMPARE(run.editor()->text(), QString());
        QCOMPARE(OptionFilePath(), folder.path("option.xml"));
        QCOMPARE(WorkFolderPrefix(), folder.path(""));
    }
    QCOMPARE(prompts.prompts.size(), 0);
    QCOMPARE(ReadAll(folder.path("English.ini")), ReadResource("INITYPE", "ENGLISH").value());
    QCOMPARE(ReadAll(folder.path("Chinese.ini")), ReadResource("INITYPE", "CHINESE").value());
    const QByteArray option = ReadAll(folder.path("option.xml"));
    QVERIFY(option.contains("Provider=MSIDXS;Data source=$DbName;Locale Identifier=1033;"));
    QCOMPARE(GetLanguage(), QString("Simplified Chinese"));
    QCOMPARE(styleOf(folder), QString("Office"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder.path("option.xml")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

void TestStartup::laterStartKeepsOptionAndRewritesTables()
{
    TempWorkFolder folder(false);
    { Run run; }
    SetLanguage("English");
    const QByteArray option = ReadAll(folder.path("option.xml"));
    QFile english(folder.path("English.ini"));
    QVERIFY(english.open(QIODevice::WriteOnly | QIODevice::Truncate));
    english.write("[option]\r\n1049=edited");
    english.close();
    { Run run; }
    QCOMPARE(ReadAll(folder.path("option.xml")), option);
    QCOMPARE(ReadAll(folder.path("English.ini")), ReadResource("INITYPE", "ENGLISH").value());
}

void TestStartup::scratchTextSurvivesRestart()
{
    TempWorkFolder folder(false);
    const QString text = "select * from t\n\n  where name = '中文'\n";
    {
        Run run;
        run.editor()->setText(text);
    }
    QCOMPARE(ReadAll(folder.path("Log_Qorvane.txt")),
             QString("select * from t\r\n\r\n  where name = '中文'\r\n\r\n").toUtf8());
    Run again;
    QCOMPARE(again.editor()->text(), text);
}

void TestStartup::storedWindowStyle_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    for (const char* name : {"Flat", "Xp", "Office", "Standard"})
        QTest::newRow(name) << name << name;
    QTest::newRow("other letter case") << "office" << "Office";
    QTest::newRow("XP is not Xp") << "XP" << "Office";
    QTest::newRow("anything else") << "Fancy" << "Office";
    QTest::newRow("empty") << "" << "Office";
}

void TestStartup::storedWindowStyle()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TempWorkFolder folder(false);
    { Run run; }
    SetWindowStyle(stored);
    { Run run; }
    QCOMPARE(styleOf(folder), expected);
}

void TestStartup::folderThatCannotBeCreated()
{
    TempWorkFolder folder(false);
    // A file where the data folder should be: nothing can be created below it.
    const QString blocker = folder.dataHome() + "/blocker";
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    PromptRecorder prompts;
    {
        Run run;
        QVERIFY(run.window.startFailed());
    }
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts[0].kind, PromptKind::Warning);
    QCOMPARE(prompts.prompts[0].caption, QString("错误提示"));
    QVERIFY(prompts.prompts[0].text.startsWith("如果是Vista/Windows7操作系统，请以管理员身份运行！\r\r"));
    QCOMPARE(QDir(folder.dataHome()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList("blocker"));
    QCOMPARE(ReadAll(blocker), QByteArray());
}

void TestStartup::malformedOptionIsShownAndKept()
{
    TempWorkFolder folder(false);
    QDir().mkpath(folder.path(""));
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<Project>\n  <Languages Name=\"English\">\n</Project>\n";
    QFile f(folder.path("option.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    PromptRecorder prompts;
    {
        Run run;
        QVERIFY(!run.window.startFailed());
        run.editor()->setText("select 1");
    }
    QCOMPARE(prompts.prompts.size(), 1);
    const QString warning = prompts.prompts[0].text;
    QVERIFY2(warning.contains(folder.path("option.xml")), qPrintable(warning));
    QVERIFY2(warning.contains("line 4"), qPrintable(warning));
    QCOMPARE(ReadAll(folder.path("option.xml")), broken);
    QCOMPARE(ReadAll(folder.path("Log_Qorvane.txt")), QByteArray("select 1\r\n"));
}

void TestStartup::unreadableScratchDoesNotStopStartup()
{
    TempWorkFolder folder(false);
    QVERIFY(QDir().mkpath(folder.path("Log_Qorvane.txt")));   // a folder where the file should be
    QByteArray option = ReadResource("XMLTYPE", "OPTION").value();
    option.replace("<WindowStyle Name=\"Office\"/>", "<WindowStyle Name=\"office\"/>");
    folder.writeOption(option);
    PromptRecorder prompts;
    {
        Run run;
        QCOMPARE(prompts.texts(PromptKind::Warning).size(), 1);
        QVERIFY(prompts.texts(PromptKind::Warning)[0].contains("Log_Qorvane.txt"));
        QCOMPARE(styleOf(folder), QString("Office"));   // the later steps still ran
    }
}

void TestStartup::progressBarFollowsStatusBar()
{
    QCOMPARE(MainStatusBar::progressGeometry(QSize(1200, 24)), QRect(782, 2, 262, 20));
    QCOMPARE(MainStatusBar::progressGeometry(QSize(900, 24)), QRect(782, 2, 0, 20));
    TempWorkFolder folder(false);
    Run run;
    auto* bar = run.window.findChild<MainStatusBar*>("dxStatusBar1");
    bar->resize(1500, 30);
    QCOMPARE(run.window.StatusProgressBar->geometry(), QRect(782, 2, 562, 26));
}

void TestStartup::splashShowsItsPicture()
{
    SplashWindow splash;
    QCOMPARE(splash.size(), QSize(433, 329));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    const QImage shown = splash.grab().toImage();
    const QImage picture(":/images/splash.jpg");
    QVERIFY(!picture.isNull());
    QCOMPARE(shown.pixel(200, 300), picture.pixel(200, 300));
}

void TestStartup::sampleConnectionIsAddedOnce()
{
    TempWorkFolder folder(false);
    const QString sample = NewSqliteFile(folder.dataHome() + "/sample.db").section('=', 2).section(';', 0, 0);
    qputenv("KESTRINE_SAMPLE_DB", sample.toUtf8());
    for (int run = 0; run < 2; ++run) {
        Run start;
        // Its type node is open and the sample selected and in view.
        QTreeWidget* tree = start.window.panels().explorer->connectionTree;
        QTreeWidgetItem* node = tree->currentItem();
        QVERIFY(node && node->isSelected());
        QCOMPARE(node->text(0), QString("Sample shop"));
        QVERIFY(node->parent()->isExpanded());
        QCoreApplication::processEvents();
        QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(node)));
    }
    qunsetenv("KESTRINE_SAMPLE_DB");
    const QList<SavedConnectionPtr> custom = ListConnections("Custom Connect");
    QCOMPARE(custom.size(), 1);
    QCOMPARE(custom.front()->name, QString("Sample shop"));
    QCOMPARE(custom.front()->dbName, "Driver=SQLite3;Database=" + sample);
}

// A start with a configuration of many saved connections reads and parses it once; a change on
// disk by another hand is seen at the next read.
void TestStartup::startParsesTheConfigurationOnce()
{
    TempWorkFolder folder(false);
    { Run run; }
    for (int i = 0; i < 300; ++i)
        AddConnection("MySQL", QString("connection %1").arg(i), "u", "p", "h", "d", "", "");
    const int before = ConfigDocument::parseCount();
    {
        Run run;
        QCOMPARE(run.window.panels().explorer->connectionTree->topLevelItem(7)->childCount(), 300);
    }
    QCOMPARE(ConfigDocument::parseCount() - before, 1);

    QByteArray option = ReadAll(folder.path("option.xml"));
    option.replace("connection 7\"", "renamed elsewhere\"");
    WriteAll(folder.path("option.xml"), option);
    QVERIFY(ConnectionNameTaken("MySQL", "renamed elsewhere"));
    QCOMPARE(ConfigDocument::parseCount() - before, 2);
    QVERIFY(!ConnectionNameTaken("MySQL", "connection 7"));
    QCOMPARE(ConfigDocument::parseCount() - before, 2);
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestStartup)
#include "tst_startup.moc"
