#include "db/ClearTable.h"

#include "db/Connection.h"
#include "db/OpenConnection.h"
#include "history/AutoLog.h"

#include <QDateTime>

QString ClearTableStatement(const QString& tableName)
{
    return QStringLiteral("Delete From ") + tableName;
}

bool ClearTable(TConnectionInfo& info, const QString& tableName)
{
    const std::unique_ptr<Connection> connection = OpenConnection(info);
    if (!connection->isOpen())
        return false;
    const QString statement = ClearTableStatement(tableName);
    connection->execute(statement);
    AppendAutoLog(statement, QDateTime::currentDateTime());
    return true;
}
