#pragma once
// A database refused or failed something: what() is the database's (or driver's) message as
// the user reads it, with the state code (SQLSTATE, or the database's own code class) and the
// native error number of its first diagnostic. Plain data: it crosses threads as it is.
#include "base/AppError.h"

class DatabaseError : public AppError {
public:
    DatabaseError(const QString& message, QString sqlState, int nativeError)
        : AppError(message), m_sqlState(std::move(sqlState)), m_native(nativeError) {}
    [[nodiscard]] const QString& sqlState() const { return m_sqlState; }
    [[nodiscard]] int nativeError() const { return m_native; }

private:
    QString m_sqlState;
    int m_native;
};
