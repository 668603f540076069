// The filter texts of the field list panel and the filter commands, and the copied name lists.
#include "dataset/FilterTexts.h"

#include <QTest>

class TestFilterTexts : public QObject {
    Q_OBJECT
private slots:
    void panel_data();
    void panel();
    void command_data();
    void command();
    void nameLists();
};

void TestFilterTexts::panel_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("comparison");
    QTest::addColumn<QString>("conjunction");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // Comparison 0 wraps the value as '%x%' with Like and 1 uses =; every term after the first
    // follows the conjunction, a blank and CRLF, so two fields give "A Like '%x%' or \r\nB Like
    // '%x%'".
    QTest::newRow("two fields, Like, or") << QStringList{"A", "B"} << 0 << "or" << "x"
                                          << "A Like '%x%' or \r\nB Like '%x%'";
    // A value that is not blank keeps its outer spaces inside the quotes.
    QTest::newRow("one field, =") << QStringList{"A"} << 1 << "and" << " x " << "A = ' x '";
    QTest::newRow("three fields, and") << QStringList{"A", "B", "C"} << 1 << "and" << "1"
                                       << "A = '1' and \r\nB = '1' and \r\nC = '1'";
    // Single quotes in the value are doubled, so O'Brien becomes 'O''Brien'.
    QTest::newRow("quote doubled") << QStringList{"name"} << 1 << "and" << "O'Brien" << "name = 'O''Brien'";
    // A field name containing a blank is wrapped in square brackets.
    QTest::newRow("name with a blank") << QStringList{"first name"} << 0 << "or" << "a" << "[first name] Like '%a%'";
    // A value of only whitespace yields an empty text, as does an empty field list in the next
    // row.
    QTest::newRow("blank value") << QStringList{"A"} << 0 << "or" << " \t" << "";
    QTest::newRow("no field") << QStringList{} << 0 << "or" << "x" << "";
}

void TestFilterTexts::panel()
{
    QFETCH(QStringList, fields);
    QFETCH(int, comparison);
    QFETCH(QString, conjunction);
    QFETCH(QString, value);
    // QTEST compares the result with the row's "text" column.
    QTEST(PanelFilterText(fields, comparison, conjunction, value), "text");
}

void TestFilterTexts::command_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // Unlike the panel form, the command form puts no blanks around the operator.
    QTest::newRow("equal") << "=" << "Paris" << "city='Paris'";
    QTest::newRow("not greater") << "<=" << "10" << "city<='10'";
    QTest::newRow("quote") << "<>" << "it's" << "city<>'it''s'";
}

void TestFilterTexts::command()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QTEST(CommandFilterText("city", op, value), "text");
}

void TestFilterTexts::nameLists()
{
    // Each name, the last included, is followed by CRLF.
    QCOMPARE(FieldListLines({"id", "name"}), QString("id\r\nname\r\n"));
    QCOMPARE(FieldListLines({}), QString());
    // Names with a blank, comma, double quote or tab are quoted, with inner double quotes doubled;
    // plain names stay bare.
    QCOMPARE(FieldListCommas({"id", "first name", "a,b", "say \"hi\"", "tab\there"}),
             QString("id,\"first name\",\"a,b\",\"say \"\"hi\"\"\",\"tab\there\""));
}

#include "common/TestMain.h"
KESTRINE_TEST(TestFilterTexts)
#include "tst_filtertexts.moc"
