/*
 * Turns named parameters into positional ones, building the two texts and the two name lists side
 * by side. The marker number comes from the length of the name list, so it carries on across
 * segments. "a = :id or b = :Id" gives two markers, $1 and $2, with names ID, ID and written names
 * id, Id.
 */
#include "db/SqlParameters.h"

#include "db/SqlLexer.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Appends `code` to both texts of `parsed`: each `:name` becomes a `?` marker in `text` and
// `$n` in `numberedText`, n counted from 1 over the whole statement.
void appendCode(const QString &code, ParsedSql &parsed)
{
    const auto keep = [&](QStringView piece) {
        parsed.text += piece;
        parsed.numberedText += piece;
    };
    const QStringView view(code);
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        if (c != QLatin1Char(':')) {
            keep(view.sliced(i, 1));
            ++i;
            continue;
        }
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        if (next == QLatin1Char(':')) {          // a PostgreSQL cast, "::"
            // Both colons are taken at once; otherwise the second one in "x::text" would start a
            // parameter called "text".
            keep(u"::");
            i += 2;
            continue;
        }
        // "$" and "#" may continue a name but not begin it. A colon at the very end meets a null
        // character here and is kept as text.
        if (!isNameChar(next) || next == QLatin1Char('$') || next == QLatin1Char('#')) {   // ":=" and lone colons
            keep(view.sliced(i, 1));
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < code.size() && isNameChar(code[end]))
            ++end;
        parsed.writtenNames << code.mid(i + 1, end - i - 1);
        parsed.names << parsed.writtenNames.back().toUpper();
        parsed.text += QLatin1Char('?');
        // The name was appended just above, so the size is already the one-based number of this
        // marker.
        parsed.numberedText += QStringLiteral("$%1").arg(parsed.names.size());
        i = end;
    }
}

} // namespace

ParsedSql parseSqlParameters(const QString &sql)
{
    ParsedSql parsed;
    parsed.text.reserve(sql.size());
    parsed.numberedText.reserve(sql.size());
    for (const SqlSegment &segment : splitSql(sql)) {
        if (segment.kind == SqlSegment::Kind::Code) {
            appendCode(segment.text, parsed);
        } else {
            parsed.text += segment.text;
            parsed.numberedText += segment.text;
        }
    }
    return parsed;
}
