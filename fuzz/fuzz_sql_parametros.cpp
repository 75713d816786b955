// Feeds arbitrary statement texts to the SQL lexer and the named-parameter parser, and checks
// that the cutting loses nothing and that markers only ever replace names in plain code.
#include "db/SqlLexer.h"
#include "db/SqlParameters.h"

#include <cstdint>

namespace {

// Traps when the condition holds, so each call states what must not be true.
void falha(bool condicao)
{
    if (condicao)
        __builtin_trap();
}

// Counts '?' in code segments only; one inside a literal, quoted name or comment is plain text and
// must not be taken for a marker.
qsizetype marcadoresNoCodigo(const std::vector<SqlSegment> &segmentos)
{
    qsizetype total = 0;
    for (const SqlSegment &segmento : segmentos)
        if (segmento.kind == SqlSegment::Kind::Code)
            total += segmento.text.count(QLatin1Char('?'));
    return total;
}

// Keeps the order of the remaining segments, which iguais relies on when it compares them by
// position.
std::vector<SqlSegment> semCodigo(const std::vector<SqlSegment> &segmentos)
{
    std::vector<SqlSegment> resto;
    for (const SqlSegment &segmento : segmentos)
        if (segmento.kind != SqlSegment::Kind::Code)
            resto.push_back(segmento);
    return resto;
}

bool iguais(const std::vector<SqlSegment> &a, const std::vector<SqlSegment> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text)
            return false;
    return true;
}

// Checks each segment's opening characters against its kind, then that the segments joined in
// order give back the statement.
void verificaCortes(const QString &sql, const std::vector<SqlSegment> &segmentos)
{
    QString junto;
    for (const SqlSegment &segmento : segmentos) {
        // Must come before front(), which needs a non-empty text.
        falha(segmento.text.isEmpty());
        const QChar primeiro = segmento.text.front();
        switch (segmento.kind) {
        case SqlSegment::Kind::StringLiteral: falha(primeiro != QLatin1Char('\'')); break;
        case SqlSegment::Kind::QuotedIdentifier: falha(primeiro != QLatin1Char('"')); break;
        case SqlSegment::Kind::LineComment: falha(!segmento.text.startsWith(QLatin1String("--"))); break;
        case SqlSegment::Kind::BlockComment: falha(!segmento.text.startsWith(QLatin1String("/*"))); break;
        case SqlSegment::Kind::Code: break;
        }
        junto += segmento.text;
    }
    falha(junto != sql);
    // A rewrite that returns the code unchanged must leave the whole statement unchanged.
    falha(rewriteSqlCode(sql, [](const QString &codigo) { return codigo; }) != sql);
}

// Splits the parser's output again and compares it with the segments of the input, so a marker
// written into a literal or comment shows up as a difference.
void verificaParametros(const QString &sql, const std::vector<SqlSegment> &segmentos)
{
    const ParsedSql parsed = parseSqlParameters(sql);
    for (const QString &nome : parsed.names) {
        falha(nome.isEmpty() || nome != nome.toUpper());
        falha(nome.front() == QLatin1Char('$') || nome.front() == QLatin1Char('#'));
    }
    // Literals, quoted names and comments come out as they went in, and every marker added
    // stands for one name.
    const std::vector<SqlSegment> marcados = splitSql(parsed.text);
    falha(!iguais(semCodigo(marcados), semCodigo(segmentos)));
    // Question marks already in the code are subtracted: one of its own plus two names must give
    // three, and 3 - 1 = 2 names.
    falha(marcadoresNoCodigo(marcados) - marcadoresNoCodigo(segmentos) != parsed.names.size());
    falha(!iguais(semCodigo(splitSql(parsed.numberedText)), semCodigo(segmentos)));
    // Without names there is nothing to replace, so both output texts must equal the input.
    falha(parsed.names.isEmpty() && (parsed.text != sql || parsed.numberedText != sql));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<SqlSegment> segmentos = splitSql(sql);
    verificaCortes(sql, segmentos);
    verificaParametros(sql, segmentos);
    return 0;
}
