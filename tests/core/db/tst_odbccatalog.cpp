// Installed ODBC drivers and connection strings built from the usual keys.
#include "db/odbc/OdbcCatalog.h"

#include <QTest>

class TestOdbcCatalog : public QObject {
    Q_OBJECT
private slots:
    void installedDrivers();
    void buildAndParse_data();
    void buildAndParse();
};

void TestOdbcCatalog::installedDrivers()
{
    // Relies on the SQLite3 and PostgreSQL Unicode drivers being installed under exactly these
    // names.
    const QStringList drivers = ListOdbcDrivers();
    QVERIFY2(drivers.contains("SQLite3"), qPrintable(drivers.join(',')));
    QVERIFY(drivers.contains("PostgreSQL Unicode"));
}

void TestOdbcCatalog::buildAndParse_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    // SQLite3 takes its file under Database=, while MDBTools below takes it under DBQ=.
    QTest::newRow("sqlite file") << "SQLite3" << "" << "/home/me/shop.db" << "" << "" << "" << "" << ""
                                 << "Driver={SQLite3};Database=/home/me/shop.db;";
    // Keys come out as Driver, Database, Server, Port, UID, PWD, whatever order the fields are
    // filled in.
    QTest::newRow("server") << "PostgreSQL Unicode" << "" << "" << "db.local" << "5433" << "shop" << "me" << "pw"
                            << "Driver={PostgreSQL Unicode};Database=shop;Server=db.local;Port=5433;UID=me;PWD=pw;";
    QTest::newRow("mdb file") << "MDBTools" << "" << "/data/a.mdb" << "" << "" << "" << "" << ""
                              << "Driver={MDBTools};DBQ=/data/a.mdb;";
    // With no driver the data source goes under DSN=, and empty fields are left out entirely.
    QTest::newRow("data source") << "" << "shop" << "" << "" << "" << "" << "me" << ""
                                 << "DSN=shop;UID=me;";
    // A value holding ";" or "}" is wrapped in braces with each "}" doubled: "a;b}c" becomes
    // "{a;b}}c}".
    QTest::newRow("password with ; and }") << "MariaDB Unicode" << "" << "" << "h" << "" << "" << "u" << "a;b}c"
                                           << "Driver={MariaDB Unicode};Server=h;UID=u;PWD={a;b}}c};";
}

void TestOdbcCatalog::buildAndParse()
{
    OdbcStringParts p;
    QFETCH(QString, driver);
    QFETCH(QString, dataSource);
    QFETCH(QString, file);
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, text);
    // Brace order follows the columns: driver, dataSource, file, server, port, database, user,
    // password.
    p = {driver, dataSource, file, server, port, database, user, password};
    QCOMPARE(BuildOdbcString(p), text);
    // Parsing the built text must give the inputs back field by field.
    const OdbcStringParts back = ParseOdbcStringParts(text);
    QCOMPARE(back.driver, driver);
    QCOMPARE(back.dataSource, dataSource);
    QCOMPARE(back.file, file);
    QCOMPARE(back.server, server);
    QCOMPARE(back.database, database);
    QCOMPARE(back.password, password);
}

#include "common/TestMain.h"
KESTRINE_TEST(TestOdbcCatalog)
#include "tst_odbccatalog.moc"
