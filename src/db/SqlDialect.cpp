/*
 * Rewrites Oracle statement text for PostgreSQL in successive passes over plain strings; text in
 * which a form does not occur comes through unchanged. The single-token replacements run on each
 * code segment by itself. The block and DELETE passes then take the whole text, because what they
 * match can span literals and comments, and they split it again where they must tell code from the
 * rest. The patterns are function-local statics, so each is built once and shared by later calls.
 */
#include "db/SqlDialect.h"

#include "db/SqlLexer.h"

#include <QRegularExpression>

namespace {

using Re = QRegularExpression;
constexpr auto caseless = Re::CaseInsensitiveOption;

QString replaceNextval(QString code)
{
    // The lookbehind stops a match from starting in the middle of a longer name, and at most one
    // schema prefix is taken: S.SEQ.NEXTVAL becomes nextval('S.SEQ'), while A.B.SEQ.NEXTVAL stays
    // as it is.
    static const Re nextval(QStringLiteral(R"((?<![\w$#.])([A-Za-z_][\w$#]*(?:\.[A-Za-z_][\w$#]*)?)\s*\.\s*NEXTVAL(?![\w$#]))"), caseless);
    return code.replace(nextval, QStringLiteral("nextval('\\1')"));
}

QString replaceSysdate(QString code)
{
    // The last lookahead skips a SYSDATE that already has a parenthesis, so adapting a text twice
    // does not add a second pair. T.SYSDATE is left alone as a column.
    static const Re sysdate(QStringLiteral(R"((?<![\w$#.])SYSDATE(?![\w$#])(?!\s*\())"), caseless);
    return code.replace(sysdate, QStringLiteral("sysdate()"));
}

QString replacePackageRoutines(const QString &code)
{
    static const Re routine(
        QStringLiteral(R"((?<![\w$#.])(?:XERMA|XERMA_PCP|XERMA_VEN|XERMA_MAT|XERMA_FIS|XERMA_PEC)\.(PKG_[\w$#]+)\.([A-Za-z_][\w$#]*)(?![\w$#.])(\s*\()?)"),
        caseless);
    // Built by hand because the replacement differs per match: a fixed replacement string could
    // not add "()" only where the third group is missing.
    QString out;
    qsizetype last = 0;
    for (auto it = routine.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        out += code.mid(last, match.capturedStart() - last);
        out += match.captured(1) + QLatin1Char('.') + match.captured(2);
        // The third group holds just the blanks and the opening parenthesis. The arguments
        // themselves follow with the next stretch of copied text.
        out += match.hasCaptured(3) && !match.captured(3).isEmpty() ? match.captured(3) : QStringLiteral("()");
        last = match.capturedEnd();
    }
    out += code.mid(last);
    return out;
}

QString adaptCode(const QString &code)
{
    return replacePackageRoutines(replaceSysdate(replaceNextval(code)));
}

bool codeContainsSemicolon(const QString &sql)
{
    // Splitting first keeps a semicolon inside a literal or comment from counting: ('a;b') gives
    // false.
    for (const SqlSegment &segment : splitSql(sql))
        if (segment.kind == SqlSegment::Kind::Code && segment.text.contains(QLatin1Char(';')))
            return true;
    return false;
}

// "BEGIN /*c*/ routine(args); END;" -> "CALL /*c*/ routine(args)"; anything else is left alone.
QString blockToCall(const QString &sql)
{
    // The argument group is greedy and runs to the last parenthesis before "; END". For "BEGIN
    // a(1); b(2); END;" it captures "(1); b(2)", and the semicolon check below is what keeps such
    // a block from becoming a CALL.
    static const Re block(
        QStringLiteral(R"(^\s*BEGIN\s+((?:/\*.*?\*/\s*)*)([A-Za-z_][\w$#.]*)\s*(\(.*\))?\s*;\s*END\s*;?\s*$)"),
        caseless | Re::DotMatchesEverythingOption);
    const auto match = block.match(sql);
    if (!match.hasMatch())
        return sql;
    const QString arguments = match.captured(3);
    if (codeContainsSemicolon(arguments))
        return sql;   // more than one statement inside the block
    // CALL needs parentheses even without arguments, so "BEGIN r; END;" becomes "CALL r()".
    return QStringLiteral("CALL ") + match.captured(1) + match.captured(2) +
           (arguments.isEmpty() ? QStringLiteral("()") : arguments);
}

bool isBlankCode(const SqlSegment &segment)
{
    return segment.kind == SqlSegment::Kind::Code && segment.text.trimmed().isEmpty();
}

// Oracle accepts "DELETE table"; PostgreSQL wants "DELETE FROM table". A comment may stand
// between the keyword and the table ("DELETE /*PRG*/ table").
QString addFromToDelete(const QString &sql)
{
    // The final lookahead also stops backtracking: in "DELETE  FROM t" with two blanks, giving one
    // back would get past the FROM test, but the next character is then a blank and not a name.
    static const Re sameSegment(QStringLiteral(R"((?<![\w$#.])(DELETE)(\s+)(?!FROM(?![\w$#]))(?=[A-Za-z_"]))"), caseless);
    static const Re endsWithDelete(QStringLiteral(R"((?<![\w$#.])DELETE\s*$)"), caseless);
    static const Re startsWithFrom(QStringLiteral(R"(^\s*FROM(?![\w$#]))"), caseless);

    std::vector<SqlSegment> segments = splitSql(sql);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SqlSegment &segment = segments[i];
        if (segment.kind != SqlSegment::Kind::Code)
            continue;
        segment.text.replace(sameSegment, QStringLiteral("\\1\\2FROM "));
        // The keyword ends this segment, so the table, if there is one, stands in a later segment.
        if (!segment.text.contains(endsWithDelete))
            continue;
        std::size_t next = i + 1;
        while (next < segments.size() && (segments[next].isComment() || isBlankCode(segments[next])))
            ++next;
        if (next < segments.size() && segments[next].kind == SqlSegment::Kind::Code &&
            !segments[next].text.contains(startsWithFrom) && next != i + 1) {
            segments[next].text.insert(0, QStringLiteral("FROM "));
        } else if (next < segments.size() && segments[next].kind == SqlSegment::Kind::QuotedIdentifier) {
            // A quoted table name is a segment of its own, out of reach of the first pattern. No
            // test for FROM is needed here, since a FROM would be code and would have stopped the
            // search earlier.
            segments[next].text.insert(0, QStringLiteral("FROM "));
        }
    }
    QString out;
    for (const SqlSegment &segment : segments)
        out += segment.text;
    return out;
}

} // namespace

QString adaptSqlToPostgres(const QString &sql)
{
    // Read from the inside out. A literal that nextval('...') brought in is already recognised as
    // a literal when the later passes split the text.
    return addFromToDelete(blockToCall(rewriteSqlCode(sql, adaptCode)));
}

QString adaptSql(const QString &sql, SqlDialect dialect)
{
    return dialect == SqlDialect::PostgreSQL ? adaptSqlToPostgres(sql) : sql;
}
