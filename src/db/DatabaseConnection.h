#pragma once

#include "db/OdbcHandle.h"
#include "db/SqlDialect.h"
#include "db/PreparedStatements.h"
#include "db/StatementTextCache.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>

class Query;

// The database connection that every statement of the system reaches by its alias
// ("Data_Base", any letter case). It either adopts a connection handle opened by the host
// (never closed by us) or opens its own from an ODBC connection string. Use of the connection
// is serialized: one statement at a time, whichever thread issues it.
class DatabaseConnection {
public:
    explicit DatabaseConnection(const QString &aliasName = QStringLiteral("Data_Base"));
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    // The connection registered under an alias; raises DatabaseError when there is none.
    static DatabaseConnection &byAlias(const QString &aliasName);

    const QString &aliasName() const { return aliasName_; }

    // Adopts a foreign open handle (e.g. the host's). Closes what was open before.
    void attach(SQLHDBC foreignHandle);
    // Lets go of an adopted handle without closing it; the handle is returned.
    SQLHDBC detach();
    // Opens a connection of our own and runs the after-connect handler on it.
    void open(const QString &odbcConnectionString);
    // Closes every open query, then the connection (an adopted handle is only let go).
    void close();

    // Whether the connection still answers a statement (false when it is closed).
    bool answers();
    // After the database went away (a server restart, a dropped network): when the connection
    // does not answer, opens a new one where the connection came from (reopenWith) and runs the
    // after-connect handler on it. Open queries keep the rows they read. Returns false, with the
    // database's reason, while the database does not answer yet.
    bool reestablish(QString *reason = nullptr);
    // Where a new connection comes from: the connection string of open() by default; for an
    // adopted handle, what its owner hands over (nothing: the connection cannot be reopened).
    // The text may hold a password: it is never logged or shown.
    void reopenWith(std::function<QString()> connectionString) { reopenWith_ = std::move(connectionString); }
    bool canReopen() const { return static_cast<bool>(reopenWith_); }
    // Opens another connection like this one under another alias: from where this one is
    // reopened, with its parameters and its after-connect handler. Raises DatabaseError when
    // there is nowhere to open it from or the database refuses it.
    std::unique_ptr<DatabaseConnection> openLike(const QString &aliasName) const;

    bool isConnected() const { return handle_ != SQL_NULL_HANDLE; }
    bool ownsHandle() const { return static_cast<bool>(ownConnection_); }
    SQLHDBC handle() const { return handle_; }
    SqlDialect dialect() const { return dialect_; }

    // The parameter list, NAME=VALUE lines. It can be replaced only while no handle is attached.
    QStringList params() const;
    void setParams(const QStringList &lines);
    // The value of one parameter (names match in any case); empty when absent.
    QString param(const QString &name) const;

    // Runs after this object opens a connection of its own (not when a handle is adopted).
    void setAfterConnect(std::function<void(DatabaseConnection &)> handler) { afterConnect_ = std::move(handler); }

    // Holds the connection for a sequence of statements of one thread; statements take it too.
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(statementMutex_); }

    // What this connection has run since it was created: statements, round trips to the
    // server for them, and commits (every statement or batch outside a transaction commits on
    // its own). Read by benchmarks and tests.
    struct Counters {
        quint64 statements = 0;
        quint64 commits = 0;
        quint64 roundTrips = 0;
    };
    Counters counters() const { return {statements_.load(), commits_.load(), roundTrips_.load()}; }
    // The text handed to the driver for a statement text (connection held).
    const ParsedSql &driverText(const QString &sql) { return driverTexts_.driverText(sql, dialect_); }
    // Runs one statement for Query (connection held) and counts it; on PostgreSQL a statement
    // that runs again is prepared on the server.
    StatementResult run(const ParsedSql &statement, const std::vector<Variant> &values, bool readRows);
    // Runs several statements for Query (connection held), in one round trip on PostgreSQL and
    // one after the other elsewhere; rows are read where there are any.
    std::vector<StatementResult> runTogether(const std::vector<PreparedStatements::Statement> &statements);
    // What is prepared on the server for this connection (read by tests).
    qsizetype preparedStatementCount() const { return preparedStatements_.preparedCount(); }

    // Sees what the connection runs, for benchmarks that replay it; none unless set. Called with
    // the connection held, before each round trip with the statements it carries, in order, and
    // at each transaction's begin and end.
    enum class Observed { RoundTrip, Begin, Commit, Rollback };
    using Observer = std::function<void(Observed, std::span<const PreparedStatements::Statement>, bool readRows)>;
    void setObserver(Observer observer);

    // Manual commit mode for a transaction (connection held; Transaction does this).
    void beginTransaction();
    void endTransaction(bool commit);
    bool inTransaction() const { return inTransaction_; }

    // Queries that hold rows read from this connection register themselves, so that closing
    // the connection closes them.
    void registerQuery(Query *query);
    void unregisterQuery(Query *query);
    void closeQueries();

private:
    void adopt(SQLHDBC handle);
    void connect(const QString &odbcConnectionString, SQLUINTEGER loginTimeoutSeconds);
    void letGoOfHandle();
    void releaseForeignHandle();
    static SqlDialect detectDialect(SQLHDBC handle);

    QString aliasName_;
    QStringList params_;
    OdbcHandle ownEnvironment_;
    OdbcHandle ownConnection_;
    SQLHDBC handle_ = SQL_NULL_HANDLE;
    SqlDialect dialect_ = SqlDialect::Oracle;
    std::function<void(DatabaseConnection &)> afterConnect_;
    std::function<QString()> reopenWith_;
    Observer observer_;
    StatementTextCache driverTexts_;
    PreparedStatements preparedStatements_;

    mutable std::recursive_mutex statementMutex_;
    bool inTransaction_ = false;
    std::atomic<quint64> statements_ = 0;
    std::atomic<quint64> commits_ = 0;
    std::atomic<quint64> roundTrips_ = 0;
    std::mutex queriesMutex_;
    std::set<Query *> openQueries_;
};
