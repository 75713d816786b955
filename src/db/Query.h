#pragma once

#include "core/Variant.h"

#include <sql.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class DatabaseConnection;
struct ParsedSql;
struct StatementResult;

// A column of a result as the database reports it.
struct ColumnInfo {
    QString name;
    SQLSMALLINT sqlType = 0;   // SQL_VARCHAR, SQL_NUMERIC, SQL_TYPE_TIMESTAMP, ...
    QString typeName;          // the database's own type name
};

// A statement created for the occasion on a connection alias: SQL text with `:name`
// parameters, typed binds, and the rows of its result read as Variants by column name.
// open() runs a query and reads all of its rows; exec() runs any other statement.
// The driver's statement is released before either returns, also after a failure.
class Query {
public:
    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    Query(const QString &databaseName, const QString &sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &databaseName() const { return databaseName_; }
    void setDatabaseName(const QString &name) { databaseName_ = name; }

    // The text; add() appends one line.
    void setSql(const QString &sql);
    void add(const QString &line);
    const QString &sql() const { return sql_; }
    void clearSql() { setSql({}); }

    // Binds by name (any case). The kind of the Variant chooses the database type:
    // text, integer, real, date-time, bytes; empty and null bind a NULL.
    void bind(const QString &name, const Variant &value);
    void bindText(const QString &name, const QString &value) { bind(name, Variant(value)); }
    void bindInteger(const QString &name, qint64 value) { bind(name, Variant(value)); }
    void bindReal(const QString &name, double value) { bind(name, Variant(value)); }
    void bindDateTime(const QString &name, DateTime value) { bind(name, Variant(value)); }
    void bindNull(const QString &name) { bind(name, Variant(Variant::null)); }
    void clearBinds() { binds_.clear(); }

    void open();
    void exec();
    void close();

    // Opens the queries (of one connection alias) in one round trip where the database allows
    // it, each reading its rows as open() would. When one of them fails, what the batch changed
    // is undone and they run again one by one, so that each reads or raises as it would alone;
    // a sequence read is not undone and takes a new value then.
    static void openTogether(std::initializer_list<std::reference_wrapper<Query>> queries);
    static void openTogether(const std::vector<std::reference_wrapper<Query>> &queries);
    bool isActive() const { return active_; }

    // Holds a result given in memory, as open() leaves one read from the database, for code
    // that reads rows without a database (the fuzzers of the label filling). Every row has one
    // value per column; raises DatabaseError otherwise.
    void setResult(std::vector<ColumnInfo> columns, std::vector<std::vector<Variant>> rows);

    // Row navigation over the rows read by open().
    qsizetype recordCount() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    bool eof() const { return current_ >= rows_.size(); }
    void first() { current_ = 0; }
    void next();
    void moveTo(qsizetype row);
    qsizetype currentRow() const { return qsizetype(current_); }

    // Values of the current row; column names match in any case.
    bool hasField(const QString &name) const;
    Variant field(const QString &name) const;
    Variant value(int column) const;
    const std::vector<ColumnInfo> &columns() const { return columns_; }
    QStringList columnNames() const;

    // Rows changed by the last exec() (or -1 when the database did not say).
    qint64 rowsAffected() const { return rowsAffected_; }

private:
    void run(bool readRows);
    std::vector<Variant> valuesFor(const ParsedSql &parsed) const;
    void keep(StatementResult &&result, DatabaseConnection &connection, bool readRows);
    int columnIndex(const QString &name) const;

    QString databaseName_;
    QString sql_;
    std::map<QString, Variant> binds_;   // key: name in upper case
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<Variant>> rows_;
    std::size_t current_ = 0;
    qint64 rowsAffected_ = -1;
    bool active_ = false;
    DatabaseConnection *registeredWith_ = nullptr;
};
