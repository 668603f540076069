/*
 * Runs SQL on a libpq connection directly and calls ThrowPostgresError unless the result is
 * PGRES_COMMAND_OK. Each PGresult sits in a unique_ptr with PQclear as its deleter, so it is freed
 * on that throw too.
 */
#include "db/PostgresCommands.h"

#include "db/PostgresError.h"
#include "db/PostgresText.h"

#include <libpq-fe.h>
#include <memory>

namespace {
using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
}

void RunPostgresCommand(pg_conn* connection, const char* sql)
{
    const Result result(PQexec(connection, sql), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        ThrowPostgresError(connection, result.get());
}

qint64 RunPostgresWrite(pg_conn* connection, const QString& sql, const std::vector<PostgresParameter>& parameters)
{
    const QByteArray text = NumberedMarkers(sql).toUtf8();
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const PostgresParameter& p : parameters) {
        // A nullopt value becomes a null pointer, which libpq reads as SQL NULL; a text value ends
        // at its terminator.
        values.push_back(p.value ? p.value->data() : nullptr);
        lengths.push_back(p.value ? int(p.value->size()) : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    const Result result(PQexecParams(connection, text.constData(), int(values.size()), nullptr, values.data(),
                                     lengths.data(), formats.data(), 0),
                        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        ThrowPostgresError(connection, result.get());
    // For example a command tag of "UPDATE 3" gives 3; a command with no count gives an empty
    // string, and so 0.
    return QByteArray(PQcmdTuples(result.get())).toLongLong();
}
