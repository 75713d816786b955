/*
 * Keeps one ODBC connection under a process-wide alias and sends statements through it. A handle
 * comes in by attach(), or by connect() for a connection of our own, and both end in adopt(),
 * which detects the dialect. That dialect decides the path of run() and runTogether(): PostgreSQL
 * goes through preparedStatements_, anything else straight to runOdbcStatement. The recursive
 * statementMutex_ guards the handle and its session state, but run(), runTogether() and the
 * transaction methods do not take it, so their caller must already hold lock().
 */
#include "db/DatabaseConnection.h"

#include "db/OdbcStatement.h"
#include "db/Query.h"

#include <map>

namespace {

// The aliases of the process, as the system names its connections.
struct AliasRegistry {
    std::mutex mutex;
    std::map<QString, DatabaseConnection *> connections;   // key: alias in upper case
};

// The registry is built at the first call, so a connection created during static initialization
// still finds it ready.
AliasRegistry &aliases()
{
    static AliasRegistry registry;
    return registry;
}

// A reopened connection waits this long for the server; a database that is not back yet is
// tried again later.
constexpr SQLUINTEGER reopenLoginTimeoutSeconds = 10;

QString nameOfLine(const QString &line)
{
    return line.section(QLatin1Char('='), 0, 0).trimmed();
}

} // namespace

// The alias is taken in upper case, so "Data_Base" and "DATA_BASE" collide. When the constructor
// throws, no destructor runs, and the entry of the connection that already holds the alias stays
// in place.
DatabaseConnection::DatabaseConnection(const QString &aliasName) : aliasName_(aliasName)
{
    AliasRegistry &registry = aliases();
    std::lock_guard guard(registry.mutex);
    const QString key = aliasName.toUpper();
    if (registry.connections.contains(key))
        throw DatabaseError(QStringLiteral("O alias %1 já está em uso").arg(aliasName));
    registry.connections[key] = this;
}

DatabaseConnection::~DatabaseConnection()
{
    // Closes while the alias is still registered and before the registry mutex is taken, so a
    // query being closed can still look the connection up without a deadlock.
    close();
    AliasRegistry &registry = aliases();
    std::lock_guard guard(registry.mutex);
    registry.connections.erase(aliasName_.toUpper());
}

// The registry mutex is released on return and the map does not own the connection, so the
// reference is good only while its owner keeps the object alive.
DatabaseConnection &DatabaseConnection::byAlias(const QString &aliasName)
{
    AliasRegistry &registry = aliases();
    std::lock_guard guard(registry.mutex);
    const auto found = registry.connections.find(aliasName.toUpper());
    if (found == registry.connections.end())
        throw DatabaseError(QStringLiteral("Banco de dados desconhecido: %1").arg(aliasName));
    return *found->second;
}

void DatabaseConnection::attach(SQLHDBC foreignHandle)
{
    // Checked before close(), so a null handle leaves the current connection as it was.
    if (foreignHandle == SQL_NULL_HANDLE)
        throw DatabaseError(QStringLiteral("Handle de conexão inválido"));
    close();
    // The old source belongs to the connection just closed; the owner of the new handle must call
    // reopenWith() after attach() if it is to be reopened.
    reopenWith_ = {};
    adopt(foreignHandle);
}

// Only an adopted handle is let go. For a connection of our own the handle is returned, but it
// stays open and owned here.
SQLHDBC DatabaseConnection::detach()
{
    auto guard = lock();
    SQLHDBC handle = handle_;
    if (!ownConnection_)
        releaseForeignHandle();
    return handle;
}

void DatabaseConnection::open(const QString &odbcConnectionString)
{
    close();
    // Stored before the login is tried, so reestablish() can try again even when this first open
    // fails.
    reopenWith_ = [odbcConnectionString] { return odbcConnectionString; };
    connect(odbcConnectionString, 0);
}

// Expects the previous connection to have been let go already, as its three callers ensure. The
// new handles stay local until the login succeeds, so a refused login changes no member. A timeout
// of 0 leaves the driver's own default.
void DatabaseConnection::connect(const QString &odbcConnectionString, SQLUINTEGER loginTimeoutSeconds)
{
    OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    checkOdbc(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, environment.get(), "SQLSetEnvAttr");
    OdbcHandle connection(SQL_HANDLE_DBC, environment.get());
    if (loginTimeoutSeconds > 0)
        SQLSetConnectAttr(connection.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds)), 0);
    std::u16string text = odbcConnectionString.toStdU16String();
    const SQLRETURN rc = SQLDriverConnectW(connection.get(), nullptr, reinterpret_cast<SQLWCHAR *>(text.data()),
                                           SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // Wipes this copy of the connection string, which may hold a password, before the result is
    // checked, so that it happens on failure too.
    std::fill(text.begin(), text.end(), u'\0');
    if (!odbcSucceeded(rc))
        throw odbcError(SQL_HANDLE_DBC, connection.get(), QStringLiteral("Falha ao conectar"));
    auto guard = lock();
    ownEnvironment_ = std::move(environment);
    ownConnection_ = std::move(connection);
    adopt(ownConnection_.get());
    if (afterConnect_) {
        try {
            afterConnect_(*this);
        } catch (...) {
            // A session whose after-connect step failed is dropped, so that nobody runs statements
            // in a half-prepared one.
            letGoOfHandle();
            throw;
        }
    }
}

