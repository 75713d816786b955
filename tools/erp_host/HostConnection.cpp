/*
 * Holds one ODBC connection for the life of an object, inserts session rows over it, and takes
 * connection strings apart. The constructor either connects or throws, so writeSessionParameters
 * can count on an open connection. Checked calls that fail with a handle to ask go to fail(),
 * which turns the driver's first diagnostic into a HostError. The two static string functions need
 * no connection and share one regular expression, so they agree on where a value ends.
 */
#include "HostConnection.h"

#include <sqlext.h>

#include <QRegularExpression>

namespace {

// A success with a warning counts as success, so a driver's notice while connecting does not stop
// the host.
bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

std::u16string wide(const QString &text)
{
    return text.toStdU16String();
}

// Frees a statement handle on every path.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    ~Statement()
    {
        if (handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

} // namespace

HostConnection::HostConnection(const QString &connectionString)
{
    // No handle exists yet to read a diagnostic from, so this failure throws without fail().
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_)))
        throw HostError(QStringLiteral("ODBC is not available"));
    // ODBC requires the version to be set before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_)))
        fail(SQL_HANDLE_ENV, environment_, QStringLiteral("ODBC connection"));
    std::u16string text = wide(connectionString);
    const SQLRETURN rc = SQLDriverConnectW(connection_, nullptr, reinterpret_cast<SQLWCHAR *>(text.data()),
                                           SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc))
        fail(SQL_HANDLE_DBC, connection_, QStringLiteral("Could not connect to the ERP database"));
}

HostConnection::~HostConnection()
{
    // ODBC fixes this order: disconnect, free the connection, then free the environment it came
    // from. The value handle() gave out is invalid afterwards.
    if (connection_ != SQL_NULL_HDBC) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    }
    if (environment_ != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void HostConnection::writeSessionParameters(const QList<QPair<QString, QString>> &parameters)
{
    Statement statement;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement.handle)))
        fail(SQL_HANDLE_DBC, connection_, QStringLiteral("ODBC statement"));
    std::u16string sql = u"insert into xerma.xerma_session (name, c_value, n_value) values (?, ?, ?)";
    if (!succeeded(SQLPrepareW(statement.handle, reinterpret_cast<SQLWCHAR *>(sql.data()), SQL_NTS)))
        fail(SQL_HANDLE_STMT, statement.handle, QStringLiteral("Session table"));

    // ODBC reads bound buffers at SQLExecute, not when they are bound. The texts, lengths and
    // position must therefore live until then, and each round binds its own fresh locals to the
    // statement prepared once above.
    for (qsizetype index = 0; index < parameters.size(); ++index) {
        std::u16string name = wide(QStringLiteral("*BDE*") + parameters[index].first);
        std::u16string value = wide(parameters[index].second);
        SQLINTEGER position = SQLINTEGER(index + 1);
        // Lengths are in bytes, not characters: "*BDE*Port" has 9 characters and gives 18.
        SQLLEN nameLength = SQLLEN(name.size() * sizeof(char16_t));
        SQLLEN valueLength = SQLLEN(value.size() * sizeof(char16_t));
        SQLBindParameter(statement.handle, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 100, 0, name.data(),
                         nameLength, &nameLength);
        SQLBindParameter(statement.handle, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 4000, 0, value.data(),
                         valueLength, &valueLength);
        SQLBindParameter(statement.handle, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &position, 0, nullptr);
        if (!succeeded(SQLExecute(statement.handle)))
            fail(SQL_HANDLE_STMT, statement.handle, QStringLiteral("Session table"));
    }
}

namespace {

const QRegularExpression &connectionStringPair()
{
    // The braced form is tried first, so a semicolon inside braces does not end the value:
    // "PWD={a;b}}c};Port=1" yields "{a;b}}c}" and then "1". An unbraced value runs to the next
    // semicolon and may keep trailing spaces, which the callers trim.
    static const QRegularExpression pair(QStringLiteral(R"((?:^|;)\s*([^=;]+?)\s*=\s*(\{(?:[^}]|\}\})*\}|[^;]*))"));
    return pair;
}

bool isPasswordKey(const QString &key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Rebuilds the string from its key=value pairs in their order, with braces left on.
// "Driver={X};PWD=a;Port=1" becomes "Driver={X};Port=1;", and text that forms no pair is dropped.
QString HostConnection::withoutPassword(const QString &connectionString)
{
    QStringList kept;
    for (auto match = connectionStringPair().globalMatch(connectionString); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (!isPasswordKey(found.captured(1)))
            kept << found.captured(1) + QLatin1Char('=') + found.captured(2).trimmed();
    }
    return kept.join(QLatin1Char(';')) + (kept.isEmpty() ? QString() : QStringLiteral(";"));
}

// The first entry with the key wins, whatever its case. An absent key and an empty value look the
// same to the caller.
QString HostConnection::connectionStringValue(const QString &connectionString, const QString &key)
{
    for (auto match = connectionStringPair().globalMatch(connectionString); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(1).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = found.captured(2).trimmed();
        // Takes off the outer braces and undoubles the inner ones: "{a}}b}" becomes "a}b".
        if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
            value = value.mid(1, value.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        return value;
    }
    return {};
}

// The driver's message; it never carries the connection string or its password.
void HostConnection::fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &what) const
{
    SQLWCHAR state[6] = {};
    SQLWCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    QString detail;
    // The buffer size counts characters here. A longer message is cut and still used, since
    // truncation reports success with info; with no diagnostic record the error carries only the
    // caller's text.
    if (succeeded(SQLGetDiagRecW(handleType, handle, 1, state, &native, text, SQLSMALLINT(std::size(text)), &length)))
        detail = QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
    throw HostError(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}
