#pragma once

#include <sql.h>

#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

class HostError : public std::runtime_error {
public:
    explicit HostError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The host's own ODBC connection to the ERP database; its handle is what the station adopts.
class HostConnection {
public:
    explicit HostConnection(const QString &connectionString);
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    SQLHDBC handle() const { return connection_; }

    // Leaves the connection parameters in the ERP's session table, one "*BDE*<name>" row each,
    // numbered in their order, for the library to read and delete.
    void writeSessionParameters(const QList<QPair<QString, QString>> &parameters);

    // One value of the connection string ("Database", "Username" ...), empty when absent.
    static QString connectionStringValue(const QString &connectionString, const QString &key);
    // The connection string without its password entries ("Password", "PWD").
    static QString withoutPassword(const QString &connectionString);

private:
    [[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString &what) const;

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
};
