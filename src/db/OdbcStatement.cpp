/*
 * Runs SQL text on an ODBC connection and brings its results back as Variants. Both entry points
 * build a BoundStatement, which prepares the text, copies the values into buffers it owns and
 * executes; readResult then turns the result the statement stands on into a StatementResult. A
 * single run reads one result, while a batch joins its texts into one and walks the results with
 * SQLMoreResults, pairing them with the statements by position. Binding has to come before
 * execution, and the buffers must stay in place until then, because the driver keeps only their
 * addresses.
 */
#include "db/OdbcStatement.h"

#include "db/OdbcHandle.h"

#include <sqlext.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Keeps the buffers of the bound parameters alive until the statement has run.
struct ParameterBuffer {
    std::u16string text;
    std::string decimal;
    SQLBIGINT integer = 0;
    double real = 0.0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    QByteArray bytes;
    // Byte length of variable-length data, or SQL_NULL_DATA for a null. Fixed-size types leave it
    // at 0, since the driver knows their size from the C type.
    SQLLEN indicator = 0;
};

SQL_TIMESTAMP_STRUCT toTimestamp(const DateTime &value)
{
    const QDate date = value.toQDate();
    const QTime time = value.toQTime();
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(date.year());
    ts.month = SQLUSMALLINT(date.month());
    ts.day = SQLUSMALLINT(date.day());
    ts.hour = SQLUSMALLINT(time.hour());
    ts.minute = SQLUSMALLINT(time.minute());
    ts.second = SQLUSMALLINT(time.second());
    // ODBC counts the fraction in billionths of a second, so 250 ms becomes 250000000.
    ts.fraction = SQLUINTEGER(time.msec()) * 1000000u;
    return ts;
}

DateTime fromTimestamp(const SQL_TIMESTAMP_STRUCT &ts)
{
    // Digits below a millisecond are cut, not rounded: a fraction of 123999999 gives 123 ms.
    return DateTime::fromParts(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u));
}

// The shortest text that reads back as the same double ("19.58", "100500", "1e+20").
std::string shortestDecimal(double value)
{
    // The shortest form of a double fits easily in 64 characters. to_chars writes no terminator,
    // so the returned end marks the length.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, error == std::errc() ? end : text);
}

// Copies the value into `buffer`, picks the C and SQL types that describe it and registers the
// buffer's address. The driver reads data and length at SQLExecute, not here, so `buffer` must
// stay alive and unmoved until then.
void bindParameter(SQLHSTMT statement, SQLUSMALLINT position, const Variant &value, RealBinding reals,
                   ParameterBuffer &buffer)
{
    // These defaults serve a null as they stand: the indicator alone carries it, and no data
    // pointer is needed.
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;

    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        buffer.indicator = SQL_NULL_DATA;
        break;
    case Variant::Type::Boolean:
    case Variant::Type::Integer:
    case Variant::Type::Int64:
        // A boolean travels as 1 or 0 in the same 64-bit integer as the whole numbers.
        buffer.integer = value.type() == Variant::Type::Boolean ? (value.toBool() ? 1 : 0) : value.toInt64();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        columnSize = 19;
        data = &buffer.integer;
        break;
    case Variant::Type::Real:
        buffer.real = value.toDouble();
        // Infinity and NaN have no decimal digits, so they go as doubles even when decimals are
        // asked for.
        if (reals == RealBinding::Decimal && std::isfinite(buffer.real)) {
            buffer.decimal = shortestDecimal(buffer.real);
            buffer.indicator = SQLLEN(buffer.decimal.size());
            cType = SQL_C_CHAR;
            sqlType = SQL_NUMERIC;
            columnSize = buffer.decimal.size();
            data = buffer.decimal.data();
            bufferLength = buffer.indicator;
            break;
        }
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        columnSize = 15;
        data = &buffer.real;
        break;
    case Variant::Type::DateTime:
        buffer.timestamp = toTimestamp(value.toDateTime());
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss.fff", whose three fractional digits are declared
        // next.
        columnSize = 23;
        digits = 3;
        data = &buffer.timestamp;
        bufferLength = sizeof(buffer.timestamp);
        break;
    case Variant::Type::Text:
        buffer.text = value.toString().toStdU16String();
        // The indicator counts bytes, the column size UTF-16 units: "abcd" gives 8 and 4.
        buffer.indicator = SQLLEN(buffer.text.size() * sizeof(char16_t));
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        // Empty text declares a size of 1, because a driver may refuse 0; the indicator of 0 still
        // makes the value empty rather than null.
        columnSize = std::max<SQLULEN>(1, buffer.text.size());
        data = buffer.text.data();
        bufferLength = buffer.indicator;
        break;
    case Variant::Type::Bytes:
        buffer.bytes = value.toBytes();
        buffer.indicator = buffer.bytes.size();
        cType = SQL_C_BINARY;
        sqlType = SQL_LONGVARBINARY;
        columnSize = std::max<SQLULEN>(1, buffer.bytes.size());
        data = buffer.bytes.data();
        bufferLength = buffer.indicator;
        break;
    }
    const SQLRETURN rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, data,
                                          bufferLength, &buffer.indicator);
    checkOdbc(rc, SQL_HANDLE_STMT, statement, "SQLBindParameter");
}

