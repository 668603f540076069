// From stored OLE DB connection strings to ODBC strings.
#include "base/AppError.h"
#include "common/TestSupport.h"
#include "config/SavedConnections.h"
#include "config/Settings.h"
#include "db/Placeholders.h"
#include "db/ProviderTranslator.h"

#include <QRandomGenerator>
#include <QTest>

// Data-driven checks that TranslateConnectionString turns stored connection strings into an ODBC
// string, or throws AppError whose message holds the expected words; it also checks the login
// timeout it derives and that random input only ever ends in AppError.
class TestTranslator : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One work folder serves every test function here and stays alive until the test object
        // goes.
        m_folder = std::make_unique<TempWorkFolder>();
        SetLanguage("English");   // messages are matched by their English words
    }
    void translate_data();
    void translate();
    void loginTimeout();
    void neverCrashes();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestTranslator::translate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    SavedConnection sample;
    sample.address = "db.example.org";
    sample.dbName = "shop";
    sample.userName = "alice";
    sample.password = "s3cret";
    // Each translator-catalogue row starts with a 1-based index into the default catalogue, so "3"
    // picks catalogue.at(2); that entry's column 2 names the row and column 4 holds its template.
    const QList<QStringList> catalogue = ReadTsv("default-catalogue.tsv");
    for (const QStringList& row : ReadTsv("translator-catalogue.tsv")) {
        const QStringList& t = catalogue.at(row[0].toInt() - 1);
        // The template's placeholders are filled from the sample connection before translation, so
        // the expected column must hold those sample values.
        QTest::addRow("template %s %s", qPrintable(row[0]), qPrintable(t[2]))
            << ResolveConnectionString(t[4], sample) << row[1];
    }
    // Literal cases: the stored string is translated as written and, in brackets, also names the
    // row.
    for (const QStringList& row : ReadTsv("translator-cases.tsv"))
        QTest::newRow(qPrintable("[" + row[0] + "]")) << row[0] << row[1];
}

void TestTranslator::translate()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // An expected value such as "error: no provider" means translation must throw, and the message
    // must contain the text after the 7-character prefix, here "no provider".
    if (expected.startsWith("error: ")) {
        try {
            const OdbcTarget t = TranslateConnectionString(stored);
            QFAIL(qPrintable("no error, got " + t.connectionString));
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(expected.mid(7)), qPrintable(e.message()));
        }
    } else {
        QCOMPARE(TranslateConnectionString(stored).connectionString, expected);
    }
}

void TestTranslator::loginTimeout()
{
    // The %1 takes each timeout below: 1000 is cut to 15, 9 is kept, and a non-number gives no
    // timeout instead of an error.
    const QString pg = "Provider=PostgreSQL OLE DB Provider;Data Source=h;location=d;timeout=%1;";
    QCOMPARE(TranslateConnectionString(pg.arg(1000)).loginTimeoutSeconds, std::optional<int>(15));   // capped
    QCOMPARE(TranslateConnectionString(pg.arg(9)).loginTimeoutSeconds, std::optional<int>(9));
    QCOMPARE(TranslateConnectionString(pg.arg("soon")).loginTimeoutSeconds, std::optional<int>());
    QCOMPARE(TranslateConnectionString("Driver=SQLite3;Database=x").loginTimeoutSeconds, std::optional<int>());
}

void TestTranslator::neverCrashes()
{
    // Placeholder values go in unescaped, so anything can reach the translator.
    const QString alphabet = "=;\"'{} aPSxD\\,:";
    const QStringList prefixes{"", "Provider=SQLOLEDB;", "Provider=MSDASQL;", "Driver=SQLite3;",
                               "Provider=PostgreSQL OLE DB Provider;", "Provider=MySQLProv;"};
    // The fixed seed 42 yields the same 5000 strings on every run, so a failure repeats.
    QRandomGenerator random(42);
    for (int i = 0; i < 5000; ++i) {
        // Cycling by i gives each of the six prefixes 833 or 834 strings.
        QString s = prefixes[i % prefixes.size()];
        // Each random tail is 0 to 29 characters long.
        const int length = random.bounded(30);
        for (int j = 0; j < length; ++j)
            s += alphabet[random.bounded(int(alphabet.size()))];
        // Only AppError is caught, so any other exception or a crash fails the test.
        try {
            (void)TranslateConnectionString(s);
        } catch (const AppError&) {
        }
    }
}

#include "common/TestMain.h"
KESTRINE_TEST(TestTranslator)
#include "tst_translator.moc"
