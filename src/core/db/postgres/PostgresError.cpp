/*
 * Builds the message and SQLSTATE of a DatabaseError from a failed libpq result's diagnostic
 * fields, falling back to libpq's whole error text when the result has no primary message or there
 * is no result at all.
 */
#include "db/postgres/PostgresError.h"

#include "base/DatabaseError.h"

#include <libpq-fe.h>

void ThrowPostgresError(pg_conn* connection, const pg_result* result)
{
    // Reads one diagnostic field as UTF-8; with no result, or no such field, it yields an empty
    // string.
    auto field = [result](int code) {
        const char* value = result ? PQresultErrorField(result, code) : nullptr;
        return value ? QString::fromUtf8(value) : QString();
    };
    QString message;
    const QString primary = field(PG_DIAG_MESSAGE_PRIMARY);
    // No primary message (a connection-level failure, or no result): the whole error text is used,
    // the result's when it has one and the connection's otherwise.
    if (primary.isEmpty()) {
        const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
        message = QString::fromUtf8(text && *text ? text : PQerrorMessage(connection)).trimmed();
    } else {
        const QString severity = field(PG_DIAG_SEVERITY);
        // For example severity ERROR and primary "relation t does not exist" give "ERROR: relation
        // t does not exist", followed by any detail and hint on lines of their own.
        message = (severity.isEmpty() ? QStringLiteral("ERROR") : severity) + QStringLiteral(": ") + primary;
        if (const QString detail = field(PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
            message += QStringLiteral("\nDETAIL: ") + detail;
        if (const QString hint = field(PG_DIAG_MESSAGE_HINT); !hint.isEmpty())
            message += QStringLiteral("\nHINT: ") + hint;
    }
    const QString state = field(PG_DIAG_SQLSTATE);
    // A result without an SQLSTATE gets the general error state HY000.
    throw DatabaseError(message, state.isEmpty() ? QStringLiteral("HY000") : state, 1);
}
