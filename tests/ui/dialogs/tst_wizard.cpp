// The connection wizard: its arrangement per type, the preview, the test and OK validation
// against real SQLite files, saving, editing, and the SQL Server database list (with a small
// stand-in for the server, since no SQL Server runs here).
#include "base/AppError.h"
#include "execution/WorkerRegistry.h"
#include "common/TestSupport.h"
#include "config/ConnectionSettings.h"
#include "config/SavedConnections.h"
#include "config/Settings.h"
#include "config/TemplateCatalogue.h"
#include "db/Session.h"
#include "explorer/ConnectionTree.h"
#include "dialogs/ConnectionWizard.h"
#include "dialogs/OdbcDataSourcesDialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Defers step until the event loop next runs, which is inside the modal loop of the wizard opened
// after this call, so it must be called before the blocking exec or Show call. It then takes the
// active modal widget as a ConnectionWizard and fails the test if there is none.
template <class Step>
void WhenShown(Step step)
{
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<ConnectionWizard*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        step(dialog);
    });
}

// Collects the names of the six fields whose widgets report hidden. The order always follows the
// array below, so each hidden list in arrangement_data must list its names in that same order for
// QTEST to match.
QStringList Hidden(ConnectionWizard& d)
{
    QStringList hidden;
    // These short names are the keys used in the hidden column. Renaming one here means renaming
    // it in every data row.
    const std::pair<const char*, QWidget*> fields[] = {{"Addr", d.serverEdit},      {"UserName", d.userEdit},
                                                        {"PassWord", d.passwordEdit},  {"Ver1", d.versionCombo},
                                                        {"Ver2", d.templateCombo},  {"Band2", d.versionBand}};
    for (const auto& [name, w] : fields)
        if (w->isHidden())
            hidden << name;
    return hidden;
}
}   // namespace

// Every slot runs between init and cleanup, so each test gets its own work folder, prompt recorder
// and SQLite file. Warnings, infos and confirms shown by the code under test are read back through
// m_prompts.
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
    void testOfASilentServerCanBeGivenUp();
    void editWithDeletedVersion();
    void editKeepsValues();
    void duplicateNamesRefusedBeforeClosing_data();
    void duplicateNamesRefusedBeforeClosing();
    void injectionInThePreview();
    void sqlServerDatabaseList();
    void englishLabelsLoseTheirColon();
    void passwordIsMaskedUntilShown();
    void odbcButtonListsDataSources();

private:
    // Work folder for the test; option.xml under it is read to prove that nothing was stored.
    std::unique_ptr<TempWorkFolder> m_folder;
    // Records the prompts the code under test raises. Its answers list decides confirmations.
    std::unique_ptr<PromptRecorder> m_prompts;
    // Value returned by NewSqliteFile for shop.db, used as the Custom Connect database text.
    QString m_sqlite;
};

void TestWizard::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_prompts = std::make_unique<PromptRecorder>();
    m_sqlite = NewSqliteFile(m_folder->dataHome() + "/shop.db");
}

// Releases in reverse order of init, so the recorder goes before the folder it may depend on.
void TestWizard::cleanup()
{
    m_prompts.reset();
    m_folder.reset();
}

// Columns per type: hidden field names, typeMarker's y position, which database button shows, the
// browse kind, the file filter as Qt sees it, and whether the ODBC button shows.
void TestWizard::arrangement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<int>("marker");
    QTest::addColumn<QString>("button");   // dropdown, browse or none
    QTest::addColumn<int>("browseKind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("odbc");
    // BrowseKind values go into an int column, so arrangement compares int(browseKind()).
    const int file = int(BrowseKind::File), folder = int(BrowseKind::Folder), link = int(BrowseKind::DataLink);
    // Marker y positions are compared exactly. They rise by 14 per row from 156 up to MySQL's 254,
    // then Other and Custom sit at 296 and 310. Any layout change must update these numbers.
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
    // "mysql" in lower case is not one of the listed type texts. It still becomes the window title
    // but gets the 155 position and no buttons.
    QTest::newRow("unknown") << "mysql" << QStringList() << 155 << "none" << file << "" << false;
}

