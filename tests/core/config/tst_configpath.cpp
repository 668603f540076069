// Path expressions: parsing and selection against a small document.
#include "base/AppError.h"
#include "config/ConfigPath.h"

#include <QDomDocument>
#include <QTest>

// Checks that ConfigPath::parse turns slash-separated steps, each with an optional [@Name="..."]
// predicate, into a path, and that SelectElement follows that path down from the root of kDoc.
// Each step takes the first child element with that tag, or the first whose Name matches exactly
// when a predicate is given. A path that selects nothing shows as an empty id. A path built with
// step() must match values that hold slashes and quotes, and malformed strings must throw
// AppError.
class TestConfigPath : public QObject {
    Q_OBJECT
private slots:
    void select_data();
    void select();
    void builtPathMatchesAnyValue();
    void malformed_data();
    void malformed();
};

namespace {
// Every element carries an id so each row can name the element it expects. The B children under a1
// differ only by the case of Name or by having no Name. The Name values of t1 and v1 hold a slash
// and escaped quotes.
const char* const kDoc = R"(<Project>
  <A id="a1"><B Name="x" id="b1"/><B Name="X" id="b2"/><B Name="x" id="b3"/><B id="b4"/></A>
  <A id="a2"><B Name="y" id="b5"><C id="c1"/></B></A>
  <T Name="FoxPro/dBase" id="t1"><V Name="say &quot;hi&quot;" id="v1"/></T>
</Project>)";
}

void TestConfigPath::select_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedId");
    QTest::newRow("first of its name") << "A" << "a1";
    QTest::newRow("first match in document order") << "A/B[@Name=\"x\"]" << "b1";
    QTest::newRow("exact case") << "A/B[@Name=\"X\"]" << "b2";
    QTest::newRow("no trimming") << "A/B[@Name=\" x\"]" << "";
    // Name "y" exists only under a2, so the empty result shows that selection stays under the
    // first A and never tries a later one.
    QTest::newRow("only under the first A") << "A/B[@Name=\"y\"]" << "";
    QTest::newRow("without predicate") << "A/B" << "b1";
    // b4 has no Name attribute, so an empty predicate value does not match a missing attribute.
    QTest::newRow("empty name needs the attribute") << "A/B[@Name=\"\"]" << "";
    // The slash inside the quoted value must not be taken as a separator between steps.
    QTest::newRow("slash inside a value") << "T[@Name=\"FoxPro/dBase\"]" << "t1";
    QTest::newRow("missing step") << "Nope/B" << "";
    QTest::newRow("element names are case-sensitive") << "a" << "";
}

void TestConfigPath::select()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedId);
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArray(kDoc)));
    // When nothing is selected the element is null, and attribute("id") on a null element gives an
    // empty string, which matches the empty expectations.
    const QDomElement e = SelectElement(doc.documentElement(), ConfigPath::parse(path));
    QCOMPARE(e.attribute("id"), expectedId);
}

void TestConfigPath::builtPathMatchesAnyValue()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArray(kDoc)));
    const ConfigPath p = ConfigPath().step("T", "FoxPro/dBase").step("V", "say \"hi\"");
    QCOMPARE(SelectElement(doc.documentElement(), p).attribute("id"), QString("v1"));
    // toString puts each value in quotes exactly as given, so the inner quotes of the second value
    // are left as they are.
    QCOMPARE(p.toString(), QString("T[@Name=\"FoxPro/dBase\"]/V[@Name=\"say \"hi\"\"]"));
}

void TestConfigPath::malformed_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty step") << "A//B";
    QTest::newRow("trailing slash") << "A/";
    QTest::newRow("unclosed predicate") << "A[@Name=\"x";
    // Only the Name attribute is accepted inside a predicate.
    QTest::newRow("other predicate") << "A[@Id=\"x\"]";
    QTest::newRow("text after predicate") << "A[@Name=\"x\"]B";
}

void TestConfigPath::malformed()
{
    QFETCH(QString, path);
    QVERIFY_THROWS_EXCEPTION(AppError, ConfigPath::parse(path));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestConfigPath)
#include "tst_configpath.moc"
