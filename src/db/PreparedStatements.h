#pragma once

#include "core/Variant.h"
#include "db/OdbcStatement.h"
#include "db/SqlParameters.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <sql.h>

#include <span>
#include <unordered_map>
#include <vector>

// The statements a PostgreSQL session keeps prepared for the station. PostgreSQL parses and
// plans a statement sent as text each time it runs, which for most of the station's queries
// costs more than running them (the ERP's own database keeps such plans by itself). A query or
// data statement that runs a second time with the same kinds of values is prepared once
// (PREPARE) and from then on runs as EXECUTE, its values bound by the driver exactly as before.
// Statements the server will not prepare, and every statement when the driver cannot bind
// values to EXECUTE, run as text.
// A failed statement inside a transaction may end the transaction, so PREPARE runs only outside
// one: statements seen inside a transaction are prepared before the next statement outside.
// Not thread-safe: the connection that owns it is held while it is used.
class PreparedStatements {
public:
    StatementResult run(SQLHDBC connection, const ParsedSql &statement, const std::vector<Variant> &values,
                        bool readRows, bool inTransaction);

    // A statement of a batch: its text and its values in marker order.
    struct Statement {
        const ParsedSql *parsed = nullptr;
        std::vector<Variant> values;
    };
    // Runs the statements in one round trip, each prepared or as text as run() would choose,
    // and returns their results (rows read where there are any).
    std::vector<StatementResult> runTogether(SQLHDBC connection, const std::vector<Statement> &statements,
                                             bool inTransaction);
    // The session changed or ended: what was prepared there is gone.
    void forget();
    // The session stays with its owner: what was prepared there is deallocated, then forgotten.
    void release(SQLHDBC connection);
    qsizetype preparedCount() const { return names_.size(); }

    static constexpr qsizetype maximumPrepared = 256;

private:
    enum class DriverSupport { Unknown, Yes, No };
    struct Pending {
        QString numberedText;
        QString types;
    };

    BatchedText textToRun(const ParsedSql &statement, std::span<const Variant> values, const QString &name) const;
    QString preparedName(SQLHDBC connection, const ParsedSql &statement, const std::vector<Variant> &values,
                         bool outsideTransaction);
    bool isWorthPreparing(const QString &key, const QString &text);
    void preparePending(SQLHDBC connection);
    QString prepare(SQLHDBC connection, const QString &key, const Pending &statement);
    bool driverBindsExecuteValues(SQLHDBC connection);
    QString nextName();
    const std::vector<ColumnInfo> *knownColumns(const QString &name) const;
    void remember(const QString &name, const StatementResult &result);

    DriverSupport support_ = DriverSupport::Unknown;
    QHash<QString, QString> names_;    // statement key -> name of its prepared statement
    QHash<QString, int> runsAsText_;   // statement key -> runs as text so far
    QHash<QString, Pending> pending_;  // seen inside a transaction, to prepare outside
    QSet<QString> refused_;            // statement keys that are not prepared: refused, or not a query
    // prepared name -> the columns of its result, described by the driver on its first run
    std::unordered_map<QString, std::vector<ColumnInfo>> columns_;
    int lastNumber_ = 0;
};
