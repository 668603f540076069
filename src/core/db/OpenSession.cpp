/*
 * Opens the session that a profile's plan names, on the calling thread, and turns a login that ran
 * out of time into a message saying so. OpenSession refuses an unopenable profile with its
 * problem, clamps the login timeout, calls Open, and makes the session read-only when the plan
 * says so. Open chooses the session by plan.engine.
 */
#include "db/OpenSession.h"

#include "base/DatabaseError.h"
#include "db/ProviderTranslator.h"
#include "lang/LanguageText.h"

#include <QElapsedTimer>
#include "db/mariadb/MariaDbSession.h"
#include "db/odbc/OdbcSession.h"
#include "db/postgres/PostgresSession.h"
#include "db/sqlite/SqliteSession.h"

namespace {
std::unique_ptr<Session> Open(const SessionPlan& plan, int timeout)
{
    switch (plan.engine) {
    case SessionEngine::Sqlite: {
        SqliteOpenOptions options;
        options.busyTimeoutMs = plan.login.busyTimeoutMs;
        // SQLite may create a missing file only when the login does not forbid it and the
        // connection is not read-only.
        options.create = !plan.login.noCreate && !plan.readOnly;
        options.readOnly = plan.readOnly;
        return SqliteSession::open(plan.login.database, options);
    }
    case SessionEngine::Postgres: return PostgresSession::open(plan.login, timeout);
    case SessionEngine::MariaDb: return MariaDbSession::open(plan.login, timeout);
    // The ODBC case leaves the switch and opens from plan.odbcString below.
    case SessionEngine::Odbc: break;
    }
    return OdbcSession::open(plan.odbcString, timeout);
}
}   // namespace

std::unique_ptr<Session> OpenSession(const ConnectionProfile& profile)
{
    if (!profile.isOpenable())
        throw AppError(profile.problem);
    const SessionPlan& plan = profile.plan;
    // A missing timeout means the maximum, and any value is held between 1 and
    // kMaxLoginTimeoutSeconds.
    const int timeout = std::clamp(plan.loginTimeoutSeconds.value_or(kMaxLoginTimeoutSeconds), 1, kMaxLoginTimeoutSeconds);
    QElapsedTimer clock;
    clock.start();
    try {
        std::unique_ptr<Session> session = Open(plan, timeout);
        if (plan.readOnly)
            session->makeReadOnly();
        return session;
    } catch (const DatabaseError& error) {
        // A login that ran into its time limit says so, whatever the library called it.
        if (error.sqlState() != u"HYT00" && clock.elapsed() < qint64(timeout) * 1000 - 500)
            throw;
        throw DatabaseError(error.message() + u'\n'
                                + OwnText("The server did not answer within %1 seconds (a login waits at most %2 seconds).",
                                          "服务器在 %1 秒内没有应答（登录最多等待 %2 秒）。")
                                      .arg(timeout)
                                      .arg(kMaxLoginTimeoutSeconds),
                            error.sqlState(), error.nativeError());
    }
}
