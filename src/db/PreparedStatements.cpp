#include "db/PreparedStatements.h"

#include "db/DatabaseError.h"
#include "db/OdbcHandle.h"
#include "db/SqlLexer.h"

#include <sqlext.h>

#include <optional>
#include <utility>

namespace {

constexpr qsizetype maximumTracked = 2048;

// PREPARE takes queries and data statements only.
bool isPreparableKind(const QString &sql)
{
    for (const SqlSegment &segment : splitSql(sql)) {
        if (segment.isComment())
            continue;
        if (segment.kind != SqlSegment::Kind::Code)
            return false;
        const QString code = segment.text.trimmed();
        if (code.isEmpty())
            continue;
        qsizetype length = 0;
        while (length < code.size() && code[length].isLetter())
            ++length;
        const QString keyword = code.left(length).toLower();
        return keyword == QLatin1String("select") || keyword == QLatin1String("insert") ||
               keyword == QLatin1String("update") || keyword == QLatin1String("delete") ||
               keyword == QLatin1String("with");
    }
    return false;
}

// The parameter types of the prepared statement: numbers with decimals as numeric (exact for the
// shortest text of the double, and a numeric key compared with a numeric value is found through
// its index, with a float8 only by converting every row), date-times as timestamp, everything
// else as an untyped literal that the server types from where it stands, as the driver writes
// it into a statement text. Binary values are not prepared.
std::optional<QString> parameterTypes(const std::vector<Variant> &values)
{
    QStringList types;
    for (const Variant &value : values) {
        switch (value.type()) {
        case Variant::Type::Real:
            types << QStringLiteral("numeric");
            break;
        case Variant::Type::DateTime:
            types << QStringLiteral("timestamp");
            break;
        case Variant::Type::Bytes:
            return std::nullopt;
        default:
            types << QStringLiteral("unknown");
        }
    }
    return types.join(QLatin1Char(','));
}

bool autocommitIsOn(SQLHDBC connection)
{
    SQLULEN mode = SQL_AUTOCOMMIT_ON;
    const SQLRETURN rc = SQLGetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
    return odbcSucceeded(rc) && mode == SQL_AUTOCOMMIT_ON;
}

QString executeText(const QString &name, std::size_t valueCount)
{
    if (valueCount == 0)
        return QStringLiteral("EXECUTE ") + name;
    QStringList markers;
    for (std::size_t i = 0; i < valueCount; ++i)
        markers << QStringLiteral("?");
    return QStringLiteral("EXECUTE %1(%2)").arg(name, markers.join(QStringLiteral(", ")));
}

bool isUnknownStatementName(const DatabaseError &error)
{
    return error.sqlState() == QLatin1String("26000");
}

} // namespace

StatementResult PreparedStatements::run(SQLHDBC connection, const ParsedSql &statement, const std::vector<Variant> &values,
                                        bool readRows, bool inTransaction)
{
    const bool outsideTransaction = !inTransaction && autocommitIsOn(connection);
    const QString name = preparedName(connection, statement, values, outsideTransaction);
    const BatchedText chosen = textToRun(statement, values, name);
    try {
        StatementResult result = runOdbcStatement(connection, chosen.sql, values, readRows, chosen.reals, chosen.columns);
        if (readRows && !name.isEmpty())
            remember(name, result);
        return result;
    } catch (const DatabaseError &error) {
        // Someone else's DEALLOCATE or DISCARD in this session: start over with the text.
        if (name.isEmpty() || !isUnknownStatementName(error))
            throw;
        forget();
        if (!outsideTransaction)
            throw;
        return runOdbcStatement(connection, statement.text, values, readRows);
    }
}

std::vector<StatementResult> PreparedStatements::runTogether(SQLHDBC connection, const std::vector<Statement> &statements,
                                                             bool inTransaction)
{
    const bool outsideTransaction = !inTransaction && autocommitIsOn(connection);
    std::vector<QString> names;
    std::vector<BatchedText> texts;
    names.reserve(statements.size());
    texts.reserve(statements.size());
    for (const Statement &statement : statements) {
        names.push_back(preparedName(connection, *statement.parsed, statement.values, outsideTransaction));
        texts.push_back(textToRun(*statement.parsed, statement.values, names.back()));
    }
    try {
        std::vector<StatementResult> results = runOdbcBatch(connection, texts);
        for (std::size_t i = 0; i < results.size(); ++i)
            if (!names[i].isEmpty())
                remember(names[i], results[i]);
        return results;
    } catch (const DatabaseError &error) {
        if (isUnknownStatementName(error))
            forget();
        throw;
    }
}

