/*
 * Empties a table on a session it opens itself through OpenConnection, running "Delete From" on
 * the quoted name; false only when no session opens.
 */
#include "db/ClearTable.h"

#include "db/OpenConnection.h"
#include "db/SchemaObjects.h"
#include "db/Session.h"

QString ClearTableStatement(const SchemaObject& table)
{
    return QStringLiteral("Delete From ") + table.quotedName;
}

bool ClearTable(const SavedConnection& info, const SchemaObject& table)
{
    const std::unique_ptr<Session> session = OpenConnection(info);
    if (!session)
        return false;
    session->execute(ClearTableStatement(table));
    return true;
}
