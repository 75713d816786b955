/*
 * Holds an SQL text with named values, runs it on the connection its alias names and keeps the
 * rows in memory for reading by column name or index. Running closes the old result, takes the
 * connection's lock, has the text parsed, gathers the values in marker order and stores what comes
 * back. A query with an open result is registered with its connection until close(), which
 * changing the text, running again and destruction all go through.
 */
#include "db/Query.h"

#include "db/DatabaseConnection.h"

#include <algorithm>

Query::Query(const QString &databaseName) : databaseName_(databaseName) {}

Query::Query(const QString &databaseName, const QString &sql) : databaseName_(databaseName), sql_(sql) {}

// Closing unregisters the query, so the connection is not left with a pointer to a destroyed
// object.
Query::~Query()
{
    close();
}

void Query::setSql(const QString &sql)
{
    close();
    sql_ = sql;
}

void Query::add(const QString &line)
{
    close();
    if (!sql_.isEmpty())
        sql_ += QLatin1Char('\n');
    sql_ += line;
}

// Names are stored trimmed and in upper case, so " id " and "ID" are the same parameter. Binding
// again replaces the value, and values survive close() and setSql().
void Query::bind(const QString &name, const Variant &value)
{
    binds_[name.trimmed().toUpper()] = value;
}

void Query::open()
{
    run(true);
}

void Query::exec()
{
    run(false);
}

namespace {

void requireConnected(const DatabaseConnection &connection, const QString &databaseName)
{
    if (!connection.isConnected())
        throw DatabaseError(QStringLiteral("A conexão %1 não está aberta").arg(databaseName));
}

} // namespace

void Query::run(bool readRows)
{
    // Closing first means that a run that fails leaves the query empty, not showing its previous
    // rows.
    close();
    DatabaseConnection &connection = DatabaseConnection::byAlias(databaseName_);
    // Held until the result is kept, so the connection check, the run and the registration happen
    // under one lock.
    auto guard = connection.lock();
    requireConnected(connection, databaseName_);
    const ParsedSql parsed = connection.driverText(sql_);
    keep(connection.run(parsed, valuesFor(parsed), readRows), connection, readRows);
}

void Query::openTogether(std::initializer_list<std::reference_wrapper<Query>> queries)
{
    openTogether(std::vector<std::reference_wrapper<Query>>(queries));
}

// Sends the queries as one batch when they share an alias, and otherwise, or when the batch fails,
// opens them one by one.
void Query::openTogether(const std::vector<std::reference_wrapper<Query>> &queries)
{
    if (queries.empty())
        return;
    const QString &alias = queries.begin()->get().databaseName_;
    const bool oneAlias = std::all_of(queries.begin(), queries.end(), [&alias](const Query &query) {
        return query.databaseName_.compare(alias, Qt::CaseInsensitive) == 0;
    });
    if (oneAlias) {
        DatabaseConnection &connection = DatabaseConnection::byAlias(alias);
        auto guard = connection.lock();
        try {
            requireConnected(connection, alias);
            std::vector<ParsedSql> parsed;
            // The statements point into this vector, so it must not reallocate while it is filled.
            parsed.reserve(queries.size());
            std::vector<PreparedStatements::Statement> statements;
            for (Query &query : queries) {
                query.close();
                parsed.push_back(connection.driverText(query.sql_));
                statements.push_back({&parsed.back(), query.valuesFor(parsed.back())});
            }
            std::vector<StatementResult> results = connection.runTogether(statements);
            // Relies on one result per query, in the same order.
            auto result = results.begin();
            for (Query &query : queries)
                query.keep(std::move(*result++), connection, true);
            return;
        } catch (const DatabaseError &) {
            // Below, each query meets its own error.
        }
    }
    // The batch's lock is released by now. Every query runs again from the first, and an error
    // here reaches the caller and leaves the later ones unopened.
    for (Query &query : queries)
        query.open();
}

// Follows the order of parsed.names, so a name listed twice yields its value twice. A name never
// bound raises before anything is sent.
std::vector<Variant> Query::valuesFor(const ParsedSql &parsed) const
{
    std::vector<Variant> values;
    values.reserve(parsed.names.size());
    for (const QString &name : parsed.names) {
        const auto bound = binds_.find(name);
        if (bound == binds_.end())
            throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor").arg(name));
        values.push_back(bound->second);
    }
    return values;
}

void Query::keep(StatementResult &&result, DatabaseConnection &connection, bool readRows)
{
    rowsAffected_ = result.rowsAffected;
    // exec() keeps only the row count: the query stays inactive and unregistered.
    if (!readRows)
        return;
    columns_ = std::move(result.columns);
    rows_ = std::move(result.rows);
    current_ = 0;
    active_ = true;
    registeredWith_ = &connection;
    connection.registerQuery(this);
}

void Query::setResult(std::vector<ColumnInfo> columns, std::vector<std::vector<Variant>> rows)
{
    // Checked before close(), so a row of the wrong width raises and leaves the current result
    // untouched.
    for (const std::vector<Variant> &row : rows)
        if (row.size() != columns.size())
            throw DatabaseError(QStringLiteral("Linha com %1 valores para %2 colunas").arg(row.size()).arg(columns.size()));
    close();
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    active_ = true;
}

// Can be repeated without effect. The text, the bound values and rowsAffected_ are kept.
void Query::close()
{
    if (registeredWith_) {
        registeredWith_->unregisterQuery(this);
        registeredWith_ = nullptr;
    }
    active_ = false;
    columns_.clear();
    rows_.clear();
    current_ = 0;
}

void Query::next()
{
    // Stops one past the last row, where value() gives null.
    if (current_ < rows_.size())
        ++current_;
}

void Query::moveTo(qsizetype row)
{
    // With 3 rows, -1 goes to row 0 and 10 goes to 3, the position past the end.
    current_ = std::size_t(std::clamp<qsizetype>(row, 0, qsizetype(rows_.size())));
}

int Query::columnIndex(const QString &name) const
{
    // When several columns share a name, the first one wins.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool Query::hasField(const QString &name) const
{
    return columnIndex(name) >= 0;
}

Variant Query::field(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return value(index);
}

Variant Query::value(int column) const
{
    // The column is checked before the row, so a wrong index raises even when there is no current
    // row.
    if (column < 0 || std::size_t(column) >= columns_.size())
        throw DatabaseError(QStringLiteral("Coluna %1 não existe").arg(column));
    if (current_ >= rows_.size())
        return Variant(Variant::null);
    return rows_[current_][std::size_t(column)];
}

QStringList Query::columnNames() const
{
    QStringList names;
    for (const ColumnInfo &column : columns_)
        names << column.name;
    return names;
}
