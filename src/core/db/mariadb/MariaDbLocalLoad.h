#pragma once
// Rows loaded into a MariaDB table through LOAD DATA LOCAL INFILE, fed from memory: the rows are
// written as the statement's CSV (NULL as \N, every value quoted, backslashes escaped) and sent a
// batch at a time, inside whatever transaction is open. For a LOCAL load MariaDB turns what
// would be errors (a value cut, a text stored as 0, a duplicate key skipped) into warnings, even
// in strict mode; any warning after a batch is thrown as the error it stands for, with its row
// (traced by sending shorter starts of the batch under a savepoint when the warning names none).
//
// The connection never sends a file of its own: its infile handler answers a server's request
// only while a batch is being sent, and then with that batch whatever file the server names.
#include "db/Session.h"

#include <mysql.h>
#include <optional>
#include <vector>

class MariaDbLocalLoad final : public BulkLoad {
public:
    // Bytes go as hexadecimal text the statement turns back into bytes (UNHEX).
    MariaDbLocalLoad(MYSQL* connection, const QString& quotedTable, const QStringList& quotedColumns,
                     std::vector<bool> binaryColumns);
    void add(const BulkRow& row) override;
    void finish() override;
    [[nodiscard]] qint64 rowOfError() const override { return m_errorRow; }

    // Makes the connection refuse every server request for a local file (after connecting).
    static void RefuseLocalFiles(MYSQL* connection);

private:
    void send();
    // Sends the batch's first `rows` rows; the first warning's message and code, if any.
    [[nodiscard]] std::optional<std::pair<QString, int>> sendRows(qint64 rows);
    // Finds the first row of the batch that draws a warning by sending ever shorter starts of
    // it, each rolled back to a savepoint; 0 when it cannot (no transaction, a table that keeps
    // none).
    [[nodiscard]] qint64 locateBadRow();
    void quiet(const QByteArray& sql);
    MYSQL* m_conn;
    std::vector<bool> m_binary;
    QByteArray m_sql;
    QByteArray m_buffer;
    qint64 m_read = 0;         // of m_buffer, by the infile handler
    qint64 m_rowsInBatch = 0;
    qint64 m_sendEnd = 0;      // bytes of m_buffer the handler hands over
    std::vector<qint64> m_rowEnds;   // where each row of the batch ends in m_buffer
    qint64 m_rowsSent = 0;     // in the batches before
    qint64 m_errorRow = 0;

    friend struct LocalInfile;
};
