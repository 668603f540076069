/*
 * Builds the xp_cmdshell statement that runs bcp for one table, collects the lines the command
 * shell answers with, and reads from them whether bcp copied the table. A caller sends
 * BcpCommand's text through ReadCommandShellOutput and passes the result to ReadBcpOutcome.
 * IsServerFolder tells beforehand whether the export folder can be checked from this machine.
 */
#include "tools/BcpCommand.h"

#include "base/AppError.h"
#include "config/SavedConnections.h"
#include "db/Placeholders.h"
#include "lang/Prompts.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "dataset/Dataset.h"
#include "lang/LanguageText.h"

#include <QRegularExpression>

QString OwnerPart(const QString& name)
{
    // Splits at the first dot: "dbo.authors" gives "dbo", and "a.b.c" gives "a", the rest going to
    // TablePart.
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

QString TablePart(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    // Everything after the first dot, cut to 255 characters: "a.b.c" gives "b.c".
    return (dot < 0 ? name : name.mid(dot + 1)).left(255);
}

QString BcpCommand(const SavedConnection& info, const QString& tableName, const QString& folder)
{
    struct Field {
        const QString* value;
        const char* english;
        const char* chinese;
    };
    const Field fields[] = {{&info.dbName, "database", "数据库"},        {&tableName, "table name", "表名"},
                            {&folder, "export folder", "导出目录"},      {&info.address, "server address", "服务器地址"},
                            {&info.userName, "user name", "用户名"},     {&info.password, "password", "密码"}};
    // Every value is checked before anything is built, so a rejected connection yields no
    // statement at all.
    for (const Field& f : fields)
        if (f.value->contains(u'"'))
            throw AppError(OwnText("The %1 holds a double quote, which cannot be passed to bcp. Nothing was exported.",
                                   "%1中含有双引号，无法传给 bcp。没有导出任何内容。")
                               .arg(OwnText(f.english, f.chinese)));
    const QString table = TablePart(tableName);
    // The multi-argument arg fills all seven markers in one pass, so a value holding "%1" is not
    // substituted again. %3 is used twice. The folder is joined straight to the table name, so
    // "C:\out\" and "authors" give "C:\out\authors.txt".
    const QString command = QStringLiteral("bcp \"%1.%2.%3\" out \"%4%3.txt\" -c -S\"%5\" -U\"%6\" -P\"%7\"")
                                .arg(info.dbName, OwnerPart(tableName), table, folder, info.address, info.userName,
                                     info.password);
    // Doubling the quotes keeps the command inside the T-SQL string: a password it's becomes
    // it''s.
    return QStringLiteral("EXEC master..xp_cmdshell '") + QString(command).replace(u'\'', QStringLiteral("''"))
           + u'\'';
}

bool IsServerFolder(const QString& folder)
{
    // A drive letter followed by a slash or backslash ("D:\dump") matches, as does a leading
    // double backslash; "/tmp/out" does not.
    static const QRegularExpression windows(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    return windows.match(folder).hasMatch();
}

CommandShellOutput ReadCommandShellOutput(Session& session, const QString& statement)
{
    Dataset result;
    CommandShellOutput lines;
    // A statement FillDataset refuses without throwing, or a result without columns, gives no
    // lines at all.
    if (!FillDataset(result, session, statement) || result.fieldCount() == 0)
        return lines;
    for (qint64 r = 0; r < result.recordCount(); ++r)
        lines << (result.isNull(r, 0) ? std::nullopt : std::optional<QString>(result.displayText(r, 0)));
    return lines;
}

BcpOutcome ReadBcpOutcome(const CommandShellOutput& lines)
{
    static const QRegularExpression copied(QStringLiteral("^\\s*(\\d+) rows? copied\\.?\\s*$"));
    static const QRegularExpression failure(
        QStringLiteral("^\\s*(SQLState\\s*=|Error\\s*=|Unable to open BCP host data-file|Copy direction must be|"
                       "usage:|'bcp' is not recognized)"),
        QRegularExpression::CaseInsensitiveOption);
    BcpOutcome outcome;
    QStringList text;
    bool failed = false;
    for (const std::optional<QString>& line : lines) {
        text << line.value_or(QString());
        if (!line)
            continue;
        if (failure.match(*line).hasMatch())
            failed = true;
        if (const QRegularExpressionMatch m = copied.match(*line); m.hasMatch())
            outcome.rows = m.captured(1).toLongLong();
    }
    // Only trailing blank lines are dropped; blank lines inside the output stay.
    while (!text.isEmpty() && text.last().trimmed().isEmpty())
        text.removeLast();
    outcome.output = text.join(u'\n');
    // Success needs a "rows copied" line and no failure line. When several copy lines appear the
    // last count is kept, and "1 row copied." matches too.
    outcome.succeeded = !failed && outcome.rows >= 0;
    return outcome;
}