// Builds the dialog without startNew, so only the layout that the constructor chose for the type
// is checked.
void TestWizard::arrangement()
{
    QFETCH(QString, type);
    ConnectionWizard d(type);
    QCOMPARE(d.windowTitle(), type);
    QTEST(Hidden(d), "hidden");
    QTEST(d.typeMarker->y(), "marker");
    QCOMPARE(d.typeMarker->x(), 38);
    // Dropdown is tested before browse, so a type that had both would be reported as dropdown.
    const QString button = d.databaseCombo->dropDownEnabled() ? "dropdown" : !d.browseButton->isHidden() ? "browse" : "none";
    QTEST(button, "button");
    QTEST(int(d.state().browseKind()), "browseKind");
    QTEST(QtFileFilter(d.state().fileFilter()), "filter");
    QTEST(!d.odbcButton->isHidden(), "odbc");
    // The size is the same for every type, whatever fields are hidden.
    QCOMPARE(d.size(), QSize(739, 522));
}

void TestWizard::previewSubstitutions()
{
    ConnectionWizard d("Microsoft SQL Server");
    // startNew selects version 2000 and template Standard and fills user sa and server 127.0.0.1.
    // That is why the first preview has these values with an empty password and catalogue.
    d.startNew();
    QCOMPARE(d.versionCombo->currentText(), QString("2000"));
    QCOMPARE(d.templateCombo->currentText(), QString("Standard"));
    QCOMPARE(d.preview->toPlainText(), QString("Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;"
                                             "Initial Catalog=;Data Source=127.0.0.1"));
    // "$UserName" goes first, so a user name holding "$PassWord" gets the password; other
    // letter cases stay.
    d.userEdit->setText("me$PassWord");
    d.passwordEdit->setText("pw$addr");
    d.databaseCombo->setEditText("shop$Addr");
    d.serverEdit->setText("db.example");
    // Trace: $UserName becomes me$PassWord first, and that $PassWord then becomes pw$addr, giving
    // mepw$addr. pw$addr and shop$Addr stay as typed because substitution is case-sensitive and
    // the database text is put in last, after the other tokens are replaced.
    QCOMPARE(d.preview->toPlainText(), QString("Provider=SQLOLEDB.1;Password=pw$addr;Persist Security Info=True;"
                                             "User ID=mepw$addr;Initial Catalog=shop$Addr;Data Source=db.example"));   // $DbName comes last
    // The connection name takes no part in the template, so changing it must leave the preview
    // text untouched.
    const QString before = d.preview->toPlainText();
    d.nameEdit->setText("a name");
    QCOMPARE(d.preview->toPlainText(), before);
    d.templateCombo->setCurrentIndex(1);   // NT Integrated Connection
    QVERIFY(d.preview->toPlainText().contains("Integrated Security=SSPI"));
}

// OK first tries to open the target on a worker. isWaiting turns false once that ends, and QTRY
// polls for up to 10 seconds. On failure the dialog stays shown with result 0.
void TestWizard::okWithUnreachableTarget()
{
    ConnectionWizard d("Custom Connect");
    d.startNew();
    d.databaseCombo->setEditText("Driver=SQLite3;Database=" + m_folder->dataHome() + "/missing.db");
    d.show();
    d.okButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!d.isWaiting(), 10000);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
    const QStringList warnings = m_prompts->texts(PromptKind::Warning);
    QCOMPARE(warnings.size(), 1);   // the name is not checked
    // The warning is a fixed prefix, two carriage returns and the driver's reason. The size check
    // below proves the reason is not empty.
    QVERIFY(warnings.front().startsWith("由于以下原因，连接数据库失败！\r\r"));
    QVERIFY(warnings.front().size() > QString("由于以下原因，连接数据库失败！\r\r").size());
    // A failed OK leaves the typed connection text as it was.
    QCOMPARE(d.databaseCombo->currentText(), "Driver=SQLite3;Database=" + m_folder->dataHome() + "/missing.db");
    QVERIFY(d.preview->toPlainText().isEmpty());   // the preview stays empty for Custom Connect
}