bool DatabaseConnection::answers()
{
    auto guard = lock();
    if (!isConnected())
        return false;
    try {
        // Calls the driver directly instead of run(), so the probe is neither counted nor shown to
        // the observer.
        runOdbcStatement(handle_, QStringLiteral("select 1 from dual"), {}, true);
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

// Holds the connection throughout, so other threads wait here during the login instead of meeting
// a missing handle. Unlike close(), it does not touch the open queries. A DatabaseError from the
// after-connect handler also ends as false with its message; other exceptions pass through.
bool DatabaseConnection::reestablish(QString *reason)
{
    auto guard = lock();
    if (answers())
        return true;
    if (!reopenWith_) {
        if (reason)
            *reason = QStringLiteral("a conexão %1 não tem de onde ser reaberta").arg(aliasName_);
        return false;
    }
    letGoOfHandle();
    try {
        connect(reopenWith_(), reopenLoginTimeoutSeconds);
        return true;
    } catch (const DatabaseError &error) {
        if (reason)
            *reason = error.message();
        return false;
    }
}

std::unique_ptr<DatabaseConnection> DatabaseConnection::openLike(const QString &aliasName) const
{
    std::function<QString()> origem;
    std::function<void(DatabaseConnection &)> depoisDeConectar;
    QStringList parametros;
    {
        // Only the copying is done under the lock; the login below can take seconds and must not
        // hold up this connection's statements.
        auto guard = lock();
        if (!reopenWith_)
            throw DatabaseError(QStringLiteral("a conexão %1 não tem de onde ser reaberta").arg(aliasName_));
        origem = reopenWith_;
        depoisDeConectar = afterConnect_;
        parametros = params_;
    }
    auto outra = std::make_unique<DatabaseConnection>(aliasName);
    // Must come before connect(): setParams() refuses an open connection, and the handler has to
    // be in place to run on this login.
    outra->setParams(parametros);
    outra->setAfterConnect(std::move(depoisDeConectar));
    // Uses connect() rather than open() to apply the login timeout and to keep the source function
    // itself, not one fixed string, for later reopening.
    outra->connect(origem(), reopenLoginTimeoutSeconds);
    outra->reopenWith(std::move(origem));
    return outra;
}

// The session is gone with the connection: what was prepared and begun in it goes too. An
// adopted handle stays its owner's.
void DatabaseConnection::letGoOfHandle()
{
    auto guard = lock();
    inTransaction_ = false;
    if (ownConnection_) {
        // handle_ is a copy of the handle in ownConnection_, so it is cleared before that is
        // freed. The connection goes before its environment because ODBC does not free an
        // environment that still has connections.
        handle_ = SQL_NULL_HANDLE;
        preparedStatements_.forget();
        ownConnection_.reset();
        ownEnvironment_.reset();
    } else {
        releaseForeignHandle();
    }
}

void DatabaseConnection::close()
{
    closeQueries();
    letGoOfHandle();
}

// The host's session goes on without us: what we prepared in it is freed there.
void DatabaseConnection::releaseForeignHandle()
{
    if (handle_ != SQL_NULL_HANDLE)
        preparedStatements_.release(handle_);
    else
        preparedStatements_.forget();
    handle_ = SQL_NULL_HANDLE;
}

void DatabaseConnection::adopt(SQLHDBC handle)
{
    auto guard = lock();
    // Detection throws when the driver cannot name its product, and handle_ is then not set.
    dialect_ = detectDialect(handle);
    handle_ = handle;
    preparedStatements_.forget();
}

SqlDialect DatabaseConnection::detectDialect(SQLHDBC handle)
{
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    // The buffer size is given in bytes, as SQLGetInfoW expects, not in characters. Any product
    // whose name lacks "PostgreSQL" is treated as Oracle.
    const SQLRETURN rc = SQLGetInfoW(handle, SQL_DBMS_NAME, name, sizeof(name), &length);
    checkOdbc(rc, SQL_HANDLE_DBC, handle, "SQLGetInfo");
    const QString dbms = QString::fromUtf16(reinterpret_cast<const char16_t *>(name));
    return dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) ? SqlDialect::PostgreSQL : SqlDialect::Oracle;
}

QStringList DatabaseConnection::params() const
{
    auto guard = lock();
    return params_;
}

void DatabaseConnection::setParams(const QStringList &lines)
{
    auto guard = lock();
    if (handle_ != SQL_NULL_HANDLE)
        throw DatabaseError(QStringLiteral("Não é possível alterar os parâmetros de uma conexão aberta"));
    params_ = lines;
}

// The first matching line wins, and everything after its first "=" is the value, untrimmed:
// "Opt=a=b" gives "a=b", and "Opt = x" gives " x".
QString DatabaseConnection::param(const QString &name) const
{
    auto guard = lock();
    for (const QString &line : params_)
        if (nameOfLine(line).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1);
    return {};
}

void DatabaseConnection::registerQuery(Query *query)
{
    std::lock_guard guard(queriesMutex_);
    openQueries_.insert(query);
}

void DatabaseConnection::unregisterQuery(Query *query)
{
    std::lock_guard guard(queriesMutex_);
    openQueries_.erase(query);
}

void DatabaseConnection::closeQueries()
{
    std::set<Query *> queries;
    {
        std::lock_guard guard(queriesMutex_);
        // The set is emptied under the mutex but the queries are closed outside it: the mutex is
        // not recursive, so a query calling unregisterQuery() while closing would block on it.
        queries.swap(openQueries_);
    }
    for (Query *query : queries)
        query->close();
}

StatementResult DatabaseConnection::run(const ParsedSql &statement, const std::vector<Variant> &values, bool readRows)
{
    if (observer_) {
        const PreparedStatements::Statement observed{&statement, values};
        observer_(Observed::RoundTrip, {&observed, 1}, readRows);
    }
    // Counted before the statement runs, so a failing one counts too.
    ++statements_;
    ++roundTrips_;
    if (!inTransaction_)
        ++commits_;
    if (dialect_ == SqlDialect::PostgreSQL)
        return preparedStatements_.run(handle_, statement, values, readRows, inTransaction_);
    return runOdbcStatement(handle_, statement.text, values, readRows);
}

// Three statements outside a transaction count as 3 statements, 1 round trip and 1 commit on
// PostgreSQL, but as 3 of each elsewhere. A single statement goes through run(), and an empty list
// gives an empty result.
std::vector<StatementResult> DatabaseConnection::runTogether(const std::vector<PreparedStatements::Statement> &statements)
{
    if (dialect_ != SqlDialect::PostgreSQL || statements.size() < 2) {
        std::vector<StatementResult> results;
        for (const PreparedStatements::Statement &statement : statements)
            results.push_back(run(*statement.parsed, statement.values, true));
        return results;
    }
    if (observer_)
        observer_(Observed::RoundTrip, statements, true);
    statements_ += statements.size();
    ++roundTrips_;
    if (!inTransaction_)
        ++commits_;   // one text: the server runs it as one transaction
    return preparedStatements_.runTogether(handle_, statements, inTransaction_);
}

void DatabaseConnection::setObserver(Observer observer)
{
    auto guard = lock();
    observer_ = std::move(observer);
}

void DatabaseConnection::beginTransaction()
{
    if (!isConnected())
        throw DatabaseError(QStringLiteral("A conexão %1 não está aberta").arg(aliasName_));
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("Já existe uma transação aberta na conexão %1").arg(aliasName_));
    checkOdbc(SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, handle_, "SQLSetConnectAttr");
    // Set only once the driver has accepted manual commit, so a failure above leaves no
    // transaction marked as open.
    inTransaction_ = true;
    if (observer_)
        observer_(Observed::Begin, {}, false);
}

void DatabaseConnection::endTransaction(bool commit)
{
    if (!inTransaction_)
        return;
    // Cleared first, so whatever fails below, a second call does nothing and a new transaction can
    // begin.
    inTransaction_ = false;
    if (!isConnected())
        return;
    if (observer_)
        observer_(commit ? Observed::Commit : Observed::Rollback, {}, false);
    const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, handle_, SQLSMALLINT(commit ? SQL_COMMIT : SQL_ROLLBACK));
    // Back to one commit per statement, whatever the end of the transaction gave.
    const SQLRETURN restored = SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT,
                                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    checkOdbc(ended, SQL_HANDLE_DBC, handle_, commit ? "SQLEndTran(COMMIT)" : "SQLEndTran(ROLLBACK)");
    checkOdbc(restored, SQL_HANDLE_DBC, handle_, "SQLSetConnectAttr");
    if (commit)
        ++commits_;
}
