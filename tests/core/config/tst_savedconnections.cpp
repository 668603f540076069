// Saved connections in option.xml.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/ConfigDocument.h"
#include "config/ConnectionSettings.h"
#include "config/SavedConnections.h"
#include "config/TemplateCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Checks how saved connections are added, listed, updated and deleted under ConnectionInfo in
// option.xml. It also checks how each connection's own settings and diagram positions, kept in a
// separate JSON file, follow the connection. A record is found by type and name, plus an optional
// position that picks one record among several sharing a name. Each slot runs in a fresh
// TempWorkFolder, so it starts from the default document. Many checks compare the bytes of
// option() before and after a call, to show that a refused change writes nothing.
class TestSavedConnections : public QObject {
    Q_OBJECT
private slots:
    // A new folder for each slot keeps option.xml and the settings file from carrying over between
    // slots. cleanup drops the folder before the next init makes a new one.
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void cleanup() { m_folder.reset(); }

    void addAndList();
    void duplicateNameWarnsOnceAndWritesNothing();
    void customConnectKeepsNameAndDbName();
    void update();
    void deleteConnection();
    void sharedNamesActOnThePickedRecord();
    void deletedTemplateListsWithEmptyString();
    void specialCharactersRoundTrip();
    void unknownTypeWritesNothing();
    void unusableConfigurationIsReported();
    void ownSettingsFollowTheConnection();
    void damagedSettingsFileMeansDefaults();
    void diagramPositionsFollowTheConnection();

private:
    // Reads the file from disk on every call, so each comparison sees the last write.
    QByteArray option() const { return ReadAll(m_folder->path("option.xml")); }
    std::unique_ptr<TempWorkFolder> m_folder;
};

namespace {
const char kSql[] = "Microsoft SQL Server";

// Fields come in SavedConnection order, not AddConnection's argument order. AddConnection takes
// address before dbName, so arguments "db1","sales" list as dbName "sales" and address "db1".
QStringList fields(const SavedConnection& c)
{
    return {c.type, c.name, c.userName, c.password, c.dbName, c.address, c.version, c.templateName, c.connectionString};
}

// Loads the document from disk and returns the sorted attribute names of the index-th record under
// the type's entry. Sorting makes the check independent of attribute order. If index runs past the
// last record, the element is null and the list is empty.
QStringList attributeNames(const QString& type, int index)
{
    const ConfigDocument doc = ConfigDocument::load();
    QDomElement c = doc.select(ConfigPath().step("ConnectionInfo").step("dBaseType", type)).firstChildElement();
    // The decrement comes after the test, so index 1 advances exactly once, to the second record.
    while (index-- > 0)
        c = c.nextSiblingElement();
    QStringList names;
    for (int i = 0; i < c.attributes().count(); ++i)
        names << c.attributes().item(i).nodeName();
    names.sort();
    return names;
}
}

void TestSavedConnections::addAndList()
{
    // The default document holds no saved connections for this type.
    QCOMPARE(ListConnections(kSql).size(), 0);
    AddConnection(kSql, "prod", "sa", "pw", "db1", "sales", "2000", "Standard");
    AddConnection(kSql, "empty", "", "", "", "", "2005", "Standard");
    const auto list = ListConnections(kSql);
    QCOMPARE(list.size(), 2);
    // connectionString is the Standard template with its $ placeholders left unfilled, not the
    // connection's own values.
    QCOMPARE(fields(*list[0]),
             QStringList({kSql, "prod", "sa", "pw", "sales", "db1", "2000", "Standard",
                          "Provider=SQLOLEDB.1;Password=$PassWord;Persist Security Info=True;User ID=$UserName;"
                          "Initial Catalog=$DbName;Data Source=$Addr"}));
    QCOMPARE(list[1]->name, QString("empty"));
    // Empty values are still written as attributes, so the record with all fields empty carries
    // the same seven attributes.
    QCOMPARE(attributeNames(kSql, 1),
             QStringList({"Addr", "DbName", "Name", "PassWord", "Template", "UserName", "Version"}));
    // Attributes are written in this fixed order, inside one self-closing element.
    QVERIFY(option().contains("<Connection Name=\"prod\" UserName=\"sa\" PassWord=\"pw\" Addr=\"db1\" "
                              "DbName=\"sales\" Version=\"2000\" Template=\"Standard\"/>"));
}

