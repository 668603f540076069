#pragma once
// Rows loaded into a MariaDB table through LOAD DATA LOCAL INFILE, fed from memory: the rows are
// written as the statement's CSV (NULL as \N, every value quoted, backslashes escaped) and sent a
// batch at a time, inside whatever transaction is open. A batch's statement runs on a thread of
// its own from its first rows on, taking the rows as they are added, so that the server works
// while the rest of the batch is made; the buffer never moves while it runs. For a LOCAL load MariaDB turns what
// would be errors (a value cut, a text stored as 0, a duplicate key skipped) into warnings, even
// in strict mode; any warning after a batch is thrown as the error it stands for, with its row
// (traced by sending shorter starts of the batch under a savepoint when the warning names none).
//
// The connection never sends a file of its own: its infile handler answers a server's request
// only while a batch is being sent, and then with that batch whatever file the server names.
#include "db/Session.h"

#include <condition_variable>
#include <mutex>
#include <mysql.h>
#include <optional>
#include <thread>
#include <vector>

class MariaDbLocalLoad final : public BulkLoad {
public:
    // Bytes go as hexadecimal text the statement turns back into bytes (UNHEX).
    MariaDbLocalLoad(MYSQL* connection, const QString& quotedTable, const QStringList& quotedColumns,
                     std::vector<bool> binaryColumns);
    void add(const BulkRow& row) override;
    void finish() override;
    ~MariaDbLocalLoad() override;
    [[nodiscard]] qint64 rowOfError() const override { return m_errorRow; }

    // Makes the connection refuse every server request for a local file (after connecting).
    static void RefuseLocalFiles(MYSQL* connection);

private:
    // Starts the batch's statement on the sending thread (under a savepoint inside a transaction).
    void startSending();
    // Hands the rows added so far to the sending thread.
    void publish(bool last);
    // Waits for the batch's statement to end; false when it failed.
    bool stopSending();
    void send();
    // Sends the batch's first `rows` rows; the first warning's message and code, if any.
    [[nodiscard]] std::optional<std::pair<QString, int>> sendRows(qint64 rows);
    // The first warning of the statement that ran last, with its code.
    [[nodiscard]] std::optional<std::pair<QString, int>> firstWarning();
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
    // The batch being sent while it is made.
    std::thread m_sender;
    std::mutex m_mutex;
    std::condition_variable m_moved;
    bool m_live = false;        // the statement runs and reads as rows are published
    const char* m_sendData = nullptr;   // m_buffer's bytes, which do not move while they are sent
    qint64 m_published = 0;     // bytes of m_buffer it may read
    bool m_lastPublished = false;
    bool m_traced = false;      // the batch runs under a savepoint
    int m_failed = 0;           // what mysql_real_query returned

    friend struct LocalInfile;
};
