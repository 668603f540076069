// The template catalogue on the default document.
#include "common/TestSupport.h"
#include "config/TemplateCatalogue.h"
#include "config/Settings.h"

#include <QFile>
#include <QTest>

// init and cleanup give each slot a fresh working folder, so every test starts from the default
// option.xml and no edit leaks into the next.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void cleanup() { m_folder.reset(); }

    void lists();
    void templateTextIsTrimmed();
    void addAndSetTemplate();
    void duplicatesAndFirstMatch();
    void deleteVersionRemovesItsTemplates();
    void missingTargetsLeaveFileByteIdentical_data();
    void missingTargetsLeaveFileByteIdentical();
    void textSurvivesSaveExactly();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestCatalogue::lists()
{
    // The type list matches DatabaseTypeNames, in the same order.
    QCOMPARE(ListDatabaseTypes(), DatabaseTypeNames());
    QCOMPARE(ListVersions("Custom Connect"), QStringList());
    QCOMPARE(ListVersions("Microsoft SQL Server"), QStringList({"2000", "2005", "2008"}));
    QCOMPARE(ListTemplates("SqlAnyWhere", "Sybase ASE OLE DB Provider"),
             QStringList({"Adaptive Server Enterprise (ASE) alternative 1",
                          "Adaptive Server Enterprise (ASE) alternative 2",
                          "Adaptive Server Enterprise (ASE) 12.5", "Adaptive Server Enterprise (ASE) 15.0",
                          "Adaptive Server Enterprise (ASE) 15.0 alternative"}));
    QCOMPARE(ListVersions("Other Databases").size(), 13);
    QCOMPARE(ListVersions("No such type"), QStringList());
    // "standard" does not match the version "Standard".
    QCOMPARE(ListTemplates("MySQL", "standard"), QStringList());   // names are case-sensitive
}

