#pragma once
// An ODBC call that failed: what() is the text of every diagnostic record, trailing white space
// trimmed, joined by line breaks; sqlState and nativeError are those of the first record.
#include "base/AppError.h"

class OdbcError : public AppError {
public:
    OdbcError(const QString& message, QString sqlState, int nativeError)
        : AppError(message), m_sqlState(std::move(sqlState)), m_native(nativeError) {}
    [[nodiscard]] const QString& sqlState() const { return m_sqlState; }
    [[nodiscard]] int nativeError() const { return m_native; }

private:
    QString m_sqlState;
    int m_native;
};