// A name of only spaces counts as empty, so the name is trimmed before the check. The single
// recorded warning shows that the check refuses OK on its own.
void TestWizard::okWithEmptyName()
{
    ConnectionWizard d("Custom Connect");
    d.startNew();
    d.databaseCombo->setEditText(m_sqlite);
    d.nameEdit->setText("   ");
    d.show();
    d.okButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!d.isWaiting(), 10000);
    QVERIFY(d.isVisible());
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"连接名称不能为空！"}));
}

void TestWizard::newCustomConnectionThroughTheEntry()
{
    QTreeWidget tree;
    int refreshed = 0;
    // Counts how often the wizard asks for a refresh and rebuilds the tree each time, so the
    // selection and expansion it makes can be checked afterwards.
    auto refresh = [&] {
        ++refreshed;
        FillConnectionTree(&tree);
    };
    // The connection's label, colour and protection are chosen in the wizard too.
    WhenShown([this](ConnectionWizard* d) {
        d->databaseCombo->setEditText(m_sqlite);
        d->nameEdit->setText("shop");
        // settingsHook takes the place of the settings dialog: it returns a copy of the current
        // settings with a label and colour. The button's tool tip then shows the label before OK
        // is pressed.
        d->settingsHook = [](const ConnectionSettings& current) -> std::optional<ConnectionSettings> {
            ConnectionSettings s = current;
            s.label = "production";
            s.colour = "#c00000";
            return s;
        };
        d->settingsButton->click();
        QVERIFY(d->settingsButton->toolTip().contains("production"));
        d->okButton->click();
    });
    // Returns true when the wizard is accepted. By then the connection is stored, refresh has run
    // once and the tree item is selected.
    QVERIFY(ShowNewConnectionWizard(nullptr, "Custom Connect", refresh, &tree));
    QCOMPARE(refreshed, 1);
    QCOMPARE(SettingsOfConnection("Custom Connect", "shop").label, QString("production"));
    // With only a label and colour set by the hook, isProtected already reports true for the
    // stored settings.
    QVERIFY(SettingsOfConnection("Custom Connect", "shop").isProtected());
    const QList<SavedConnectionPtr> saved = ListConnections("Custom Connect");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front()->name, QString("shop"));
    QCOMPARE(saved.front()->dbName, m_sqlite);
    QVERIFY(tree.currentItem());
    QCOMPARE(tree.currentItem()->text(0), QString("shop"));
    // The new connection's type node is expanded so the selected item is visible.
    QVERIFY(tree.currentItem()->parent()->isExpanded());
    QVERIFY(m_prompts->prompts.isEmpty());
}

void TestWizard::hiddenFieldsAreStored()
{
    // The FoxPro templates need a driver this machine lacks: a stand-in accepts the connection.
    ConnectionWizard d("FoxPro/dBase");
    d.startNew();
    // The replaced opener reports success by calling done with an empty value. The FoxPro target
    // is then accepted without opening anything.
    d.state().setOpener([](const QString&, const ConnectionWizardState::Done& done) { done({}); });
    d.databaseCombo->setEditText("/data/dbf");
    d.nameEdit->setText("legacy");
    // Registered before exec, because exec blocks until the callback clicks OK.
    WhenShown([](ConnectionWizard* dialog) { dialog->okButton->click(); });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    // Storing is a separate save call on the state. The list is read only after it.
    d.state().save();
    const SavedConnectionPtr saved = ListConnections("FoxPro/dBase").value(0);
    QVERIFY(saved);
    // Address, user and password are hidden for FoxPro but still stored with the defaults startNew
    // gave them.
    QCOMPARE(saved->address, QString("127.0.0.1"));
    QCOMPARE(saved->userName, QString("sa"));
    QCOMPARE(saved->password, QString());
    QCOMPARE(saved->dbName, QString("/data/dbf"));
    QCOMPARE(saved->version, QString("dBase IV"));
    QCOMPARE(saved->templateName, QString("dBase"));
}

