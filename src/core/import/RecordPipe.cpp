/*
 * Runs the reading side of RecordPipe. run reads records on the pipe's TaskWorker, converts each
 * into UTF-8 spans in a batch, and hands full batches to push; next takes them off on the caller's
 * thread. One mutex and one condition variable guard the queue and the closed, ended and finished
 * flags. push blocks while four batches wait, and next blocks while none do. The destructor closes
 * the pipe, so a blocked push returns false and run ends, then waits for the job to be gone before
 * the members go away.
 */
#include "import/RecordPipe.h"

namespace {
// Rows per batch: a batch is pushed once it holds this many, and the last one may hold fewer.
constexpr std::size_t kRowsPerBatch = 2048;
// The most batches that may wait at once before push blocks the reading thread.
constexpr std::size_t kWaitingBatches = 4;
}   // namespace

RecordPipe::RecordPipe(std::unique_ptr<RecordSource> source, bool skipFirst, std::vector<bool> binary, bool stopAtMisfit,
                       bool keepRecords, Convert convert, const std::atomic<bool>& stop)
    : m_source(std::move(source)), m_skipFirst(skipFirst), m_binary(std::move(binary)), m_width(int(m_binary.size())),
      m_stopAtMisfit(stopAtMisfit),
      m_keepRecords(keepRecords), m_convert(std::move(convert)), m_stop(stop)
{
    m_reader = std::make_unique<TaskWorker>();
    // Finished once the job is gone: run to its end, or dropped unrun when the program closes.
    std::shared_ptr<void> finished(nullptr, [this](void*) {
        // Told under the lock: the destructor, waiting for it, cannot go before this is done.
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    });
    m_reader->post([this, finished](const std::atomic<bool>&) { run(); });
}

RecordPipe::~RecordPipe()
{
    {
        std::lock_guard lock(m_mutex);
        // Closing first wakes a push waiting for room, so the reading job can return; only then
        // can m_finished become true.
        m_closed = true;
    }
    m_changed.notify_all();
    std::unique_lock lock(m_mutex);
    // Waiting for the job to end keeps run from touching members that are about to be destroyed.
    m_changed.wait(lock, [this] { return m_finished; });
}

bool RecordPipe::push(PipedRows&& batch)
{
    std::unique_lock lock(m_mutex);
    // Blocks while four batches wait. A close ends the wait and drops the batch.
    m_changed.wait(lock, [this] { return m_closed || m_queue.size() < kWaitingBatches; });
    if (m_closed)
        return false;
    m_queue.push_back(std::move(batch));
    m_changed.notify_all();
    return true;
}

void RecordPipe::run()
{
    PipedRows batch;
    // Each batch starts with 128 KiB of text room and room for a full batch's spans, lines and
    // misfits, so appending rarely reallocates.
    const auto fresh = [&] {
        batch = PipedRows();
        batch.text.reserve(1 << 17);
        batch.spans.reserve(kRowsPerBatch * std::size_t(m_width));
        batch.lines.reserve(kRowsPerBatch);
        batch.misfits.reserve(kRowsPerBatch);
    };
    fresh();
    DelimitedRecord record;
    std::vector<std::optional<QString>> values(static_cast<std::size_t>(m_width));
    bool first = m_skipFirst;
    bool more = true;
    try {
        while (more && m_source->next(record)) {
            // The header record is dropped before the stop flag is looked at.
            if (first) {
                first = false;
                continue;
            }
            if (m_stop) {
                // A stop ends reading with the rows so far. The batch, marked stopped, still goes
                // out as the end below.
                batch.stopped = true;
                break;
            }
            // Values are cleared for each record, so any value Convert leaves unset is NULL.
            for (std::optional<QString>& v : values)
                v.reset();
            QString misfit = m_convert(record, values.data());
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::optional<QString>& v = values[i];
                if (!v) {
                    batch.spans.emplace_back(0, -1);
                    continue;
                }
                // Hex digits become bytes only in a row that fits; in a misfit row the value is
                // kept as its UTF-8 text like any other.
                if (m_binary[i] && misfit.isEmpty()) {
                    const qsizetype start = batch.text.size();
                    batch.text.append(QByteArray::fromHex(v->toLatin1()));
                    batch.spans.emplace_back(qint32(start), qint32(batch.text.size() - start));
                    continue;
                }
                const qsizetype start = batch.text.size();
                // requiredSpace is an upper bound. The buffer grows to it, the encoder writes, and
                // the text is cut back to where the encoder stopped, so three ASCII characters
                // keep exactly 3 bytes.
                const qsizetype room = m_utf8.requiredSpace(v->size());
                if (batch.text.capacity() < start + room)
                    batch.text.reserve(std::max(batch.text.capacity() * 2, start + room));
                batch.text.resize(start + room);
                char* end = m_utf8.appendToBuffer(batch.text.data() + start, *v);
                batch.text.truncate(end - batch.text.constData());
                batch.spans.emplace_back(qint32(start), qint32(batch.text.size() - start));
            }
            // With stopAtMisfit, the misfit row itself still goes into the batch, and reading
            // stops after it.
            more = misfit.isEmpty() || !m_stopAtMisfit;
            batch.lines.push_back(record.line);
            batch.misfits.push_back(std::move(misfit));
            if (m_keepRecords)
                batch.records.push_back(record);
            if (batch.lines.size() >= kRowsPerBatch) {
                batch.done = m_source->done();
                batch.total = m_source->total();
                // false means the taker has gone, and the job returns without a final batch.
                if (!push(std::move(batch)))
                    return;
                fresh();
            }
        }
        // After the loop, whether it ended at the file's end, a stop or a misfit, the source's
        // error goes with the last batch, empty or not.
        batch.error = m_source->error();
    } catch (const std::exception& e) {
        batch.error = QString::fromLocal8Bit(e.what());
    }
    batch.end = true;
    batch.done = m_source->done();
    batch.total = m_source->total();
    // The end batch is pushed even when it holds no rows. Its result is not needed, since the job
    // ends either way.
    push(std::move(batch));
}

bool RecordPipe::next(PipedRows& batch)
{
    std::unique_lock lock(m_mutex);
    // Nothing is pushed after the end batch, so this returns false rather than waiting forever.
    if (m_ended)
        return false;
    m_changed.wait(lock, [this] { return !m_queue.empty(); });
    batch = std::move(m_queue.front());
    m_queue.pop_front();
    m_ended = batch.end;
    // Wakes a push waiting for room.
    m_changed.notify_all();
    return true;
}
