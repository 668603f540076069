/*
 * Finds the user's ODBC data-source file (from ODBCINI when set, otherwise .odbc.ini in the home
 * folder), creates it with a commented sample when it is absent, and hands it to xdg-open without
 * waiting for the editor to close.
 */
#include "dialogs/OdbcSettings.h"

#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>

QString UserOdbcIniPath()
{
    const QString named = qEnvironmentVariable("ODBCINI");
    return named.isEmpty() ? QDir::home().filePath(QStringLiteral(".odbc.ini")) : named;
}

bool OpenOdbcSettings()
{
    const QString path = UserOdbcIniPath();
    // A missing file is created first so the opener has something to open. If creating it fails,
    // the opener is still tried.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("; ODBC data sources of this user. Each section is one data source, for example:\n"
                       ";\n"
                       "; [shop]\n"
                       "; Driver = SQLite3\n"
                       "; Database = /home/me/shop.db\n"
                       ";\n"
                       "; The installed drivers are listed by: odbcinst -q -d\n");
            file.close();
        }
    }
    // startDetached returns true once the opener has started, not when editing ends.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
        return true;
    ShowWarning(JoinMessage(OwnText("The ODBC data sources file could not be opened. Edit it with any text editor:",
                                    "无法打开 ODBC 数据源文件，请用文本编辑器编辑："),
                            path));
    return false;
}