void TestWizard::cancelAfterTestStoresNothing()
{
    // The whole option.xml is compared byte for byte, so any write, even an identical one, that
    // changes its bytes would fail.
    const QByteArray before = ReadAll(m_folder->path("option.xml"));
    WhenShown([this](ConnectionWizard* d) {
        d->databaseCombo->setEditText(m_sqlite);
        d->nameEdit->setText("shop");
        d->testButton->click();
        // The test runs asynchronously. Cancel is pressed only after it ends, so its info prompt
        // is recorded first.
        QTRY_VERIFY_WITH_TIMEOUT(!d->isWaiting(), 10000);
        d->cancelButton->click();
    });
    // ShowNewConnectionWizard returns false on cancel. An empty refresh callback and a null tree
    // are accepted here.
    QVERIFY(!ShowNewConnectionWizard(nullptr, "Custom Connect", {}, nullptr));
    QCOMPARE(m_prompts->texts(PromptKind::Info), QStringList({"测试连接成功！"}));
    QCOMPARE(ReadAll(m_folder->path("option.xml")), before);
}

// A server that accepts and never answers: the dialog stays usable while the test waits, the
// test button turns into "give up", and it (or Esc) gives the login up at once, silently.
void TestWizard::testOfASilentServerCanBeGivenUp()
{
    // Its connectionString(3) is the connection text for the wizard. The login that follows
    // neither succeeds nor fails until it ends on its own.
    SilentServer silent;
    ConnectionWizard d("Custom Connect");
    d.startNew();
    d.databaseCombo->setEditText(silent.connectionString(3));
    d.show();
    QElapsedTimer clock;
    d.testButton->click();   // returns at once; the login goes on
    // Gives the worker time to start so the test button has switched to its give-up caption.
    QTest::qWait(300);
    QCOMPARE(d.testButton->text(), QString("放弃"));
    // OK stays disabled while a test login is pending, so both cannot run at once.
    QVERIFY(!d.okButton->isEnabled());
    clock.start();
    // A second click gives the login up without waiting for it. The check allows it 200 ms and
    // expects the original caption and an enabled OK right after.
    d.testButton->click();
    QVERIFY(clock.elapsed() < 200);
    QCOMPARE(d.testButton->text(), QString("测试连接"));
    QVERIFY(d.okButton->isEnabled());
    // Waits so that any prompt the abandoned login might still raise would be recorded.
    QTest::qWait(100);
    QVERIFY(m_prompts->prompts.isEmpty());

    d.okButton->click();
    QTest::qWait(300);
    // Esc while an OK login is pending only cancels that login. Unlike a plain Esc, it does not
    // reject the dialog.
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isVisible());   // Esc gave the login up; the dialog stays
    QVERIFY(m_prompts->prompts.isEmpty());
    // Waits up to 10 seconds for the two abandoned workers to finish, so none outlives the test.
    QVERIFY(WorkerRegistry::waitForLetGo(10000));   // both end by themselves at their timeout
}

void TestWizard::editWithDeletedVersion()
{
    // As the checks below show, the fifth argument becomes the server text and the seventh the
    // version. Vanished matches no catalogue version.
    AddConnection("MySQL", "old", "u", "p", "h", "d", "Vanished", "OLE DB Provider");
    const SavedConnectionPtr info = ListConnections("MySQL").front();
    ConnectionWizard d("MySQL");
    d.startEdit(*info);
    // An unknown version leaves no current version, so no templates are offered and the preview
    // stays empty. The stored name and server are still loaded.
    QCOMPARE(d.versionCombo->currentIndex(), -1);
    QCOMPARE(d.templateCombo->count(), 0);
    QCOMPARE(d.preview->toPlainText(), QString());
    QCOMPARE(d.nameEdit->text(), QString("old"));
    QCOMPARE(d.serverEdit->text(), QString("h"));
}

