/*
 * Opens a connection through the ODBC driver manager and later probes it with a small query on a
 * fresh statement handle.
 */
#include "support/HostHandle.h"

HostHandle::HostHandle(const QString &connectionString) : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE)
{
    // The driver manager needs the version set before it allocates a connection handle from this
    // environment.
    SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    connection_ = OdbcHandle(SQL_HANDLE_DBC, environment_.get());
    std::u16string text = connectionString.toStdU16String();
    // The length counts UTF-16 units, not bytes.
    checkOdbc(SQLDriverConnectW(connection_.get(), nullptr, reinterpret_cast<SQLWCHAR *>(text.data()),
                                SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection_.get(), "connect");
}

bool HostHandle::stillOpen() const
{
    OdbcHandle statement(SQL_HANDLE_STMT, connection_.get());
    std::u16string sql = u"select 1";
    return odbcSucceeded(SQLExecDirectW(statement.get(), reinterpret_cast<SQLWCHAR *>(sql.data()), SQL_NTS));
}
