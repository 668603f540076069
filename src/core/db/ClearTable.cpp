#include "db/ClearTable.h"

#include "db/Connection.h"
#include "db/OpenConnection.h"
#include "db/SchemaObjects.h"
#include "history/AutoLog.h"

#include <QDateTime>

QString ClearTableStatement(const SchemaObject& table)
{
    return QStringLiteral("Delete From ") + table.quotedName;
}

bool ClearTable(TConnectionInfo& info, const SchemaObject& table)
{
    const std::unique_ptr<Connection> connection = OpenConnection(info);
    if (!connection->isOpen())
        return false;
    const QString statement = ClearTableStatement(table);
    connection->execute(statement);
    AppendAutoLog(statement, QDateTime::currentDateTime());
    return true;
}
