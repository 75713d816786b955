#include "db/SqlParameters.h"

#include "db/SqlLexer.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Replaces each `:name` with `marker(position)`, position counted from 1 over the whole text.
template <typename Marker>
QString replaceParameters(const QString &code, QStringList &names, Marker marker)
{
    QString out;
    out.reserve(code.size());
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        if (c != QLatin1Char(':')) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        if (next == QLatin1Char(':')) {          // a PostgreSQL cast, "::"
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        if (!isNameChar(next) || next == QLatin1Char('$') || next == QLatin1Char('#')) {   // ":=" and lone colons
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < code.size() && isNameChar(code[end]))
            ++end;
        names << code.mid(i + 1, end - i - 1).toUpper();
        out += marker(names.size());
        i = end;
    }
    return out;
}

} // namespace

ParsedSql parseSqlParameters(const QString &sql)
{
    ParsedSql parsed;
    parsed.text = rewriteSqlCode(sql, [&](const QString &code) {
        return replaceParameters(code, parsed.names, [](qsizetype) { return QStringLiteral("?"); });
    });
    QStringList again;
    parsed.numberedText = rewriteSqlCode(sql, [&](const QString &code) {
        return replaceParameters(code, again, [](qsizetype position) { return QStringLiteral("$%1").arg(position); });
    });
    return parsed;
}