// How the statement runs: as EXECUTE of its prepared form `name`, or as its text when `name` is empty.
BatchedText PreparedStatements::textToRun(const ParsedSql &statement, std::span<const Variant> values,
                                          const QString &name) const
{
    if (name.isEmpty())
        return {statement.text, values, RealBinding::Double};
    return {executeText(name, values.size()), values, RealBinding::Decimal, knownColumns(name)};
}

// The name of the statement's prepared form (preparing it when it is worth it); empty when it
// runs as text.
QString PreparedStatements::preparedName(SQLHDBC connection, const ParsedSql &statement,
                                         const std::vector<Variant> &values, bool outsideTransaction)
{
    const std::optional<QString> types = parameterTypes(values);
    if (!types)
        return {};
    if (outsideTransaction)
        preparePending(connection);

    const QString key = *types + QLatin1Char('\n') + statement.numberedText;
    QString name = names_.value(key);
    if (name.isEmpty() && isWorthPreparing(key, statement.text)) {
        const Pending toPrepare{statement.numberedText, *types};
        if (outsideTransaction)
            name = prepare(connection, key, toPrepare);
        else
            pending_.insert(key, toPrepare);
    }
    return name;
}

void PreparedStatements::forget()
{
    names_.clear();
    columns_.clear();
    runsAsText_.clear();
    pending_.clear();
    refused_.clear();
    support_ = DriverSupport::Unknown;
}

void PreparedStatements::release(SQLHDBC connection)
{
    for (const QString &name : std::as_const(names_)) {
        try {
            runOdbcStatement(connection, QStringLiteral("DEALLOCATE ") + name, {}, false);
        } catch (const DatabaseError &) {
            // gone already, or the session cannot run statements now: nothing left to free
        }
    }
    forget();
}

// Texts built with their values inside run once each: only a text seen before is prepared.
bool PreparedStatements::isWorthPreparing(const QString &key, const QString &text)
{
    if (refused_.contains(key) || pending_.contains(key) || names_.size() >= maximumPrepared)
        return false;
    if (runsAsText_.size() >= maximumTracked)
        runsAsText_.clear();
    if (refused_.size() >= maximumTracked)
        refused_.clear();
    if (!isPreparableKind(text)) {   // a CALL, say: not looked at again
        refused_.insert(key);
        return false;
    }
    return ++runsAsText_[key] >= 2;
}

void PreparedStatements::preparePending(SQLHDBC connection)
{
    if (pending_.isEmpty())
        return;
    const QHash<QString, Pending> pending = std::exchange(pending_, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        if (names_.size() < maximumPrepared)
            prepare(connection, it.key(), it.value());
}

QString PreparedStatements::prepare(SQLHDBC connection, const QString &key, const Pending &statement)
{
    if (!driverBindsExecuteValues(connection))
        return {};
    const QString name = nextName();
    const QString declared = statement.types.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(statement.types);
    try {
        runOdbcStatement(connection, QStringLiteral("PREPARE %1%2 AS %3").arg(name, declared, statement.numberedText), {},
                         false);
    } catch (const DatabaseError &) {
        // Say, a value whose type its place does not tell: the statement keeps running as text.
        refused_.insert(key);
        return {};
    }
    runsAsText_.remove(key);
    names_.insert(key, name);
    return name;
}

// A driver that prepares statements on the server itself cannot bind values to EXECUTE.
bool PreparedStatements::driverBindsExecuteValues(SQLHDBC connection)
{
    if (support_ != DriverSupport::Unknown)
        return support_ == DriverSupport::Yes;
    const QString name = nextName();
    support_ = DriverSupport::No;
    try {
        runOdbcStatement(connection, QStringLiteral("PREPARE %1 (unknown) AS SELECT $1::text AS valor").arg(name), {}, false);
        const StatementResult result = runOdbcStatement(connection, executeText(name, 1), {Variant(QStringLiteral("x"))}, true);
        if (result.rows.size() == 1 && result.rows.front().front().toString() == QLatin1String("x"))
            support_ = DriverSupport::Yes;
    } catch (const DatabaseError &) {
    }
    try {
        runOdbcStatement(connection, QStringLiteral("DEALLOCATE ") + name, {}, false);
    } catch (const DatabaseError &) {
    }
    return support_ == DriverSupport::Yes;
}

QString PreparedStatements::nextName()
{
    return QStringLiteral("estacao_%1").arg(++lastNumber_);
}

const std::vector<ColumnInfo> *PreparedStatements::knownColumns(const QString &name) const
{
    const auto found = columns_.find(name);
    return found == columns_.end() ? nullptr : &found->second;
}

// A prepared statement's result keeps its columns while the statement lives. A run that gave no
// result (no rows to read) leaves them to a later run.
void PreparedStatements::remember(const QString &name, const StatementResult &result)
{
    if (!result.columns.empty())
        columns_.try_emplace(name, result.columns);
}
