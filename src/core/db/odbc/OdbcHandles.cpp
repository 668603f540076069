/*
 * Owns ODBC handles and turns failed calls into DatabaseError. Environment creates the
 * process-wide ODBC 3 environment once, after pointing the driver manager at the private
 * configuration. AllocConnection and AllocStatement build on it, and Check gathers every
 * diagnostic record through DiagnosticText. Texts cross as UTF-16 through ToSqlW and FromSqlW, and
 * GetDataText reads a column in growing pieces.
 */
#include "db/odbc/OdbcHandles.h"

#include "base/DatabaseError.h"
#include "db/odbc/OdbcConfiguration.h"

#include <QStringList>
#include <mutex>

namespace odbc {

// ToSqlW and FromSqlW copy QString's UTF-16 units straight into and out of SQLWCHAR, so both must
// be two bytes.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 2-byte SQLWCHAR expected");

Handle::Handle(Handle&& other) noexcept : m_type(other.m_type), m_handle(other.m_handle)
{
    // The source is left empty so that its destructor frees nothing.
    other.m_handle = SQL_NULL_HANDLE;
}

Handle& Handle::operator=(Handle&& other) noexcept
{
    // Self-move is skipped, since reset would free the very handle about to be kept.
    if (this != &other) {
        reset();
        m_type = other.m_type;
        m_handle = other.m_handle;
        other.m_handle = SQL_NULL_HANDLE;
    }
    return *this;
}

Handle::~Handle()
{
    reset();
}

void Handle::reset()
{
    if (m_handle != SQL_NULL_HANDLE)
        SQLFreeHandle(m_type, m_handle);
    m_handle = SQL_NULL_HANDLE;
}

SQLHENV Environment()
{
    static SQLHENV env = SQL_NULL_HENV;
    static std::once_flag once;
    // A failed allocation is final: call_once never runs again, so env stays null and every later
    // call throws.
    std::call_once(once, [] {
        // The configuration must be in place before the driver manager reads it at the first
        // allocation.
        UsePrivateConfiguration();
        SQLHENV h = SQL_NULL_HENV;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return;
        // The version is set before the environment is stored for others; its result is not
        // checked.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        env = h;
    });
    if (env == SQL_NULL_HENV)
        throw DatabaseError(QStringLiteral("cannot create the ODBC environment (is unixODBC installed?)"), {}, 0);
    return env;
}

Handle AllocConnection()
{
    SQLHANDLE h = SQL_NULL_HANDLE;
    const SQLHENV env = Environment();
    // A failure here is read from the environment's diagnostics; in AllocStatement it is read from
    // the connection's.
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &h), SQL_HANDLE_ENV, env);
    return Handle(SQL_HANDLE_DBC, h);
}

Handle AllocStatement(SQLHDBC connection)
{
    SQLHANDLE h = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &h), SQL_HANDLE_DBC, connection);
    return Handle(SQL_HANDLE_STMT, h);
}

QString DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, QString* firstState, int* firstNative)
{
    QStringList texts;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> message(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length);
        // A truncated message reports its full length, so the buffer grows to length + 1 and the
        // record is read again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(size_t(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                                SQLSMALLINT(message.size()), &length);
        }
        // The loop ends at the first record that cannot be read, normally SQL_NO_DATA past the
        // last one.
        if (!Succeeded(rc))
            break;
        if (record == 1) {
            if (firstState)
                *firstState = FromSqlW(state, 5);
            if (firstNative)
                *firstNative = int(native);
        }
        const qsizetype n = std::min<qsizetype>(length, qsizetype(message.size()) - 1);
        QString text = FromSqlW(message.data(), n);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        // Empty texts, and a text equal to the one just before it, are dropped.
        if (!text.isEmpty() && (texts.isEmpty() || texts.back() != text))
            texts << text;
    }
    return texts.join(u'\n');
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    // SQL_NO_DATA is not an error here.
    if (Succeeded(rc) || rc == SQL_NO_DATA)
        return;
    QString state;
    int native = 0;
    QString text = handle != SQL_NULL_HANDLE ? DiagnosticText(handleType, handle, &state, &native) : QString();
    // A failure with no diagnostics still gets a message that names the return code.
    if (text.isEmpty())
        text = rc == SQL_INVALID_HANDLE ? QStringLiteral("invalid ODBC handle")
                                        : QStringLiteral("the ODBC driver reported an error without a message "
                                                         "(return code %1)").arg(rc);
    throw DatabaseError(text, state, native);
}

std::vector<SQLWCHAR> ToSqlW(const QString& text)
{
    // One extra zero element ends the text for calls that need a terminator.
    std::vector<SQLWCHAR> out(size_t(text.size()) + 1, 0);
    std::copy(text.utf16(), text.utf16() + text.size(), out.begin());
    return out;
}

QString FromSqlW(const SQLWCHAR* text, qsizetype length)
{
    // Some drivers (SQLite3) report a name's length in UTF-8 bytes, more than its UTF-16 length
    // whenever it is not ASCII: the text ends at its terminator.
    for (qsizetype i = 0; i < length; ++i)
        if (text[i] == 0)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), i);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

QString InfoText(SQLHDBC connection, SQLUSMALLINT infoType)
{
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfoW(connection, infoType, buffer, sizeof buffer, &length)))
        return {};
    // SQLGetInfoW reports bytes, so the length is halved into characters and capped at 511 to stay
    // inside the buffer.
    const qsizetype chars = std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511);
    return FromSqlW(buffer, chars);
}

}   // namespace odbc

namespace odbc {

QString GetDataText(SQLHSTMT statement, SQLUSMALLINT column, bool* isNull)
{
    QString text;
    std::vector<SQLWCHAR> buffer(512);
    if (isNull)
        *isNull = false;
    for (;;) {
        SQLLEN indicator = 0;
        // Each call returns the next piece of the column; SQL_SUCCESS_WITH_INFO means more
        // remains.
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer.data(),
                                        SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
        // SQL_NO_DATA means the previous piece was the last.
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA) {
            if (isNull)
                *isNull = true;
            return {};
        }
        const qsizetype capacity = qsizetype(buffer.size()) - 1;   // room left for the terminator
        qsizetype chars = capacity;
        // The indicator gives the bytes left before this piece. A piece that fits is that long;
        // otherwise the buffer is full less its terminator. With a capacity of 511 and an
        // indicator of 2000 bytes, 511 characters are taken.
        if (indicator != SQL_NO_TOTAL && indicator / qsizetype(sizeof(SQLWCHAR)) < capacity)
            chars = indicator / qsizetype(sizeof(SQLWCHAR));
        text += FromSqlW(buffer.data(), chars);
        if (rc == SQL_SUCCESS)
            break;
        // The buffer grows fourfold, from 512 to 2048, 8192, 32768 and then 131072 units, and
        // stops growing once it holds at least 65536.
        if (buffer.size() < 65536)
            buffer.resize(buffer.size() * 4);
    }
    return text;
}

}   // namespace odbc
