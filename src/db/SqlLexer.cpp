/*
 * Cuts SQL in one scan from left to right, where the first opening mark met decides the kind of a
 * part. A "--" inside a literal or a quote inside a comment therefore opens nothing, because the
 * scan resumes only past the end of that part. The segments joined in order give the input back
 * exactly, and empty text gives no segments.
 */
#include "db/SqlLexer.h"

namespace {

// Index just past a quoted run starting at `start` (a doubled quote is an escaped quote).
qsizetype endOfQuoted(const QString &sql, qsizetype start, QChar quote)
{
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                // Steps over both quotes: in 'it''s' the index goes from 3 to 5, and the run ends
                // at 7.
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote takes the rest of the text, so nothing after it is treated as code.
    return sql.size();
}

qsizetype endOfLineComment(const QString &sql, qsizetype start)
{
    // The newline is not part of the comment; it starts the next code segment.
    const qsizetype newline = sql.indexOf(QLatin1Char('\n'), start);
    return newline < 0 ? sql.size() : newline;
}

qsizetype endOfBlockComment(const QString &sql, qsizetype start)
{
    const qsizetype close = sql.indexOf(QLatin1String("*/"), start + 2);
    return close < 0 ? sql.size() : close + 2;
}

} // namespace

std::vector<SqlSegment> splitSql(const QString &sql)
{
    std::vector<SqlSegment> segments;
    qsizetype codeStart = 0;
    // Code is collected lazily from codeStart and pushed only when there is some, so no code
    // segment is empty and two never stand side by side.
    auto flushCode = [&](qsizetype end) {
        if (end > codeStart)
            segments.push_back({SqlSegment::Kind::Code, sql.mid(codeStart, end - codeStart)});
    };
    auto addSegment = [&](SqlSegment::Kind kind, qsizetype start, qsizetype end) {
        flushCode(start);
        segments.push_back({kind, sql.mid(start, end - start)});
        codeStart = end;
    };

    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        // Stays negative while no opening mark is found; the character then remains part of the
        // pending code.
        qsizetype end = -1;
        SqlSegment::Kind kind = SqlSegment::Kind::Code;
        if (c == QLatin1Char('\'')) {
            kind = SqlSegment::Kind::StringLiteral;
            end = endOfQuoted(sql, i, c);
        } else if (c == QLatin1Char('"')) {
            kind = SqlSegment::Kind::QuotedIdentifier;
            end = endOfQuoted(sql, i, c);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            kind = SqlSegment::Kind::LineComment;
            end = endOfLineComment(sql, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            kind = SqlSegment::Kind::BlockComment;
            end = endOfBlockComment(sql, i);
        }
        if (end < 0) {
            ++i;
            continue;
        }
        addSegment(kind, i, end);
        i = end;
    }
    flushCode(sql.size());
    return segments;
}
