#pragma once
// Opens a connection on a worker thread, optionally does some work on it there (a schema
// listing), and hands the open connection to the thread that owns this object. A login cannot
// be interrupted inside the driver, so abandon() lets it go: the owner is free at once, and the
// worker closes what it opened when the driver returns (at the latest at the capped login
// timeout). Destroying the object abandons a login still under way.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Connection;

class BackgroundLogin : public QObject {
    Q_OBJECT
public:
    // Runs on the worker after the connection opened; what it throws becomes error().
    using Work = std::function<void(Connection&)>;

    explicit BackgroundLogin(QObject* parent = nullptr);
    ~BackgroundLogin() override;

    void start(const QString& connectionString, Work work = {});
    void abandon();
    [[nodiscard]] bool isRunning() const { return m_running; }
    // After finished(): the open connection (null when it failed), and why it failed.
    [[nodiscard]] std::unique_ptr<Connection> takeConnection();
    [[nodiscard]] const QString& error() const { return m_error; }

    // Waits, at most `milliseconds`, for abandoned logins still in their drivers (at exit).
    static bool waitForAbandoned(int milliseconds);

signals:
    void finished();

private:
    struct Shared;
    void collect(const Shared* which);

    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    std::unique_ptr<Connection> m_connection;
    QString m_error;
};
