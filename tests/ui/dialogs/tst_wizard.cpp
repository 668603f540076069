// The connection wizard: its arrangement per type, the preview, the test and OK validation
// against real SQLite files, saving, editing, and the SQL Server database list (with a small
// stand-in for the server, since no SQL Server runs here).
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/SavedConnections.h"
#include "config/Settings.h"
#include "config/TemplateCatalogue.h"
#include "db/Connection.h"
#include "explorer/ConnectionTree.h"
#include "dialogs/ConnectionWizard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
template <class Step>
void WhenShown(Step step)
{
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<TSQLServerLogFRM*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        step(dialog);
    });
}

QStringList Hidden(TSQLServerLogFRM& d)
{
    QStringList hidden;
    const std::pair<const char*, QWidget*> fields[] = {{"Addr", d.Edit1},      {"UserName", d.Edit2},
                                                        {"PassWord", d.Edit3},  {"Ver1", d.ComboBox2},
                                                        {"Ver2", d.ComboBox3},  {"Band2", d.Label8}};
    for (const auto& [name, w] : fields)
        if (w->isHidden())
            hidden << name;
    return hidden;
}
}   // namespace

class TestWizard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void arrangement_data();
    void arrangement();
    void previewSubstitutions();
    void okWithUnreachableTarget();
    void okWithEmptyName();
    void newCustomConnectionThroughTheEntry();
    void hiddenFieldsAreStored();
    void cancelAfterTestStoresNothing();
    void editWithDeletedVersion();
    void editKeepsValues();
    void sqlServerDatabaseList();
    void englishLabelsLoseTheirColon();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
    std::unique_ptr<PromptRecorder> m_prompts;
    QString m_sqlite;
};

void TestWizard::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_prompts = std::make_unique<PromptRecorder>();
    m_sqlite = NewSqliteFile(m_folder->dataHome() + "/shop.db");
}

void TestWizard::cleanup()
{
    m_prompts.reset();
    m_folder.reset();
}

void TestWizard::arrangement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<int>("marker");
    QTest::addColumn<QString>("button");   // dropdown, browse or none
    QTest::addColumn<int>("browseKind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("odbc");
    const int file = int(BrowseKind::File), folder = int(BrowseKind::Folder), link = int(BrowseKind::DataLink);
    QTest::newRow("SQL Server") << "Microsoft SQL Server" << QStringList() << 156 << "dropdown" << file << "" << false;
    QTest::newRow("Oracle") << "Oracle DBMS" << QStringList{"Addr"} << 170 << "none" << file << "" << false;
    QTest::newRow("Access") << "Microsoft Access" << QStringList{"Addr", "UserName"} << 184 << "browse" << file
                            << "*Microsoft Access 文件 (*.mdb)" << false;
    QTest::newRow("InterBase") << "InterBase" << QStringList() << 198 << "browse" << file
                               << "InterBase 数据库 *.gdb (*.gdb)" << false;
    QTest::newRow("FoxPro") << "FoxPro/dBase" << QStringList{"Addr", "UserName", "PassWord"} << 212 << "browse"
                            << folder << "" << false;
    QTest::newRow("Paradox") << "Paradox" << QStringList{"Addr", "UserName", "PassWord"} << 226 << "browse" << folder
                             << "" << false;
    QTest::newRow("SqlAnyWhere") << "SqlAnyWhere" << QStringList() << 240 << "browse" << file
                                 << "Sybase SqlAnyWhere *.db (*.db)" << false;
    QTest::newRow("MySQL") << "MySQL" << QStringList() << 254 << "none" << file << "" << false;
    QTest::newRow("Other") << "Other Databases" << QStringList() << 296 << "none" << file << "" << false;
    QTest::newRow("Custom") << "Custom Connect" << QStringList{"Addr", "UserName", "PassWord", "Ver1", "Ver2", "Band2"}
                            << 310 << "browse" << link << "" << true;
    QTest::newRow("unknown") << "mysql" << QStringList() << 155 << "none" << file << "" << false;
}

void TestWizard::arrangement()
{
    QFETCH(QString, type);
    TSQLServerLogFRM d(type);
    QCOMPARE(d.windowTitle(), type);
    QTEST(Hidden(d), "hidden");
    QTEST(d.Marker->y(), "marker");
    QCOMPARE(d.Marker->x(), 38);
    const QString button = d.ComboBox1->dropDownEnabled() ? "dropdown" : !d.BrowseButton->isHidden() ? "browse" : "none";
    QTEST(button, "button");
    QTEST(int(d.state().browseKind()), "browseKind");
    QTEST(QtFileFilter(d.state().fileFilter()), "filter");
    QTEST(!d.Button1->isHidden(), "odbc");
    QCOMPARE(d.size(), QSize(739, 522));
}

