// The settings of the configuration document, its creation, and how it treats a file
// it cannot use.
#include "base/AppError.h"
#include "config/ConfigDocument.h"
#include "config/Settings.h"
#include "common/TestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

// Checks the reading and writing of language, window style and config version in option.xml, how
// EnsureConfigFile builds a fresh document, and that a file the program cannot use is never
// changed. Each slot makes its own TempWorkFolder, which starts with the default document, and
// data rows replace or remove option.xml first. Readers fall back to defaults, with version "0"
// and the default language and style, when the file is missing, malformed or lacks the element.
// Writers leave such a file byte for byte as it was.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void configVersion_data();
    void configVersion();
    void settingsRoundTripKeepsOtherSections();
    void unusableTargetLeavesFileByteIdentical_data();
    void unusableTargetLeavesFileByteIdentical();
    void missingFileIsNotCreatedByWriters();
    void ensureConfigFile();
    void savedFileIsOwnerOnlyAndAtomic();
};

namespace {
// Cuts the first element starting with "<element" from the skeleton, up to and including the next
// "/>". For "Languages", only the Languages element goes and the rest is unchanged. Because it
// searches for "/>", it suits self-closing elements.
QByteArray skeletonWithout(const char* element)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Project version=\"1.0\">"
                      "<ConnectionTemplate/><ConnectionInfo/><LogContents><AutoLog/><UserLog/></LogContents>"
                      "<WindowStyle Name=\"Xp\"/><Languages Name=\"English\"/></Project>";
    const QByteArray tag = QByteArray("<") + element;
    const int at = text.indexOf(tag);
    text.remove(at, text.indexOf("/>", at) + 2 - at);
    return text;
}

// Serialises one top-level section with no indentation, so the results of two calls can be
// compared as text. The open and parse results are not checked.
QString subtree(const QString& path, const char* element)
{
    QDomDocument doc;
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    doc.setContent(&f);
    QString out;
    QTextStream s(&out);
    doc.documentElement().firstChildElement(element).save(s, 0);
    return out;
}
}

void TestSettings::configVersion_data()
{
    QTest::addColumn<QByteArray>("document");   // empty: no file
    QTest::addColumn<QString>("expected");
    // No file, a malformed file and a root without a version attribute all read as "0".
    QTest::newRow("no file") << QByteArray() << "0";
    QTest::newRow("not well-formed") << QByteArray("<Project version=\"1.0\">") << "0";
    QTest::newRow("root without version") << QByteArray("<Project/>") << "0";
    QTest::newRow("version") << QByteArray("<Project version=\"2.5\"/>") << "2.5";
}

void TestSettings::configVersion()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    TempWorkFolder folder;
    // This is checked before the file is replaced, so it reads the default document's version.
    QCOMPARE(GetConfigVersion(), QString("1.0"));   // the default document
    QFile::remove(folder.path("option.xml"));
    if (!document.isEmpty())
        folder.writeOption(document);
    QCOMPARE(GetConfigVersion(), expected);
}

void TestSettings::settingsRoundTripKeepsOtherSections()
{
    TempWorkFolder folder;
    const QString option = folder.path("option.xml");
    const QString templatesBefore = subtree(option, "ConnectionTemplate");
    QCOMPARE(GetLanguage(), QString("Simplified Chinese"));
    QCOMPARE(GetWindowStyle(), QString("Office"));

    SetLanguage("English");
    // A value with markup characters is stored escaped and read back unchanged; nothing checks
    // that such a style exists.
    SetWindowStyle("no such style <&\">");
    QCOMPARE(GetLanguage(), QString("English"));
    QCOMPARE(GetWindowStyle(), QString("no such style <&\">"));

    QDomDocument doc;
    QVERIFY(doc.setContent(ReadAll(option)));
    // Rewriting the settings leaves the serialised template section identical to what it was
    // before.
    QCOMPARE(subtree(option, "ConnectionTemplate"), templatesBefore);
    QCOMPARE(doc.documentElement().attribute("version"), QString("1.0"));
    QStringList order;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, QStringList({"ConnectionTemplate", "ConnectionInfo", "LogContents", "WindowStyle", "Languages"}));
}

