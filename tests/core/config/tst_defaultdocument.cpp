// The default option.xml carried inside the program.
#include "config/EmbeddedResource.h"
#include "config/Settings.h"
#include "common/TestSupport.h"

#include <QDomDocument>
#include <QTest>

// Reads the option document embedded as resource XMLTYPE/OPTION and checks its stored bytes, its
// template catalogue and its other sections. initTestCase parses the document once. It collects
// every Template under each type's Version children into m_templates and checks the type names
// against DatabaseTypeNames. The templates slot then compares each template, by index, with the
// row of default-catalogue.tsv at that index. For this to work, the order in which templates are
// collected must follow the row order of the TSV file.
class TestDefaultDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storedForm();
    void templates_data();
    void templates();
    void otherSections();

private:
    // The raw bytes are kept so storedForm can check encoding, line endings and indentation, which
    // parsing would hide.
    QByteArray m_bytes;
    QDomDocument m_doc;
    QList<QDomElement> m_templates;   // document order
};

void TestDefaultDocument::initTestCase()
{
    // The result is tested and then dereferenced, so a missing resource stops the run here, before
    // any member is filled.
    const auto bytes = ReadResource("XMLTYPE", "OPTION");
    QVERIFY(bytes);
    m_bytes = *bytes;
    QVERIFY(m_doc.setContent(m_bytes));
    const QDomElement catalogue = m_doc.documentElement().firstChildElement("ConnectionTemplate");
    QStringList types;
    // Every child element of the catalogue counts as a type whatever its tag; below it, only
    // Version and Template tags are followed.
    for (QDomElement t = catalogue.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        types << t.attribute("Name");
        for (QDomElement v = t.firstChildElement("Version"); !v.isNull(); v = v.nextSiblingElement("Version"))
            for (QDomElement n = v.firstChildElement("Template"); !n.isNull(); n = n.nextSiblingElement("Template"))
                m_templates << n;
    }
    QCOMPARE(types, DatabaseTypeNames());
}

void TestDefaultDocument::storedForm()
{
    for (char c : m_bytes)
        QVERIFY2(uchar(c) < 0x80, "not pure ASCII");
    QVERIFY(m_bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    QVERIFY(m_bytes.endsWith("</Project>\r\n"));
    // The two counts are equal only if every LF is preceded by CR, so the file must use CRLF
    // throughout.
    QCOMPARE(m_bytes.count('\n'), m_bytes.count("\r\n"));
    // A line may not start with a space or contain a space right after a tab, so indentation must
    // be tabs alone.
    for (const QByteArray& line : m_bytes.split('\n'))
        QVERIFY2(!line.startsWith(' ') && !line.contains("\t "), "indented with tabs");
    QCOMPARE(m_doc.documentElement().tagName(), QString("Project"));
    QCOMPARE(m_doc.documentElement().attribute("version"), QString("1.0"));
    // This count must equal the number of rows that templates_data reads from
    // default-catalogue.tsv.
    QCOMPARE(m_templates.size(), 51);
}

void TestDefaultDocument::templates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("row");
    const QList<QStringList> rows = ReadTsv("default-catalogue.tsv");
    QCOMPARE(rows.size(), 51);
    for (int i = 0; i < rows.size(); ++i)
        QTest::addRow("%d %s", i + 1, qPrintable(rows[i][2])) << i << rows[i];
}

void TestDefaultDocument::templates()
{
    QFETCH(int, index);
    QFETCH(QStringList, row);
    // Guards the index so that a short m_templates fails here instead of reading out of range.
    QVERIFY(index < m_templates.size());
    const QDomElement t = m_templates[index];
    // A template's parent is its Version, and the Version's parent is the type element; these give
    // columns 0 and 1 of the row.
    const QDomElement version = t.parentNode().toElement();
    QCOMPARE(version.parentNode().toElement().attribute("Name"), row[0]);
    QCOMPARE(version.attribute("Name"), row[1]);
    QCOMPARE(t.attribute("Name"), row[2]);
    // Column 3 reads "desc" when the template has a Desc attribute, which must then be empty. The
    // attribute count allows Name plus at most that one attribute.
    const bool desc = row[3] == "desc";
    QCOMPARE(t.hasAttribute("Desc"), desc);
    if (desc)
        QCOMPARE(t.attribute("Desc"), QString());
    QCOMPARE(t.attributes().count(), desc ? 2 : 1);
    // Column 4 holds the template's text with surrounding whitespace trimmed.
    QCOMPARE(t.text().trimmed(), row[4]);
}

void TestDefaultDocument::otherSections()
{
    const QDomElement root = m_doc.documentElement();
    QStringList order, infoTypes;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, QStringList({"ConnectionTemplate", "ConnectionInfo", "LogContents", "WindowStyle", "Languages"}));
    for (QDomElement t = root.firstChildElement("ConnectionInfo").firstChildElement(); !t.isNull();
         t = t.nextSiblingElement()) {
        // Each type under ConnectionInfo must be an empty element, and the types must appear in
        // the same order as in the catalogue.
        QVERIFY(!t.hasChildNodes());
        infoTypes << t.attribute("Name");
    }
    QCOMPARE(infoTypes, DatabaseTypeNames());
    const QDomElement logs = root.firstChildElement("LogContents");
    QStringList logChildren;
    for (QDomElement e = logs.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QVERIFY(!e.hasChildNodes());
        logChildren << e.tagName();
    }
    QCOMPARE(logChildren, QStringList({"AutoLog", "UserLog"}));
    QCOMPARE(root.firstChildElement("WindowStyle").attribute("Name"), QString("Office"));
    QCOMPARE(root.firstChildElement("Languages").attribute("Name"), QString("Simplified Chinese"));
    // The last type in the catalogue has no child elements, so it has no versions and no
    // templates.
    QVERIFY(root.firstChildElement("ConnectionTemplate").lastChildElement().firstChildElement().isNull());
}

#include "common/TestMain.h"
KESTRINE_TEST(TestDefaultDocument)
#include "tst_defaultdocument.moc"
