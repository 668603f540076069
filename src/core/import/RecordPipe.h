#pragma once
// Reads a file's records on a task worker of its own and hands them over as rows, a batch at a time,
// so that reading and converting overlap with the database taking the rows before. At most a
// few batches wait, so memory does not grow with the file. Values are handed over as UTF-8, the
// form every database takes, converted on the reading thread.
#include "execution/TaskWorker.h"
#include "import/RecordSource.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QStringEncoder>
#include <vector>

struct PipedRows {
    // `width` values per row, as UTF-8 in `text`: where each starts and how long it is (-1 for NULL).
    QByteArray text;
    std::vector<std::pair<qint32, qint32>> spans;
    std::vector<qint64> lines;                    // each row's record (file line or sheet row)
    std::vector<QString> misfits;                 // per row: why it does not fit; empty when it does
    std::vector<DelimitedRecord> records;         // when kept: each row's record as read
    qint64 done = 0;                              // how far into the file after the batch
    qint64 total = 0;
    bool end = false;                             // nothing follows (the end, a stop or a misfit)
    bool stopped = false;                         // reading ended because the stop flag was set
    QString error;                                // why reading stopped short, at the end
};

class RecordPipe {
public:
    // Fills a row's `width` values from its record; returns why the record does not fit, or an
    // empty text. Runs on the pipe's thread.
    using Convert = std::function<QString(DelimitedRecord& record, std::optional<QString>* values)>;

    // `skipFirst`: the first record is a header. `stopAtMisfit`: reading ends after a record
    // that does not fit. `keepRecords`: each row's record goes along (for a rejected file).
    // `binary`: per value, whether Convert gives it as hexadecimal digits, handed over as the
    // bytes they stand for; its size is the row's width.
    RecordPipe(std::unique_ptr<RecordSource> source, bool skipFirst, std::vector<bool> binary, bool stopAtMisfit,
               bool keepRecords, Convert convert, const std::atomic<bool>& stop);
    ~RecordPipe();
    RecordPipe(const RecordPipe&) = delete;
    RecordPipe& operator=(const RecordPipe&) = delete;

    // The next batch; false after the one marked as the end.
    bool next(PipedRows& batch);
    [[nodiscard]] const RecordSource& source() const { return *m_source; }

private:
    void run();
    bool push(PipedRows&& batch);

    std::unique_ptr<RecordSource> m_source;
    bool m_skipFirst;
    std::vector<bool> m_binary;
    int m_width;
    bool m_stopAtMisfit;
    bool m_keepRecords;
    Convert m_convert;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    const std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PipedRows> m_queue;
    bool m_closed = false;   // the taker has gone
    bool m_ended = false;    // the end was handed over
    bool m_finished = false; // the reading job returned
    std::unique_ptr<TaskWorker> m_reader;
};