// A type name that cannot be read comes back empty instead of raising, so it does not spoil a
// result that is otherwise readable.
QString columnTypeName(SQLHSTMT statement, SQLUSMALLINT column)
{
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!odbcSucceeded(SQLColAttributeW(statement, column, SQL_DESC_TYPE_NAME, name, sizeof(name), &length, nullptr)))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(name));
}

SQLSMALLINT columnCount(SQLHSTMT statement)
{
    SQLSMALLINT count = 0;
    checkOdbc(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
    return count;
}

// Asks the driver for the name, type and type name of each column, which takes two calls per
// column, unless `known` can stand in for them.
std::vector<ColumnInfo> describeColumns(SQLHSTMT statement, const std::vector<ColumnInfo> *known)
{
    const SQLSMALLINT count = columnCount(statement);
    // Only the number of columns is compared, so the caller must pass columns that belong to this
    // same statement.
    if (known && known->size() == std::size_t(count))
        return *known;
    std::vector<ColumnInfo> columns;
    // ODBC numbers result columns from 1.
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        checkOdbc(SQLDescribeColW(statement, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits,
                                  &nullable),
                  SQL_HANDLE_STMT, statement, "SQLDescribeCol");
        columns.push_back({QString::fromUtf16(reinterpret_cast<const char16_t *>(name), nameLength), type,
                           columnTypeName(statement, i)});
    }
    return columns;
}

// Reads a long value in pieces: character data as UTF-16, binary data as bytes.
QByteArray readChunks(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, bool &isNull)
{
    QByteArray all;
    char chunk[4096];
    // For character data the driver ends every piece with a terminator, which takes up room in the
    // chunk but is not part of the value.
    const std::size_t terminator = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, cType, chunk, sizeof(chunk), &indicator);
        // Reached when an earlier call already delivered the last piece of the value.
        if (rc == SQL_NO_DATA)
            break;
        checkOdbc(rc, SQL_HANDLE_STMT, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return {};
        }
        const std::size_t room = sizeof(chunk) - terminator;
        // SQL_SUCCESS_WITH_INFO can also carry an unrelated warning, so the length decides. The
        // indicator holds what was left before this call, or SQL_NO_TOTAL when the driver cannot
        // tell.
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || std::size_t(indicator) > room);
        // A cut piece fills the whole room, rounded down to whole characters; the last piece is as
        // long as the indicator says. A binary value of 10000 bytes arrives as 4096, 4096 and
        // 1808.
        all.append(chunk, qsizetype(truncated ? room - (room % std::max<std::size_t>(terminator, 1)) : std::size_t(indicator)));
        if (!truncated)
            break;
    }
    isNull = false;
    return all;
}

