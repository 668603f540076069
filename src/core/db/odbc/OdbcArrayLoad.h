#pragma once
// Rows loaded through an ODBC driver with one prepared INSERT executed for arrays of parameters
// (SQL_ATTR_PARAMSET_SIZE, bound by column): a thousand rows a round trip where the driver takes
// arrays, one row an execute where it does not. Values go as text the database converts to the
// column's type (UTF-16, or UTF-8 for drivers that convert wide texts wrongly). Drivers differ in
// what their status arrays say after a refusal, so an array the database refuses is rolled back
// to a savepoint and sent again a row at a time: the row refused and its message are then exact.
#include "db/Session.h"
#include "db/odbc/OdbcHandles.h"

#include <sql.h>

class OdbcArrayLoad final : public BulkLoad {
public:
    // Throws DatabaseError when the statement cannot be prepared.
    // Columns of bytes are bound as bytes; `arraysOfBytes` false sends rows with bytes one at a
    // time (the SQLite driver takes an array's bytes as long as the longest of them).
    OdbcArrayLoad(SQLHDBC connection, const QString& quotedTable, const QStringList& quotedColumns,
                  std::vector<bool> binaryColumns, bool narrowText, bool arraysOfBytes);
    void add(const BulkRow& row) override;
    void finish() override;
    [[nodiscard]] qint64 rowOfError() const override { return m_errorRow; }
    // Rows sent per execute: the array size the driver took.
    [[nodiscard]] SQLULEN arraySize() const { return m_arraySize; }

private:
    void send();
    // Runs a statement of its own on the connection; false when the driver refuses it.
    bool run(const char* sql);
    SQLHDBC m_dbc;
    odbc::Handle m_stmt;
    std::size_t m_columns;
    std::vector<bool> m_binary;
    bool m_narrow;
    SQLULEN m_arraySize = 1;
    QByteArray m_text;                                  // the waiting rows' values, UTF-8
    std::vector<std::pair<qint32, qint32>> m_spans;     // start and length of each (-1: NULL)
    qint64 m_waiting = 0;
    qint64 m_sent = 0;
    qint64 m_errorRow = 0;
};
