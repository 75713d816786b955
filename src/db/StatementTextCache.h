#pragma once

#include "db/SqlDialect.h"
#include "db/SqlParameters.h"

#include <QHash>
#include <QString>

// The driver text of each statement text a connection has run: the statement adapted to the
// database's dialect with its `:name` parameters turned into markers. The station runs the same
// few dozen texts for every box, so each is worked out once. Not thread-safe: the connection
// that owns it is held while it is used.
class StatementTextCache {
public:
    explicit StatementTextCache(qsizetype capacity = 512) : capacity_(capacity) {}

    const ParsedSql &driverText(const QString &sql, SqlDialect dialect);
    void clear() { texts_.clear(); }
    qsizetype size() const { return texts_.size(); }

private:
    qsizetype capacity_;
    SqlDialect dialect_ = SqlDialect::Oracle;
    QHash<QString, ParsedSql> texts_;
};