// Reads a fixed-size value with a single call and returns false for a null, in which case `value`
// holds nothing of the column.
template <typename T>
bool readFixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, T &value)
{
    SQLLEN indicator = 0;
    checkOdbc(SQLGetData(statement, column, cType, &value, sizeof(T), &indicator), SQL_HANDLE_STMT, statement,
              "SQLGetData");
    return indicator != SQL_NULL_DATA;
}

// Chooses the C type to fetch from the column's SQL type. Each column can be read once per row,
// since SQLGetData consumes it.
Variant readValue(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: {
        // The small integer types share one 64-bit read and are then narrowed to int, which holds
        // their range.
        SQLBIGINT value = 0;
        return readFixed(statement, column, SQL_C_SBIGINT, value) ? Variant(int(value)) : Variant(Variant::null);
    }
    case SQL_BIGINT: {
        SQLBIGINT value = 0;
        return readFixed(statement, column, SQL_C_SBIGINT, value) ? Variant(qint64(value)) : Variant(Variant::null);
    }
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: {
        double value = 0;
        return readFixed(statement, column, SQL_C_DOUBLE, value) ? Variant(value) : Variant(Variant::null);
    }
    // A plain date is fetched as a timestamp too, with its time at midnight.
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT value{};
        return readFixed(statement, column, SQL_C_TYPE_TIMESTAMP, value) ? Variant(fromTimestamp(value))
                                                                         : Variant(Variant::null);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        bool isNull = false;
        QByteArray bytes = readChunks(statement, column, SQL_C_BINARY, isNull);
        return isNull ? Variant(Variant::null) : Variant(bytes);
    }
    // Any other type is fetched as text, converted by the driver.
    default: {
        bool isNull = false;
        const QByteArray utf16 = readChunks(statement, column, SQL_C_WCHAR, isNull);
        if (isNull)
            return Variant(Variant::null);
        // The byte array's size is halved to count UTF-16 units.
        return Variant(QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()),
                                          utf16.size() / qsizetype(sizeof(char16_t))));
    }
    }
}

// The ODBC statement with its text prepared and its values bound; the buffers live as long as it.
class BoundStatement {
public:
    // If preparing fails the constructor throws, and handle_, already built by then, still frees
    // the statement.
    BoundStatement(SQLHDBC connection, const QString &sql) : handle_(SQL_HANDLE_STMT, connection)
    {
        std::u16string text = sql.toStdU16String();
        checkOdbc(SQLPrepareW(get(), reinterpret_cast<SQLWCHAR *>(text.data()), SQLINTEGER(text.size())),
                  SQL_HANDLE_STMT, get(), "SQLPrepare");
    }

    // May be called several times: positions continue from the buffers already held. After a
    // statement with two values, the next one's first value takes position 3.
    void bind(std::span<const Variant> values, RealBinding reals)
    {
        for (const Variant &value : values) {
            buffers_.emplace_back();
            bindParameter(get(), SQLUSMALLINT(buffers_.size()), value, reals, buffers_.back());
        }
    }

    SQLRETURN execute()
    {
        const SQLRETURN rc = SQLExecute(get());
        // SQL_NO_DATA is no failure: it is how ODBC reports an UPDATE or DELETE that touched no
        // rows.
        if (!odbcSucceeded(rc) && rc != SQL_NO_DATA)
            throw odbcError(SQL_HANDLE_STMT, get(), QStringLiteral("Falha ao executar o comando"));
        return rc;
    }

    SQLHSTMT get() const { return handle_.get(); }

private:
    OdbcHandle handle_;
    // A deque, because adding at its end leaves the existing elements where they are; a vector
    // would move them as it grows and leave the driver with stale addresses.
    std::deque<ParameterBuffer> buffers_;
};