void TestWizard::previewSubstitutions()
{
    TSQLServerLogFRM d("Microsoft SQL Server");
    d.startNew();
    QCOMPARE(d.ComboBox2->currentText(), QString("2000"));
    QCOMPARE(d.ComboBox3->currentText(), QString("Standard"));
    QCOMPARE(d.Memo1->toPlainText(), QString("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                                             "Initial Catalog=;Data Source=127.0.0.1"));
    // "$UserName" goes first, so a user name holding "$PassWord" gets the password; other
    // letter cases stay.
    d.Edit2->setText("me$PassWord");
    d.Edit3->setText("pw$addr");
    d.ComboBox1->setEditText("shop$Addr");
    d.Edit1->setText("db.example");
    QCOMPARE(d.Memo1->toPlainText(), QString("Provider=SQLOLEDB.1;Password=pw$addr;Persist Security Info=True;"
                                             "User ID=mepw$addr;Initial Catalog=shop$Addr;Data Source=db.example"));   // $DbName comes last
    const QString before = d.Memo1->toPlainText();
    d.Edit5->setText("a name");
    QCOMPARE(d.Memo1->toPlainText(), before);
    d.ComboBox3->setCurrentIndex(1);   // NT Integrated Connection
    QVERIFY(d.Memo1->toPlainText().contains("Integrated Security=SSPI"));
}

void TestWizard::okWithUnreachableTarget()
{
    TSQLServerLogFRM d("Custom Connect");
    d.startNew();
    d.ComboBox1->setEditText("Driver=SQLite3;Database=" + m_folder->dataHome() + "/missing.db");
    d.show();
    d.BitBtn2->click();
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
    const QStringList warnings = m_prompts->texts(PromptKind::Warning);
    QCOMPARE(warnings.size(), 1);   // the name is not checked
    QVERIFY(warnings.front().startsWith("由于以下原因，连接数据库失败！\r\r"));
    QVERIFY(warnings.front().size() > QString("由于以下原因，连接数据库失败！\r\r").size());
    QCOMPARE(d.ComboBox1->currentText(), "Driver=SQLite3;Database=" + m_folder->dataHome() + "/missing.db");
    QVERIFY(d.Memo1->toPlainText().isEmpty());   // the preview stays empty for Custom Connect
}

void TestWizard::okWithEmptyName()
{
    TSQLServerLogFRM d("Custom Connect");
    d.startNew();
    d.ComboBox1->setEditText(m_sqlite);
    d.Edit5->setText("   ");
    d.show();
    d.BitBtn2->click();
    QVERIFY(d.isVisible());
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"连接名称不能为空！"}));
}

void TestWizard::newCustomConnectionThroughTheEntry()
{
    QTreeWidget tree;
    int refreshed = 0;
    auto refresh = [&] {
        ++refreshed;
        FillConnectionTree(&tree);
    };
    WhenShown([this](TSQLServerLogFRM* d) {
        d->ComboBox1->setEditText(m_sqlite);
        d->Edit5->setText("shop");
        d->BitBtn2->click();
    });
    QVERIFY(ShowNewConnectionWizard(nullptr, "Custom Connect", refresh, &tree));
    QCOMPARE(refreshed, 1);
    const QList<ConnectionInfoPtr> saved = ListConnections("Custom Connect");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front()->Name, QString("shop"));
    QCOMPARE(saved.front()->DbName, m_sqlite);
    QVERIFY(tree.currentItem());
    QCOMPARE(tree.currentItem()->text(0), QString("shop"));
    QVERIFY(tree.currentItem()->parent()->isExpanded());
    QVERIFY(m_prompts->prompts.isEmpty());
}

void TestWizard::hiddenFieldsAreStored()
{
    // The FoxPro templates need a driver this machine lacks: a stand-in accepts the connection.
    TSQLServerLogFRM d("FoxPro/dBase");
    d.startNew();
    d.state().setOpener([](Connection&, const QString&) {});
    d.ComboBox1->setEditText("/data/dbf");
    d.Edit5->setText("legacy");
    WhenShown([](TSQLServerLogFRM* dialog) { dialog->BitBtn2->click(); });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    d.state().save(nullptr);
    const ConnectionInfoPtr saved = ListConnections("FoxPro/dBase").value(0);
    QVERIFY(saved);
    QCOMPARE(saved->Addr, QString("127.0.0.1"));
    QCOMPARE(saved->UserName, QString("sa"));
    QCOMPARE(saved->PassWord, QString());
    QCOMPARE(saved->DbName, QString("/data/dbf"));
    QCOMPARE(saved->Version, QString("dBase IV"));
    QCOMPARE(saved->Template, QString("dBase"));
}