void TestSavedConnections::duplicateNameWarnsOnceAndWritesNothing()
{
    PromptRecorder prompts;
    AddConnection(kSql, "A", "u", "p", "h", "d", "2000", "Standard");
    const QByteArray before = option();
    // Same type and same name with other values: the add is refused with a single warning, and the
    // file is unchanged.
    AddConnection(kSql, "A", "other", "p", "h", "d", "2000", "Standard");
    QCOMPARE(option(), before);
    QCOMPARE(prompts.texts(PromptKind::Warning), QStringList("连接名称已经存在！"));
    // Names clash only within a type, so the same name under another type is added with no further
    // prompt.
    AddConnection("Oracle DBMS", "A", "u", "p", "h", "d", "9i", "Oracle Provider for OLE DB");
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(ListConnections(kSql).size(), 1);
    QCOMPARE(ListConnections("Oracle DBMS").size(), 1);
}

void TestSavedConnections::customConnectKeepsNameAndDbName()
{
    // For Custom Connect, the dbName argument holds the connection string. Only Name and DbName
    // are stored, and every other field lists empty.
    AddConnection("Custom Connect", "file", "u", "p", "addr", "Driver=SQLite3;Database=/tmp/x.db", "v", "t");
    QCOMPARE(attributeNames("Custom Connect", 0), QStringList({"DbName", "Name"}));
    const auto list = ListConnections("Custom Connect");
    QCOMPARE(list.size(), 1);
    QCOMPARE(fields(*list[0]), QStringList({"Custom Connect", "file", "", "", "Driver=SQLite3;Database=/tmp/x.db",
                                            "", "", "", "Driver=SQLite3;Database=/tmp/x.db"}));
    // Arguments are type, old name and new name, followed by the fields in AddConnection's order.
    // After the update the record still has only the two attributes, and the new DbName becomes
    // connectionString.
    UpdateConnection("Custom Connect", "file", "renamed", "u2", "p2", "a2", "DSN=x", "v2", "t2");
    QCOMPARE(attributeNames("Custom Connect", 0), QStringList({"DbName", "Name"}));
    QCOMPARE(ListConnections("Custom Connect")[0]->connectionString, QString("DSN=x"));
}

void TestSavedConnections::update()
{
    AddConnection(kSql, "A", "u", "p", "h", "d", "2000", "Standard");
    AddConnection(kSql, "B", "u", "p", "h", "d", "2000", "Standard");
    UpdateConnection(kSql, "A", "A", "u2", "p2", "h2", "d2", "2008", "Standard");
    // mid(1, 7) drops the type and connectionString. "d2" before "h2" shows that dbName comes
    // before address.
    QCOMPARE(fields(*ListConnections(kSql)[0]).mid(1, 7), QStringList({"A", "u2", "p2", "d2", "h2", "2008", "Standard"}));
    UpdateConnection(kSql, "A", "B", "u3", "p3", "h3", "d3", "2008", "Standard");   // rename onto another name
    const auto list = ListConnections(kSql);
    QCOMPARE(list.size(), 2);
    // The rename is not refused. The first record now bears B with the new values, and the
    // original B stays second.
    QCOMPARE(list[0]->name, QString("B"));
    QCOMPARE(list[0]->userName, QString("u3"));
    QCOMPARE(list[1]->name, QString("B"));
    const QByteArray before = option();
    // An unknown old name changes nothing in the file.
    UpdateConnection(kSql, "nope", "x", "", "", "", "", "", "");
    QCOMPARE(option(), before);
}

void TestSavedConnections::deleteConnection()
{
    AddConnection(kSql, "A", "u", "p", "h", "d", "2000", "Standard");
    AddConnection(kSql, "B", "u", "p", "h", "d", "2000", "Standard");
    // This leaves two records named A, and the second one has userName "second".
    UpdateConnection(kSql, "B", "A", "second", "p", "h", "d", "2000", "Standard");
    const QByteArray before = option();
    // Delete returns false for an unknown name or an unknown type and writes nothing.
    QVERIFY(!DeleteConnection(kSql, "missing"));
    QVERIFY(!DeleteConnection("No Type", "A"));
    QCOMPARE(option(), before);
    QVERIFY(DeleteConnection(kSql, "A"));   // only the first of that name
    QCOMPARE(ListConnections(kSql).size(), 1);
    // The record left over is the second A.
    QCOMPARE(ListConnections(kSql)[0]->userName, QString("second"));
}

