#pragma once

#include "core/Variant.h"
#include "db/Query.h"

#include <sql.h>

#include <span>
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

// One statement of a batch: its text (with `?` markers), its values in marker order, and how
// its real values are handed to the driver.
struct BatchedText {
    QString sql;
    std::span<const Variant> values;
    RealBinding reals = RealBinding::Double;
    const std::vector<ColumnInfo> *columns = nullptr;   // the result's columns, when known
};

// Runs the statements as one text in one round trip (PostgreSQL runs them in order and stops at
// the first that fails, which raises) and returns the result of each, its rows read when it has
// any. The ODBC statement is freed before returning.
std::vector<StatementResult> runOdbcBatch(SQLHDBC connection, const std::vector<BatchedText> &statements);

// Runs `sql` (with `?` markers) on the connection handle, binding `values` in marker order,
// reading every row when `readRows` is set. The ODBC statement is freed before returning.
// `columns`, when given, are the result's columns as an earlier run described them: the driver is
// then asked only how many there are.
StatementResult runOdbcStatement(SQLHDBC connection, const QString &sql, const std::vector<Variant> &values,
                                 bool readRows, RealBinding reals = RealBinding::Double,
                                 const std::vector<ColumnInfo> *columns = nullptr);