void TestWizard::editKeepsValues()
{
    // The stored version and template are in lower case. Editing matches them to the catalogue
    // regardless of case, and saving writes the catalogue's spelling, as the OLE2 check below
    // shows.
    AddConnection("MySQL", "mine", "u", "p", "h", "d", "standard", "ole2");   // other letter case
    ConnectionSettings readOnly;
    readOnly.readOnly = true;
    // Settings are stored under the old name so the rename can be seen carrying them over.
    StoreConnectionSettings("MySQL", "mine", readOnly);
    QTreeWidget tree;
    const SavedConnectionPtr info = ListConnections("MySQL").front();
    WhenShown([](ConnectionWizard* d) {
        QCOMPARE(d->versionCombo->currentText(), QString("Standard"));
        QCOMPARE(d->templateCombo->currentText(), QString("OLE2"));
        QVERIFY(d->preview->toPlainText().contains("h"));
        // The opener is replaced inside the callback because this dialog is created by
        // ShowEditConnectionWizard, not by the test.
        d->state().setOpener([](const QString&, const ConnectionWizardState::Done& done) { done({}); });
        d->nameEdit->setText("renamed");
        d->okButton->click();
    });
    QVERIFY(ShowEditConnectionWizard(nullptr, "MySQL", *info, [&] { FillConnectionTree(&tree); }, &tree));
    const QList<SavedConnectionPtr> saved = ListConnections("MySQL");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front()->name, QString("renamed"));
    QCOMPARE(saved.front()->templateName, QString("OLE2"));
    QCOMPARE(tree.currentItem()->text(0), QString("renamed"));
    // After the rename, the readOnly settings belong to the new name only. The old name reads back
    // default settings.
    QVERIFY(SettingsOfConnection("MySQL", "renamed").readOnly);   // the settings follow the name
    QVERIFY(!SettingsOfConnection("MySQL", "mine").readOnly);
}

void TestWizard::duplicateNamesRefusedBeforeClosing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("new connection") << false;
    QTest::newRow("rename while editing") << true;
}

// Both rows try the name of the first record. In edit mode the second record, "other", is loaded,
// so the clash is with a different record.
void TestWizard::duplicateNamesRefusedBeforeClosing()
{
    QFETCH(bool, edit);
    AddConnection("MySQL", "taken", "u1", "p1", "h1", "d1", "Standard", "OLE2");
    AddConnection("MySQL", "other", "u2", "p2", "h2", "d2", "Standard", "OLE2");
    const QByteArray before = ReadAll(m_folder->path("option.xml"));
    ConnectionWizard d("MySQL");
    if (edit)
        d.startEdit(*ListConnections("MySQL").at(1));
    else
        d.startNew();
    // The opener always succeeds, so the only thing that can refuse OK is the name check.
    d.state().setOpener([](const QString&, const ConnectionWizardState::Done& done) { done({}); });
    d.nameEdit->setText("taken");
    d.passwordEdit->setText("typed");
    d.show();
    d.okButton->click();
    QVERIFY(d.isVisible());   // still open, with everything typed
    QCOMPARE(d.nameEdit->text(), QString("taken"));
    QCOMPARE(d.passwordEdit->text(), QString("typed"));
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"连接名称已经存在！"}));
    // The refusal happens before anything is written, so option.xml is byte-identical.
    QCOMPARE(ReadAll(m_folder->path("option.xml")), before);

    // Keeping its own name while editing is no duplicate.
    if (edit) {
        // Putting back the record's own name passes the check, because the record being edited is
        // excluded from the comparison.
        d.nameEdit->setText("other");
        d.okButton->click();
        QVERIFY(!d.isVisible());
        QVERIFY(d.state().save());
        // Only the edited record, at index 1, gets the typed password; the first record keeps p1.
        QCOMPARE(ListConnections("MySQL").at(1)->password, QString("typed"));
        QCOMPARE(ListConnections("MySQL").at(0)->password, QString("p1"));
    }
}