void TestSavedConnections::sharedNamesActOnThePickedRecord()
{
    // Files written before names were checked can hold one name twice.
    AddConnection(kSql, "twin", "u", "p", "h", "first", "2000", "Standard");
    AddConnection(kSql, "other", "u", "p", "h", "middle", "2000", "Standard");
    QVERIFY(UpdateConnection(kSql, "other", "twin", "u", "p", "h", "second", "2000", "Standard"));
    QList<SavedConnectionPtr> listed = ListConnections(kSql);
    QCOMPARE(listed.size(), 2);
    // position is each record's index in list order; the calls below use it to pick one of the
    // records that share a name.
    QCOMPARE(listed[0]->position, 0);
    QCOMPARE(listed[1]->position, 1);
    QVERIFY(ConnectionNameTaken(kSql, "twin"));
    QVERIFY(ConnectionNameTaken(kSql, "twin", 1));   // the first one still bears it
    QVERIFY(!ConnectionNameTaken(kSql, "nobody"));

    // The trailing position picks the second twin, so the first keeps dbName "first".
    QVERIFY(UpdateConnection(kSql, "twin", "twin", "u", "p", "h", "second, edited", "2000", "Standard", 1));
    QCOMPARE(ListConnections(kSql)[0]->dbName, QString("first"));
    QCOMPARE(ListConnections(kSql)[1]->dbName, QString("second, edited"));

    // A position whose record no longer bears the name changes nothing.
    const QByteArray before = option();
    // The record at position 1 now bears "twin", not "other", so both calls fail and write
    // nothing.
    QVERIFY(!DeleteConnection(kSql, "other", 1));
    QVERIFY(!UpdateConnection(kSql, "other", "x", "", "", "", "", "", "", 0));
    QCOMPARE(option(), before);

    // Deleting by position removes only the second twin.
    QVERIFY(DeleteConnection(kSql, "twin", 1));
    listed = ListConnections(kSql);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0]->dbName, QString("first"));
}

void TestSavedConnections::deletedTemplateListsWithEmptyString()
{
    AddConnection(kSql, "A", "u", "p", "h", "d", "2005", "File");
    // The record outlives its template: it keeps the template name, and its connection string
    // lists empty.
    DeleteTemplate(kSql, "2005", "File");
    const auto list = ListConnections(kSql);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0]->templateName, QString("File"));
    QCOMPARE(list[0]->connectionString, QString());
}

void TestSavedConnections::specialCharactersRoundTrip()
{
    // The password mixes XML metacharacters, both kinds of quote, separators, non-ASCII text and a
    // tab.
    const QString password = "a&b<c>\"d'e;f=g 中文\t";
    AddConnection(kSql, "x&<\"y", "user", password, "h", "d", "2000", "Standard");
    // The password does not appear in the file as plain UTF-8 bytes, yet it lists back exactly as
    // given.
    QVERIFY(!option().contains(password.toUtf8()));
    const auto list = ListConnections(kSql);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0]->name, QString("x&<\"y"));
    QCOMPARE(list[0]->password, password);
    // Delete finds the record by its unescaped name.
    QVERIFY(DeleteConnection(kSql, "x&<\"y"));
}

void TestSavedConnections::unknownTypeWritesNothing()
{
    const QByteArray before = option();
    // An unknown type throws nothing and writes nothing.
    AddConnection("No Type", "A", "u", "p", "h", "d", "v", "t");
    QCOMPARE(option(), before);
    QCOMPARE(ListConnections("No Type").size(), 0);
}

