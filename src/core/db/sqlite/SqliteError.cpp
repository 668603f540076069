/*
 * Builds the driver-shaped message from the handle's last error, or from the code alone when there
 * is no handle. It puts lock advice in front for busy or locked errors, then throws.
 */
#include "db/sqlite/SqliteError.h"

#include "base/DatabaseError.h"
#include "lang/LanguageText.h"

#include <sqlite3.h>

void ThrowSqliteError(sqlite3* db, int resultCode, int busyTimeoutMs)
{
    // The low byte of an extended result code is its primary code.
    const int primary = resultCode & 0xff;
    QString message = QStringLiteral("[SQLite]%1 (%2)")
                          .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode)))
                          .arg(primary);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        message = OwnText("Another program holds a lock on this database (it is writing to it); waited %1 s for "
                          "it. Try again when it has finished.",
                          "另一个程序锁定了此数据库（正在写入）；已等待 %1 秒。请在它完成后重试。")
                      .arg(QString::number(double(busyTimeoutMs) / 1000.0))
                  + u'\n' + message;
    throw DatabaseError(message, QStringLiteral("HY000"), primary);
}