void TestCatalogue::templateTextIsTrimmed()
{
    // The stored text comes back trimmed. An unknown template gives an empty string.
    QCOMPARE(GetTemplateText("Microsoft Access", "2000", "Microsoft.Jet.OLEDB.4.0"),
             QString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$DbName;Persist Security Info=False"));
    QCOMPARE(GetTemplateText("Microsoft Access", "2000", "nope"), QString());
}

void TestCatalogue::addAndSetTemplate()
{
    // A new template is appended after the existing ones, with empty text until it is set.
    AddTemplate("MySQL", "Standard", "Mine");
    QCOMPARE(ListTemplates("MySQL", "Standard"), QStringList({"OLE DB Provider", "OLE2", "Mine"}));
    QCOMPARE(GetTemplateText("MySQL", "Standard", "Mine"), QString());
    SetTemplateText("MySQL", "Standard", "Mine", "Driver={MariaDB Unicode};Server=$Addr;");
    QCOMPARE(GetTemplateText("MySQL", "Standard", "Mine"), QString("Driver={MariaDB Unicode};Server=$Addr;"));
    // The other templates of the version are untouched.
    QCOMPARE(GetTemplateText("MySQL", "Standard", "OLE DB Provider"),
             QString("Provider=MySQLProv;Data Source=$DbName;User Id=$UserName;Password=$PassWord;"));
    DeleteTemplate("MySQL", "Standard", "Mine");
    QCOMPARE(ListTemplates("MySQL", "Standard"), QStringList({"OLE DB Provider", "OLE2"}));
}

void TestCatalogue::duplicatesAndFirstMatch()
{
    // Versions are added even when their name already exists, and names differing only in case are
    // kept apart.
    AddVersion("Informix", "Standard");
    AddVersion("Informix", "standard");
    QCOMPARE(ListVersions("Informix"), QStringList({"Standard", "Standard", "standard"}));
    // The second "Standard" is empty; lookups find the first.
    QCOMPARE(ListTemplates("Informix", "Standard"), QStringList({"IBM Informix OLE DB Provider"}));
    // This adds a second template of the same name. Setting and reading both resolve to the same
    // first match, so "changed" reads back.
    AddTemplate("Informix", "Standard", "IBM Informix OLE DB Provider");
    SetTemplateText("Informix", "Standard", "IBM Informix OLE DB Provider", "changed");
    QCOMPARE(ListTemplates("Informix", "Standard"),
             QStringList({"IBM Informix OLE DB Provider", "IBM Informix OLE DB Provider"}));
    QCOMPARE(GetTemplateText("Informix", "Standard", "IBM Informix OLE DB Provider"), QString("changed"));
}

void TestCatalogue::deleteVersionRemovesItsTemplates()
{
    // The first match is deleted: the original version, with its templates. Only the later, empty
    // duplicate is left.
    AddVersion("DB2", "IBM OLE DB Provider for DB2");   // a later duplicate
    DeleteVersion("DB2", "IBM OLE DB Provider for DB2");
    QCOMPARE(ListVersions("DB2"), QStringList({"Microsoft OLEDB provider for DB2", "IBM OLE DB Provider for DB2"}));
    QCOMPARE(ListTemplates("DB2", "IBM OLE DB Provider for DB2"), QStringList());
    // A second delete removes the remaining duplicate.
    DeleteVersion("DB2", "IBM OLE DB Provider for DB2");
    QCOMPARE(ListVersions("DB2"), QStringList({"Microsoft OLEDB provider for DB2"}));
}

void TestCatalogue::missingTargetsLeaveFileByteIdentical_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    // The index of each name is the operation number used by the switch in the test.
    const char* ops[] = {"SetTemplateText", "AddTemplate", "DeleteTemplate", "AddVersion", "DeleteVersion"};
    for (int op = 0; op < 5; ++op) {
        QTest::addRow("%s on a missing type", ops[op]) << op << "No Type" << "2000" << "Standard";
        // Type names are matched case-sensitively, so a lowercase type counts as missing.
        QTest::addRow("%s, type in other case", ops[op]) << op << "microsoft sql server" << "2000" << "Standard";
        // AddVersion on a version that does not exist simply adds it, so it has no missing-version
        // row.
        if (op != 3)
            QTest::addRow("%s on a missing version", ops[op]) << op << "Microsoft SQL Server" << "1999" << "Standard";
        // Only setting and deleting need an existing template. AddTemplate would create one.
        if (op == 0 || op == 2)
            QTest::addRow("%s on a missing template", ops[op]) << op << "Microsoft SQL Server" << "2000" << "standard";
    }
}

void TestCatalogue::missingTargetsLeaveFileByteIdentical()
{
    QFETCH(int, operation);
    QFETCH(QString, type);
    QFETCH(QString, version);
    QFETCH(QString, name);
    const QString option = m_folder->path("option.xml");
    const QByteArray before = ReadAll(option);
    switch (operation) {
    case 0: SetTemplateText(type, version, name, "x"); break;
    case 1: AddTemplate(type, version, name); break;
    case 2: DeleteTemplate(type, version, name); break;
    case 3: AddVersion(type, version); break;
    case 4: DeleteVersion(type, version); break;
    }
    // A failed lookup must save nothing: option.xml stays byte for byte as it was.
    QCOMPARE(ReadAll(option), before);
}

void TestCatalogue::textSurvivesSaveExactly()
{
    // This text holds quoted semicolons, the XML special characters and a CRLF, all of which must
    // come through escaping unchanged.
    const QString text = "Provider=X;Extended Properties=\"a;b\";Pwd=<&>'\"\r\nsecond line";
    AddTemplate("Paradox", "7.x", "odd");
    SetTemplateText("Paradox", "7.x", "odd", text);
    // Adding a version saves the whole document again. The odd template's text must then still
    // read back exactly.
    AddVersion("Paradox", "8.x");   // another save of the whole document
    QCOMPARE(GetTemplateText("Paradox", "7.x", "odd"), text);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestCatalogue)
#include "tst_catalogue.moc"