void TestWizard::cancelAfterTestStoresNothing()
{
    const QByteArray before = ReadAll(m_folder->path("option.xml"));
    WhenShown([this](TSQLServerLogFRM* d) {
        d->ComboBox1->setEditText(m_sqlite);
        d->Edit5->setText("shop");
        d->BitBtn1->click();
        d->BitBtn3->click();
    });
    QVERIFY(!ShowNewConnectionWizard(nullptr, "Custom Connect", {}, nullptr));
    QCOMPARE(m_prompts->texts(PromptKind::Info), QStringList({"测试连接成功！"}));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), before);
}

void TestWizard::editWithDeletedVersion()
{
    AddConnection("MySQL", "old", "u", "p", "h", "d", "Vanished", "OLE DB Provider");
    const ConnectionInfoPtr info = ListConnections("MySQL").front();
    TSQLServerLogFRM d("MySQL");
    d.startEdit(*info);
    QCOMPARE(d.ComboBox2->currentIndex(), -1);
    QCOMPARE(d.ComboBox3->count(), 0);
    QCOMPARE(d.Memo1->toPlainText(), QString());
    QCOMPARE(d.Edit5->text(), QString("old"));
    QCOMPARE(d.Edit1->text(), QString("h"));
}

void TestWizard::editKeepsValues()
{
    AddConnection("MySQL", "mine", "u", "p", "h", "d", "standard", "ole2");   // other letter case
    QTreeWidget tree;
    const ConnectionInfoPtr info = ListConnections("MySQL").front();
    WhenShown([](TSQLServerLogFRM* d) {
        QCOMPARE(d->ComboBox2->currentText(), QString("Standard"));
        QCOMPARE(d->ComboBox3->currentText(), QString("OLE2"));
        QVERIFY(d->Memo1->toPlainText().contains("h"));
        d->state().setOpener([](Connection&, const QString&) {});
        d->Edit5->setText("renamed");
        d->BitBtn2->click();
    });
    QVERIFY(ShowEditConnectionWizard(nullptr, "MySQL", *info, [&] { FillConnectionTree(&tree); }, &tree));
    const QList<ConnectionInfoPtr> saved = ListConnections("MySQL");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front()->Name, QString("renamed"));
    QCOMPARE(saved.front()->Template, QString("OLE2"));
    QCOMPARE(tree.currentItem()->text(0), QString("renamed"));
}

void TestWizard::sqlServerDatabaseList()
{
    TSQLServerLogFRM d("Microsoft SQL Server");
    d.startNew();
    // The stand-in server: refuses the first connection, then answers with two databases.
    int opens = 0;
    QStringList queries;
    d.state().setOpener([&](Connection&, const QString& text) {
        if (++opens == 1)
            throw AppError("Unable to connect: Adaptive Server is unavailable or does not exist");
        QVERIFY(text.contains("Data Source=127.0.0.1"));
    });
    d.state().setLister([&](Connection&, const QString& sql) {
        queries << sql;
        return QStringList{"master", "shop"};
    });
    d.ComboBox1->showPopup();
    d.ComboBox1->hidePopup();
    QCOMPARE(d.ComboBox1->count(), 0);
    QCOMPARE(m_prompts->texts(PromptKind::Warning).size(), 1);
    QVERIFY(m_prompts->texts(PromptKind::Warning).front().endsWith("does not exist"));
    d.ComboBox1->showPopup();
    d.ComboBox1->hidePopup();
    d.ComboBox1->showPopup();
    d.ComboBox1->hidePopup();
    QCOMPARE(queries, QStringList({"select   name   from   master..sysdatabases "}));
    QCOMPARE(opens, 2);
    QCOMPARE(d.ComboBox1->count(), 2);
    d.ComboBox1->setCurrentIndex(1);
    QVERIFY(d.Memo1->toPlainText().contains("Initial Catalog=shop;"));
}

void TestWizard::englishLabelsLoseTheirColon()
{
    SetLanguage("English");
    TSQLServerLogFRM d("MySQL");
    QCOMPARE(d.Label3->text(), QString("Host(&N)"));
    QCOMPARE(d.Label6->text(), QString("Database(&D)"));
    QCOMPARE(d.BitBtn1->text(), QString("Test Connection"));
}

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
