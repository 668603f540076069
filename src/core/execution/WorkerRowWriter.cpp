/*
 * Sends each row write and read-back to the worker's session through SessionWorker::call, and
 * returns once that call comes back. A worker without an open session makes both throw an
 * AppError.
 */
#include "execution/WorkerRowWriter.h"

#include "base/AppError.h"
#include "db/Session.h"
#include "execution/SessionWorker.h"
#include "lang/LanguageText.h"

namespace {
Session& Open(Session* session)
{
    if (!session)
        throw AppError(OwnText("The connection is not open.", "连接未打开。"));
    return *session;
}
}   // namespace

void WorkerRowWriter::writeRow(const WriteTarget& target, const std::vector<FieldInfo>& fields,
                               const BoundStatement& statement, bool isInsert)
{
    // Capturing by reference holds because call() comes back only after the lambda ran on the
    // worker's thread.
    m_worker.call([&](Session* session) { Open(session).writeRow(target, fields, statement, isInsert); });
}

std::optional<std::vector<CellValue>> WorkerRowWriter::readBackInserted(const WriteTarget& target,
                                                                         const std::vector<FieldInfo>& fields,
                                                                         const std::vector<std::pair<int, CellValue>>& inserted)
{
    std::optional<std::vector<CellValue>> row;
    // The result is stored through the captured reference on the worker's thread, then returned
    // here.
    m_worker.call([&](Session* session) { row = Open(session).readBackInserted(target, fields, inserted); });
    return row;
}
