// The writer of stored XML: values survive a save and a load unchanged, attributes keep the
// order the stored formats list, and the output is always well-formed.
#include "config/XmlWriter.h"

#include <QDomDocument>
#include <QTest>

class TestXmlWriter : public QObject {
    Q_OBJECT
private slots:
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void layout();
};

// Each row pairs a stored value with what must come back after a save and a reload. Only the
// QChar(1) row expects a change, because XML 1.0 cannot hold that control character: it comes back
// as U+FFFD, the replacement character.
void TestXmlWriter::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("markup") << "a&b<c>d\"e'f" << "a&b<c>d\"e'f";
    QTest::newRow("line breaks and tabs") << "select 1\r\nfrom\tt\rx\n" << "select 1\r\nfrom\tt\rx\n";
    QTest::newRow("Chinese") << "中文 名称" << "中文 名称";
    QTest::newRow("character XML cannot hold") << QString("a") + QChar(1) + "b" << QString("a") + QChar(0xFFFD) + "b";
    QTest::newRow("CDATA end") << "x]]>y" << "x]]>y";
}

void TestXmlWriter::valuesRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QDomDocument doc;
    QDomElement root = doc.createElement("Project");
    doc.appendChild(root);
    QDomElement item = doc.createElement("Item");
    // The value goes into an attribute and also into element text, so the escaping of both is
    // checked in one pass.
    item.setAttribute("Time", value);
    // Two spaces on each side show whether leading and trailing whitespace in element text
    // survives the reload or is trimmed.
    item.appendChild(doc.createTextNode("  " + value + "  "));
    root.appendChild(item);

    QDomDocument back;
    // setContent fails on output that is not well-formed, so this line checks well-formedness as
    // well as giving the values to compare.
    QVERIFY(back.setContent(SerializeXml(doc)));
    const QDomElement e = back.documentElement().firstChildElement("Item");
    QCOMPARE(e.attribute("Time"), expected);
    QCOMPARE(e.text(), "  " + expected + "  ");
}

void TestXmlWriter::layout()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArray("<?xml version='1.0'?><Project><ConnectionInfo><dBaseType Name=\"T\">"
                                      "<Connection Template=\"t\" Version=\"v\" DbName=\"d\" Addr=\"a\" "
                                      "PassWord=\"p\" UserName=\"u\" Name=\"n\" Zeta=\"z\"/>"
                                      "</dBaseType></ConnectionInfo></Project>")));
    // The output uses a double-quoted UTF-8 declaration, CRLF line ends and one tab per level of
    // nesting. Connection's attributes leave in the order Name, UserName, PassWord, Addr, DbName,
    // Version, Template, and Zeta, which that list does not name, follows them.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                "<Project>\r\n"
                                "\t<ConnectionInfo>\r\n"
                                "\t\t<dBaseType Name=\"T\">\r\n"
                                "\t\t\t<Connection Name=\"n\" UserName=\"u\" PassWord=\"p\" Addr=\"a\" DbName=\"d\" "
                                "Version=\"v\" Template=\"t\" Zeta=\"z\"/>\r\n"
                                "\t\t</dBaseType>\r\n"
                                "\t</ConnectionInfo>\r\n"
                                "</Project>\r\n";
    QCOMPARE(SerializeXml(doc), expected);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestXmlWriter)
#include "tst_xmlwriter.moc"
