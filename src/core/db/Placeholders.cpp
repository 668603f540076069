#include "db/Placeholders.h"

#include "config/SavedConnections.h"

QString ResolveConnectionString(const QString& templ, const TConnectionInfo& info)
{
    QString s = templ;
    s.replace(QStringLiteral("$UserName"), info.UserName);
    s.replace(QStringLiteral("$PassWord"), info.PassWord);
    s.replace(QStringLiteral("$Addr"), info.Addr);
    s.replace(QStringLiteral("$DbName"), info.DbName);
    return s;
}