void TestWizard::injectionInThePreview()
{
    ConnectionWizard d("MySQL");
    d.startNew();
    // A database text holding ';' would otherwise add a second key to the connection string.
    d.databaseCombo->setEditText("x;Server=evil.example");
    // The preview wraps the value in double quotes so it stays one value. The message shows the
    // full preview if the check fails.
    QVERIFY2(d.preview->toPlainText().contains("\"x;Server=evil.example\""), qPrintable(d.preview->toPlainText()));
}

// Opening the database dropdown first opens the server through the opener and then lists databases
// through the lister. Results fill the combo.
void TestWizard::sqlServerDatabaseList()
{
    ConnectionWizard d("Microsoft SQL Server");
    d.startNew();
    // The stand-in server: refuses the first connection, then answers with two databases.
    int opens = 0;
    QStringList queries;
    d.state().setOpener([&](const QString& text, const ConnectionWizardState::Done& done) {
        // The first call fails with a reason text. done with a non-empty string is treated as
        // failure and shown as a warning.
        if (++opens == 1) {
            done("Unable to connect: Adaptive Server is unavailable or does not exist");
            return;
        }
        QVERIFY(text.contains("Data Source=127.0.0.1"));
        done({});
    });
    // Records each query it is asked to run and answers with two names and no error.
    d.state().setLister([&](const QString&, const QString& sql, const ConnectionWizardState::ListDone& done) {
        queries << sql;
        done({"master", "shop"}, {});
    });
    d.databaseCombo->showPopup();
    d.databaseCombo->hidePopup();
    // After the refused open the combo stays empty and exactly one warning is recorded.
    QCOMPARE(d.databaseCombo->count(), 0);
    QCOMPARE(m_prompts->texts(PromptKind::Warning).size(), 1);
    QVERIFY(m_prompts->texts(PromptKind::Warning).front().endsWith("does not exist"));
    d.databaseCombo->showPopup();
    d.databaseCombo->hidePopup();
    // The third popup neither opens nor lists again, so there are two opens and one query. A
    // successful list is kept and reused for later popups.
    d.databaseCombo->showPopup();
    d.databaseCombo->hidePopup();
    // Compared exactly, including the runs of spaces in the query text.
    QCOMPARE(queries, QStringList({"select   name   from   master..sysdatabases "}));
    QCOMPARE(opens, 2);
    QCOMPARE(d.databaseCombo->count(), 2);
    d.databaseCombo->setCurrentIndex(1);
    // Choosing a listed database puts it into Initial Catalog in the preview.
    QVERIFY(d.preview->toPlainText().contains("Initial Catalog=shop;"));
}

void TestWizard::englishLabelsLoseTheirColon()
{
    // The wizard is built after switching languages, so its labels are read in English. Their
    // mnemonic stays, without a trailing colon.
    SetLanguage("English");
    ConnectionWizard d("MySQL");
    QCOMPARE(d.serverLabel->text(), QString("Host(&N)"));
    QCOMPARE(d.databaseLabel->text(), QString("Database(&D)"));
    QCOMPARE(d.testButton->text(), QString("Test Connection"));
}