void TestSavedConnections::unusableConfigurationIsReported()
{
    // A malformed file: the change is refused with the reason, and the file stays as it was.
    m_folder->writeOption("<Project><ConnectionInfo>");
    try {
        AddConnection(kSql, "A", "u", "p", "h", "d", "2000", "Standard");
        QFAIL("no error");
    } catch (const AppError& e) {
        // The message must name the file and a line, and it is printed if the check fails.
        QVERIFY2(e.message().contains("option.xml") && e.message().contains("line"), qPrintable(e.message()));
    }
    QCOMPARE(option(), QByteArray("<Project><ConnectionInfo>"));
    // A configuration that cannot be written: the path and the reason.
    QFile::remove(m_folder->path("option.xml"));
    // With a directory at the file's path, the configuration can be neither read nor written, so
    // both add and delete throw.
    QVERIFY(QDir().mkdir(m_folder->path("option.xml")));
    QVERIFY_THROWS_EXCEPTION(AppError, AddConnection(kSql, "A", "u", "p", "h", "d", "2000", "Standard"));
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteConnection(kSql, "A"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestSavedConnections)
#include "tst_savedconnections.moc"

// A connection's own settings live beside option.xml, which keeps its attributes as they were;
// they follow a rename and go with the connection.
void TestSavedConnections::diagramPositionsFollowTheConnection()
{
    // Kept per schema and merged; a connection without other settings keeps them too.
    AddConnection(kSql, "prod", "sa", "pw", "db1", "sales", "2000", "Standard");
    // The second store for dbo merges into the first: orders takes the new point, and customers
    // keeps its old one.
    StoreDiagramPositions(kSql, "prod", "dbo", {{"orders", QPointF(10, 20)}, {"customers", QPointF(-5, 7)}});
    StoreDiagramPositions(kSql, "prod", "dbo", {{"orders", QPointF(30, 40)}});
    // Positions for another schema are kept separately.
    StoreDiagramPositions(kSql, "prod", "audit", {{"orders", QPointF(1, 2)}});
    QHash<QString, QPointF> dbo = DiagramPositions(kSql, "prod", "dbo");
    QCOMPARE(dbo.value("orders"), QPointF(30, 40));
    QCOMPARE(dbo.value("customers"), QPointF(-5, 7));
    QCOMPARE(DiagramPositions(kSql, "prod", "audit").value("orders"), QPointF(1, 2));
    // Other settings stored later leave them alone; a rename takes them along; a delete ends them.
    StoreConnectionSettings(kSql, "prod", ConnectionSettings{true});
    // Storing settings and then the defaults again leaves the positions in place.
    StoreConnectionSettings(kSql, "prod", ConnectionSettings{});
    QCOMPARE(DiagramPositions(kSql, "prod", "dbo").size(), 2);
    // Position 0 picks prod. The rename moves its positions to live, and the old name has none
    // left.
    QVERIFY(UpdateConnection(kSql, "prod", "live", "sa", "pw", "db1", "sales", "2000", "Standard", 0));
    QVERIFY(DiagramPositions(kSql, "prod", "dbo").isEmpty());
    QCOMPARE(DiagramPositions(kSql, "live", "dbo").value("orders"), QPointF(30, 40));
    // The delete removes the positions along with the record.
    QVERIFY(DeleteConnection(kSql, "live", 0));
    QVERIFY(DiagramPositions(kSql, "live", "dbo").isEmpty());
}

void TestSavedConnections::ownSettingsFollowTheConnection()
{
    AddConnection(kSql, "prod", "sa", "pw", "db1", "sales", "2000", "Standard");
    AddConnection(kSql, "test", "sa", "pw", "db1", "sales", "2000", "Standard");
    const QByteArray optionBefore = option();
    StoreConnectionSettings(kSql, "prod", ConnectionSettings{true});
    // Storing settings leaves option.xml untouched and writes them to the file at
    // ConnectionSettingsPath.
    QCOMPARE(option(), optionBefore);
    QVERIFY(QFile::exists(ConnectionSettingsPath()));

    const auto list = ListConnections(kSql);
    QVERIFY(list[0]->settings.useOdbcDriver);
    QVERIFY(!list[1]->settings.useOdbcDriver);
    // Settings are keyed by type as well as name.
    QVERIFY(!SettingsOfConnection("Custom Connect", "prod").useOdbcDriver);   // another type, another record

    QVERIFY(UpdateConnection(kSql, "prod", "live", "sa", "pw", "db1", "sales", "2000", "Standard", 0));
    QVERIFY(SettingsOfConnection(kSql, "live").useOdbcDriver);
    QVERIFY(!SettingsOfConnection(kSql, "prod").useOdbcDriver);

    // A new connection under the old name starts from the defaults.
    AddConnection(kSql, "prod", "sa", "pw", "db1", "sales", "2000", "Standard");
    // List order is now live, test, prod, so index 2 is the newly added prod.
    QVERIFY(!ListConnections(kSql)[2]->settings.useOdbcDriver);

    QVERIFY(DeleteConnection(kSql, "live", 0));
    // The delete drops the settings, so a later add under the same name starts from the defaults.
    QVERIFY(!SettingsOfConnection(kSql, "live").useOdbcDriver);
    AddConnection(kSql, "live", "sa", "pw", "db1", "sales", "2000", "Standard");
    QVERIFY(!SettingsOfConnection(kSql, "live").useOdbcDriver);

    // Every setting comes back as stored; "production" protects unless told otherwise.
    ConnectionSettings all;
    all.manualCommit = true;
    all.readOnly = true;
    all.colour = "#c00000";
    all.label = "Production";
    StoreConnectionSettings(kSql, "live", all);
    QCOMPARE(SettingsOfConnection(kSql, "live"), all);
    // Order is now test, prod, live. The label "Production" protects by default.
    QVERIFY(ListConnections(kSql)[2]->settings.isProtected());   // test, prod, live
    all.protectedSetting = false;
    StoreConnectionSettings(kSql, "live", all);
    // With protectedSetting false, even the "Production" label does not protect.
    QVERIFY(!SettingsOfConnection(kSql, "live").isProtected());
    all.label = "staging";
    all.protectedSetting = true;
    StoreConnectionSettings(kSql, "live", all);
    // With protectedSetting true, any label protects.
    QVERIFY(SettingsOfConnection(kSql, "live").isProtected());
    QCOMPARE(ProtectedStatementKinds().size(), 6);
    StoreProtectedStatementKinds({"drop"});
    QCOMPARE(ProtectedStatementKinds(), QStringList{"drop"});
    // A choice stored before a kind existed asks about that kind too.
    QJsonObject root = QJsonDocument::fromJson(ReadAll(ConnectionSettingsPath())).object();
    root.remove("protectedKindsOffered");
    WriteAll(ConnectionSettingsPath(), QJsonDocument(root).toJson());
    // Once protectedKindsOffered is removed, the stored list "drop" comes back with "opaque"
    // added.
    QCOMPARE(ProtectedStatementKinds(), QStringList({"drop", "opaque"}));
    StoreProtectedStatementKinds({"drop"});
    // Storing the kinds again leaves each connection's settings as they were.
    QCOMPARE(SettingsOfConnection(kSql, "live"), all);

    // Setting a connection back to the defaults leaves no entry for it.
    StoreConnectionSettings(kSql, "test", ConnectionSettings{true});
    StoreConnectionSettings(kSql, "test", ConnectionSettings{});
    // Setting defaults again removes the entry, so the name no longer appears anywhere in the
    // file.
    QVERIFY(!ReadAll(ConnectionSettingsPath()).contains("test"));
}

void TestSavedConnections::damagedSettingsFileMeansDefaults()
{
    AddConnection(kSql, "prod", "sa", "pw", "db1", "sales", "2000", "Standard");
    // The three cases are truncated JSON, an unknown format number, and an array at the root.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"not JSON", "{\"format\": 1, \"connections\": ["},
        {"another format", "{\"format\": 99, \"connections\": []}"},
        {"not an object", "[1, 2, 3]"},
    };
    for (const auto& c : cases) {
        WriteAll(ConnectionSettingsPath(), c.content);
        // The problem text must name the path of the unusable file.
        QVERIFY2(!ConnectionSettingsProblem().isEmpty(), c.name);
        QVERIFY2(ConnectionSettingsProblem().contains(ConnectionSettingsPath()), c.name);
        // Listing still works and gives default settings.
        QCOMPARE(ListConnections(kSql).size(), 1);
        QVERIFY2(!ListConnections(kSql)[0]->settings.useOdbcDriver, c.name);
        // A rename or removal does not touch the unreadable file.
        QVERIFY(UpdateConnection(kSql, "prod", "prod", "sa", "pw", "db1", "sales", "2000", "Standard", 0));
        // The bytes stay exactly as written.
        QCOMPARE(ReadAll(ConnectionSettingsPath()), c.content);
        // A change sets it aside and starts a new one.
        StoreConnectionSettings(kSql, "prod", ConnectionSettings{true});
        // The old contents are moved to a file named with ".damaged" beside the new one, and the
        // problem is then cleared.
        QCOMPARE(ReadAll(ConnectionSettingsPath() + ".damaged"), c.content);
        QVERIFY2(ConnectionSettingsProblem().isEmpty(), c.name);
        QVERIFY(SettingsOfConnection(kSql, "prod").useOdbcDriver);
        QFile::remove(ConnectionSettingsPath());
    }
}
