#pragma once
// RAII owners of ODBC handles and the check that turns a failed call into an DatabaseError.
// Strings cross the boundary as UTF-16 (the W entry points), so any text survives.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QString>
#include <vector>

namespace odbc {

// Owns one handle of the given type; freed on destruction. Move-only.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE handle) : m_type(type), m_handle(handle) {}
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();

    [[nodiscard]] SQLHANDLE get() const { return m_handle; }
    [[nodiscard]] SQLSMALLINT type() const { return m_type; }
    [[nodiscard]] explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }
    void reset();

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

// The process-wide environment (ODBC 3), created on first use.
[[nodiscard]] SQLHENV Environment();

[[nodiscard]] Handle AllocConnection();
[[nodiscard]] Handle AllocStatement(SQLHDBC connection);

// True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
[[nodiscard]] inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Throws DatabaseError built from the handle's diagnostics when rc is not a success.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

// The text of every diagnostic record of the handle (see DatabaseError).
[[nodiscard]] QString DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, QString* firstState = nullptr,
                                     int* firstNative = nullptr);

// UTF-16 buffers for the W entry points.
[[nodiscard]] std::vector<SQLWCHAR> ToSqlW(const QString& text);
// A text of at most `length` characters; it ends at a terminator within them.
[[nodiscard]] QString FromSqlW(const SQLWCHAR* text, qsizetype length);

// A text attribute of a connection from SQLGetInfoW (empty when the driver cannot tell).
[[nodiscard]] QString InfoText(SQLHDBC connection, SQLUSMALLINT infoType);

}   // namespace odbc

namespace odbc {
// The whole text of a column of the current row, read with SQLGetData in pieces.
// `isNull` tells NULL apart from the empty text. Throws DatabaseError.
[[nodiscard]] QString GetDataText(SQLHSTMT statement, SQLUSMALLINT column, bool* isNull = nullptr);
}
