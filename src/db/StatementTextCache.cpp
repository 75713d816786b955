#include "db/StatementTextCache.h"

const ParsedSql &StatementTextCache::driverText(const QString &sql, SqlDialect dialect)
{
    if (dialect != dialect_) {
        texts_.clear();
        dialect_ = dialect;
    }
    if (const auto found = texts_.constFind(sql); found != texts_.constEnd())
        return *found;
    // Texts built with their values inside would fill it without end: start over when full.
    if (texts_.size() >= capacity_)
        texts_.clear();
    return *texts_.insert(sql, parseSqlParameters(adaptSql(sql, dialect)));
}