// The result the statement stands on (`rc`: what executing it, or moving to it, returned).
StatementResult readResult(SQLHSTMT statement, SQLRETURN rc, bool readRows, const std::vector<ColumnInfo> *known)
{
    StatementResult result;
    // Stays at -1 when the driver gives no row count.
    SQLLEN affected = -1;
    if (rc != SQL_NO_DATA && odbcSucceeded(SQLRowCount(statement, &affected)))
        result.rowsAffected = affected;
    else if (rc == SQL_NO_DATA)
        result.rowsAffected = 0;

    if (!readRows || rc == SQL_NO_DATA)
        return result;
    result.columns = describeColumns(statement, known);
    // A statement without result columns, such as an INSERT, has no cursor to fetch from.
    if (result.columns.empty())
        return result;
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            break;
        checkOdbc(fetched, SQL_HANDLE_STMT, statement, "SQLFetch");
        std::vector<Variant> row;
        row.reserve(result.columns.size());
        // Columns are read from left to right, the order every driver supports for SQLGetData.
        for (std::size_t c = 0; c < result.columns.size(); ++c)
            row.push_back(readValue(statement, SQLUSMALLINT(c + 1), result.columns[c].sqlType));
        result.rows.push_back(std::move(row));
    }
    return result;
}

// A statement's text as one part of a batch: no closing semicolon, and a line comment at its
// end cannot reach the separator.
QString batchPart(const QString &sql)
{
    QString part = sql.trimmed();
    // Trimming after each cut also removes semicolons set apart by spaces: "select 1; ;" becomes
    // "select 1".
    while (part.endsWith(QLatin1Char(';')))
        part = part.chopped(1).trimmed();
    return part;
}

} // namespace

StatementResult runOdbcStatement(SQLHDBC connection, const QString &sql, const std::vector<Variant> &values,
                                 bool readRows, RealBinding reals, const std::vector<ColumnInfo> *columns)
{
    BoundStatement statement(connection, sql);
    statement.bind(values, reals);
    const SQLRETURN rc = statement.execute();
    StatementResult result = readResult(statement.get(), rc, readRows, columns);
    // A cursor is open only when there were result columns; closing one that is not open is an
    // error in ODBC.
    if (readRows && !result.columns.empty())
        SQLCloseCursor(statement.get());
    return result;
}

std::vector<StatementResult> runOdbcBatch(SQLHDBC connection, const std::vector<BatchedText> &statements)
{
    QStringList parts;
    for (const BatchedText &statement : statements)
        parts << batchPart(statement.sql);
    // The line break before each semicolon ends a trailing "--" comment, which would otherwise
    // swallow the separator.
    BoundStatement batch(connection, parts.join(QStringLiteral("\n;\n")));
    for (const BatchedText &statement : statements)
        batch.bind(statement.values, statement.reals);

    std::vector<StatementResult> results;
    SQLRETURN rc = batch.execute();
    for (;;) {
        // The results read so far give the index of the statement now being read. The bound check
        // covers a batch that returns more results than it has statements.
        const std::vector<ColumnInfo> *known = results.size() < statements.size() ? statements[results.size()].columns : nullptr;
        results.push_back(readResult(batch.get(), rc, true, known));
        // Moving on discards the current result, so its rows have to be read before this call.
        rc = SQLMoreResults(batch.get());
        if (rc == SQL_NO_DATA)
            break;
        if (!odbcSucceeded(rc))
            throw odbcError(SQL_HANDLE_STMT, batch.get(), QStringLiteral("Falha ao executar o comando"));
    }
    // Results are matched by position alone, so a different count means none can be assigned with
    // certainty.
    if (results.size() != statements.size())
        throw DatabaseError(QStringLiteral("O lote de %1 comandos devolveu %2 resultados")
                                .arg(statements.size())
                                .arg(results.size()));
    return results;
}
