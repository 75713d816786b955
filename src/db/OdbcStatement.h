#pragma once

#include "core/Variant.h"
#include "db/Query.h"

#include <sql.h>

#include <vector>

// The result of running one statement through ODBC.
struct StatementResult {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Variant>> rows;
    qint64 rowsAffected = -1;
};

// How real values are handed to the driver: as doubles (typed float8 in the statement), or as
// their shortest decimal text, untyped, for parameters whose type the statement declares.
enum class RealBinding { Double, Decimal };

// Runs `sql` (with `?` markers) on the connection handle, binding `values` in marker order,
// reading every row when `readRows` is set. The ODBC statement is freed before returning.
StatementResult runOdbcStatement(SQLHDBC connection, const QString &sql, const std::vector<Variant> &values,
                                 bool readRows, RealBinding reals = RealBinding::Double);
