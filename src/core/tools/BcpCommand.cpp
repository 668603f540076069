#include "tools/BcpCommand.h"

#include "base/AppError.h"
#include "config/SavedConnections.h"
#include "db/Connection.h"
#include "db/OpenConnection.h"

#include <QRegularExpression>

QString OwnerPart(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

QString TablePart(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).left(255);
}

QString BcpCommand(const TConnectionInfo& info, const QString& tableName, const QString& folder)
{
    for (const QString& value : {info.DbName, tableName, folder, info.Addr, info.UserName, info.PassWord})
        if (value.contains(u'"'))
            throw AppError(QStringLiteral("A value holding a double quote cannot be passed to bcp: %1").arg(value));
    const QString table = TablePart(tableName);
    const QString command = QStringLiteral("bcp \"%1.%2.%3\" out \"%4%3.txt\" -c -S\"%5\" -U\"%6\" -P\"%7\"")
                                .arg(info.DbName, OwnerPart(tableName), table, folder, info.Addr, info.UserName,
                                     info.PassWord);
    return QStringLiteral("EXEC master..xp_cmdshell '") + QString(command).replace(u'\'', QStringLiteral("''"))
           + u'\'';
}

bool IsServerFolder(const QString& folder)
{
    static const QRegularExpression windows(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    return windows.match(folder).hasMatch();
}

BcpSession::BcpSession(ConnectionInfoPtr info) : m_info(std::move(info)) {}

BcpSession::~BcpSession() = default;

void BcpSession::execute(const QString& statement)
{
    if (!m_connection)
        m_connection = OpenConnection(*m_info);
    m_connection->execute(statement);
}
