/*
 * Wraps ODBC handles so that each has one owner, and turns failed driver calls into DatabaseError.
 * checkOdbc() passes a failing return code to odbcError(), which collects the diagnostics stored
 * on the handle. They must be read before another call on that handle replaces them.
 */
#include "db/OdbcHandle.h"

#include <QStringList>

namespace {

QString fromSqlWChar(const SQLWCHAR *text, SQLSMALLINT length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

} // namespace

DatabaseError odbcError(SQLSMALLINT handleType, SQLHANDLE handle, const QString &fallback)
{
    QStringList messages;
    QString firstState;
    int firstNative = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!odbcSucceeded(rc))
            break;
        // ODBC ranks the most important record first, so its state and code stand for the whole
        // error, while the messages of all records are joined.
        if (record == 1) {
            firstState = fromSqlWChar(state, 5);
            firstNative = native;
        }
        // The driver reports the full length even when it cut the text, so it is capped at the
        // 2047 characters that fit.
        messages << fromSqlWChar(message, std::min<SQLSMALLINT>(length, SQLSMALLINT(std::size(message) - 1)));
    }
    if (messages.isEmpty())
        return DatabaseError(fallback);
    return DatabaseError(messages.join(QLatin1Char('\n')), firstState, firstNative);
}

void checkOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char *what)
{
    if (odbcSucceeded(rc) || rc == SQL_NO_DATA)
        return;
    throw odbcError(handleType, handle, QStringLiteral("ODBC: %1 falhou").arg(QLatin1String(what)));
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type)
{
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (!odbcSucceeded(rc)) {
        handle_ = SQL_NULL_HANDLE;
        // A failed allocation leaves its diagnostics on the parent: a connection for a statement,
        // an environment for a connection.
        if (parent != SQL_NULL_HANDLE)
            throw odbcError(type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent,
                            QStringLiteral("ODBC: não foi possível alocar um handle"));
        throw DatabaseError(QStringLiteral("ODBC: não foi possível alocar um handle"));
    }
}

OdbcHandle &OdbcHandle::operator=(OdbcHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        type_ = other.type_;
        handle_ = other.handle_;
        other.handle_ = SQL_NULL_HANDLE;
    }
    return *this;
}

void OdbcHandle::reset()
{
    if (handle_ == SQL_NULL_HANDLE)
        return;
    // A connection must be disconnected before it can be freed; if it was never connected, the
    // error from this call is ignored.
    if (type_ == SQL_HANDLE_DBC)
        SQLDisconnect(handle_);
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
}
