#pragma once

#include <QString>

#include <vector>

// Cuts SQL text into the parts that statement rewriting must tell apart: plain code, string
// literals ('it''s'), quoted identifiers ("Data") and comments (-- line, /* block */).
// Only code is ever rewritten; the other parts are kept byte for byte.
struct SqlSegment {
    enum class Kind { Code, StringLiteral, QuotedIdentifier, LineComment, BlockComment };
    Kind kind;
    QString text;

    bool isComment() const { return kind == Kind::LineComment || kind == Kind::BlockComment; }
};

std::vector<SqlSegment> splitSql(const QString &sql);

// Joins segments back into text, passing each code segment through `rewrite`.
template <typename Rewrite>
QString rewriteSqlCode(const QString &sql, Rewrite rewrite)
{
    QString result;
    result.reserve(sql.size());
    for (const SqlSegment &segment : splitSql(sql))
        result += segment.kind == SqlSegment::Kind::Code ? rewrite(segment.text) : segment.text;
    return result;
}
