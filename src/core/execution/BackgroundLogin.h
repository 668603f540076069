#pragma once
// Opens a session on a thread of its own, does some work on it there (a schema listing, a
// connection test), closes it there, and tells the thread that owns this object how it went.
// A login cannot be interrupted inside a driver, so abandon() lets it go: the owner is free at
// once, and the thread closes what it opened when the login returns (at the latest at the
// capped login timeout). Destroying the object abandons a login still under way.
#include "db/SessionPlan.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Session;

class BackgroundLogin : public QObject {
    Q_OBJECT
public:
    // Runs on the login's thread after the session opened; what it throws becomes error().
    using Work = std::function<void(Session&)>;

    explicit BackgroundLogin(QObject* parent = nullptr);
    ~BackgroundLogin() override;

    // options: the saved connection's choices (its ODBC driver, read-only; see PlanSession).
    void start(const QString& connectionString, Work work = {}, SessionOptions options = {});
    void abandon();
    [[nodiscard]] bool isRunning() const { return m_running; }
    // After finished(): why it failed (empty when the login and the work succeeded).
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] bool succeeded() const { return m_error.isEmpty(); }

    // Waits, at most `milliseconds`, for abandoned logins still in their drivers (at exit).
    static bool waitForAbandoned(int milliseconds);

signals:
    void finished();

private:
    struct Shared;
    void collect(const Shared* which);

    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    QString m_error;
};
