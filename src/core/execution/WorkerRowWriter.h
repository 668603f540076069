#pragma once
// Writes a dataset's records back through the session of a worker, on the worker's thread, and
// waits for each write: the session is only ever used on its own thread.
#include "dataset/RecordWriter.h"

class SessionWorker;

class WorkerRowWriter final : public RowWriter {
public:
    explicit WorkerRowWriter(SessionWorker& worker) : m_worker(worker) {}
    void writeRow(const WriteTarget& target, const std::vector<FieldInfo>& fields, const BoundStatement& statement,
                  bool isInsert) override;
    [[nodiscard]] std::optional<std::vector<CellValue>>
    readBackInserted(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                     const std::vector<std::pair<int, CellValue>>& inserted) override;

private:
    SessionWorker& m_worker;
};