void TestSettings::unusableTargetLeavesFileByteIdentical_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("no Languages") << skeletonWithout("Languages");
    QTest::newRow("no WindowStyle") << skeletonWithout("WindowStyle");
    QTest::newRow("not well-formed") << QByteArray("<Project><Languages Name=\"English\"/>");
    QTest::newRow("empty file") << QByteArray("");
}

void TestSettings::unusableTargetLeavesFileByteIdentical()
{
    QFETCH(QByteArray, document);
    TempWorkFolder folder;
    const QString option = folder.path("option.xml");
    QFile f(option);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(document);
    f.close();
    // A value counts as readable only if the file has both the element and a closing root. The
    // "not well-formed" row has Languages but no </Project>, so both settings fall back to the
    // defaults.
    const bool hasLanguages = document.contains("<Languages") && document.contains("</Project>");
    const bool hasStyle = document.contains("<WindowStyle") && document.contains("</Project>");

    QCOMPARE(GetLanguage(), hasLanguages ? QString("English") : QString("Simplified Chinese"));
    QCOMPARE(GetWindowStyle(), hasStyle ? QString("Xp") : QString("Office"));
    // A writer runs only for a setting the file cannot take, and even then it must leave the bytes
    // unchanged.
    if (!hasLanguages)
        SetLanguage("English");
    if (!hasStyle)
        SetWindowStyle("Flat");
    QCOMPARE(ReadAll(option), document);
}

void TestSettings::missingFileIsNotCreatedByWriters()
{
    TempWorkFolder folder;
    // The removal must succeed, which shows the folder held a default file to begin with.
    QVERIFY(QFile::remove(folder.path("option.xml")));
    SetLanguage("English");
    SetWindowStyle("Flat");
    QVERIFY(!QFile::exists(folder.path("option.xml")));
    // With no file, the reader gives the default language.
    QCOMPARE(GetLanguage(), QString("Simplified Chinese"));
}

void TestSettings::ensureConfigFile()
{
    TempWorkFolder folder;
    const QString option = folder.path("option.xml");
    const QByteArray original = ReadAll(option);
    // Without recreate, an existing file is left as it was.
    EnsureConfigFile(false);
    QCOMPARE(ReadAll(option), original);

    // On the first pass the file is removed and then created; on the second it is rebuilt over the
    // existing file.
    for (bool recreate : {false, true}) {
        if (!recreate)
            QVERIFY(QFile::remove(option));
        EnsureConfigFile(recreate);
        QDomDocument doc;
        QVERIFY(doc.setContent(ReadAll(option)));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), QString("Project"));
        // The fresh document has no version attribute, which is why GetConfigVersion reads "0"
        // below.
        QVERIFY(!root.hasAttribute("version"));
        for (const char* section : {"ConnectionTemplate", "ConnectionInfo"}) {
            QStringList names;
            for (QDomElement t = root.firstChildElement(section).firstChildElement(); !t.isNull();
                 t = t.nextSiblingElement()) {
                // Both sections must hold one empty dBaseType for each known type, in the order of
                // DatabaseTypeNames.
                QCOMPARE(t.tagName(), QString("dBaseType"));
                QVERIFY(!t.hasChildNodes());
                names << t.attribute("Name");
            }
            QCOMPARE(names, DatabaseTypeNames());
        }
        QCOMPARE(GetWindowStyle(), QString("Office"));
        QCOMPARE(GetLanguage(), QString("Simplified Chinese"));
        QVERIFY(!root.firstChildElement("LogContents").firstChildElement("AutoLog").isNull());
        QVERIFY(!root.firstChildElement("LogContents").firstChildElement("UserLog").isNull());
        QCOMPARE(GetConfigVersion(), QString("0"));
    }
}

void TestSettings::savedFileIsOwnerOnlyAndAtomic()
{
    TempWorkFolder folder;
    const QString option = folder.path("option.xml");
    // Permissions are widened first, so a mode of 0600 after the write shows that saving sets
    // owner-only permissions instead of keeping the old ones.
    QFile::setPermissions(option, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    SetLanguage("English");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(option).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    // A path whose parent directory does not exist makes the write throw AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, WriteFileAtomically(folder.dataHome() + "/no/such/dir/f.xml", "x"));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestSettings)
#include "tst_settings.moc"