void TestWizard::passwordIsMaskedUntilShown()
{
    // The password is loaded into the edit field in full but shown masked.
    AddConnection("MySQL", "mine", "u", "s3cret", "h", "d", "standard", "ole2");
    QTreeWidget tree;
    const SavedConnectionPtr info = ListConnections("MySQL").front();
    WhenShown([](ConnectionWizard* d) {
        QCOMPARE(d->passwordEdit->text(), QString("s3cret"));
        QCOMPARE(d->passwordEdit->echoMode(), QLineEdit::Password);
        QVERIFY(d->passwordEdit->displayText() != "s3cret");
        // Each trigger toggles the echo mode: the first shows the text, the second masks it again.
        d->showPasswordAction->trigger();
        QCOMPARE(d->passwordEdit->echoMode(), QLineEdit::Normal);
        QCOMPARE(d->passwordEdit->displayText(), QString("s3cret"));
        d->showPasswordAction->trigger();
        QCOMPARE(d->passwordEdit->echoMode(), QLineEdit::Password);
        d->state().setOpener([](const QString&, const ConnectionWizardState::Done& done) { done({}); });
        d->okButton->click();
    });
    QVERIFY(ShowEditConnectionWizard(nullptr, "MySQL", *info, [&] { FillConnectionTree(&tree); }, &tree));
    // Toggling the mask does not change the stored password.
    QCOMPARE(ListConnections("MySQL").front()->password, QString("s3cret"));
}

// The ODBC button lists the user's and the system's data sources; with none it says so.
void TestWizard::odbcButtonListsDataSources()
{
    // Saves ODBCINI so the guard can restore it, or unset it if it was empty, even when a failed
    // check returns early.
    const QByteArray before = qgetenv("ODBCINI");
    const auto restore = qScopeGuard([&] {
        if (before.isEmpty())
            qunsetenv("ODBCINI");
        else
            qputenv("ODBCINI", before);
    });
    const QString userFile = m_folder->dataHome() + "/odbc.ini";
    // section('=', 2) then section(';', 0, 0) takes the text after the second '=' up to the next
    // ';'. For Driver=SQLite3;Database=/x/shop.db that gives /x/shop.db.
    WriteAll(userFile, "[shop dsn]\nDriver = SQLite3\nDatabase = " + m_sqlite.section('=', 2).section(';', 0, 0).toUtf8()
                           + "\n");
    qputenv("ODBCINI", userFile.toUtf8());
    // With ODBCINI pointing at the written file, its single entry is listed first as a user
    // source, with system false.
    const std::vector<OdbcDataSource> sources = ListOdbcDataSources();
    QVERIFY(!sources.empty());
    QCOMPARE(sources.front().name, QString("shop dsn"));
    QCOMPARE(sources.front().driver, QString("SQLite3"));
    QVERIFY(!sources.front().system);

    // From the wizard's button.
    QString listed;
    // The inner timer is set before odbcButton is clicked. The click opens a modal list and
    // blocks, so the timer fires inside that list's loop, reads the first row and closes it. The
    // click then returns and the wizard is rejected.
    WhenShown([&](ConnectionWizard* d) {
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<OdbcDataSourcesDialog*>(QApplication::activeModalWidget());
            QVERIFY(list);
            // Column 0 holds the source name and column 2 its kind.
            listed = list->list->topLevelItem(0)->text(0) + "|" + list->list->topLevelItem(0)->text(2);
            QVERIFY(list->note->text().contains(userFile));
            list->reject();
        });
        d->odbcButton->click();
        d->reject();
    });
    ShowNewConnectionWizard(nullptr, "MySQL", [] {}, nullptr);
    QCOMPARE(listed, QString("shop dsn|用户"));

    // With the user file emptied, only system sources can remain, so the empty-state note is
    // checked only when none are found.
    WriteAll(userFile, "");
    const std::vector<OdbcDataSource> none = ListOdbcDataSources();
    const OdbcDataSourcesDialog empty(none);
    if (none.empty()) {   // a machine with system data sources shows those
        QVERIFY(empty.list->isHidden());
        QVERIFY2(empty.note->text().contains("尚未设置任何 ODBC 数据源"), qPrintable(empty.note->text()));
    }
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestWizard)
#include "tst_wizard.moc"
