// Feeds arbitrary layouts and result rows to the label filling: the ZPL placeholders, the SELECT
// built from a fixed-field layout's field rows, and the lines of the print file. The results are
// given to the queries in memory, as a database would return them.
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/SqlLexer.h"
#include "labels/ImprimeEtiquetaZPL.h"
#include "labels/MontaColunaLayout.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <sqlext.h>

#include <cstdint>

namespace {

// Takes the violation, not the expectation: callers pass the condition that must not hold, and
// true stops the process.
void falha(bool condicao)
{
    if (condicao)
        __builtin_trap();
}

// The same bytes can be read two ways: as UTF-8, where invalid sequences become replacement
// characters, or as Latin-1, where each byte is one character.
QString texto(FuzzedDataProvider &dados, std::size_t maximo)
{
    const std::string bytes = dados.ConsumeRandomLengthString(maximo);
    return dados.ConsumeBool() ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                               : QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// The kind is drawn without regard to the column's declared SQL type, so the two may disagree.
// When the input runs out the draw gives 0, and the remaining values are null.
Variant valor(FuzzedDataProvider &dados)
{
    switch (dados.ConsumeIntegralInRange(0, 5)) {
    case 0: return Variant(Variant::null);
    case 1: return Variant(dados.ConsumeIntegral<int>());
    case 2: return Variant(dados.ConsumeFloatingPoint<double>());
    case 3: return Variant(DateTime(dados.ConsumeFloatingPointInRange<double>(-700000.0, 3000000.0)));
    // Hex doubles the length: 16 bytes give 32 digits.
    case 4: return Variant(QByteArray::fromStdString(dados.ConsumeRandomLengthString(16)).toHex());
    default: return Variant(texto(dados, 24));
    }
}

SQLSMALLINT tipoSql(FuzzedDataProvider &dados)
{
    const SQLSMALLINT tipos[] = {SQL_NUMERIC, SQL_INTEGER, SQL_DOUBLE, SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE,
                                 SQL_VARCHAR, SQL_WLONGVARCHAR, SQL_CHAR, SQL_BINARY, SQL_BIT, SQL_GUID};
    // The range includes its upper end, hence the minus one: 11 types give indexes 0 to 10.
    return tipos[dados.ConsumeIntegralInRange<std::size_t>(0, std::size(tipos) - 1)];
}

void modeloZPL(FuzzedDataProvider &dados)
{
    std::vector<ColumnInfo> colunas(dados.ConsumeIntegralInRange(0, 4));
    std::vector<Variant> linha;
    for (ColumnInfo &coluna : colunas) {
        // The row grows by one value per column, so its size is the index of the current column
        // and the generated names run C0, C1, C2. Such short names are easy for the fuzzer to hit
        // in a template, as in <<C0>>.
        coluna.name = dados.ConsumeBool() ? QStringLiteral("C%1").arg(linha.size()) : texto(dados, 12);
        coluna.sqlType = tipoSql(dados);
        linha.push_back(valor(dados));
    }
    const QString modelo = texto(dados, 512);
    Query q;
    q.setResult(colunas, {linha});
    const QString etiqueta = PreencheModeloZPL(modelo, q);
    // A template that names none of the columns, as written, is sent as it is.
    bool nomeado = false;
    // The search is case-sensitive: with a column C0, a template holding only <<c0>> counts as
    // naming nothing and must come back unchanged. When a column is named, the filled label is not
    // compared with anything.
    for (const ColumnInfo &coluna : colunas)
        nomeado = nomeado || modelo.contains(QStringLiteral("<<%1>>").arg(coluna.name))
            || modelo.contains(QStringLiteral("<<UNICODE %1>>").arg(coluna.name));
    if (!nomeado)
        falha(etiqueta != modelo);
}

// Whatever the field rows hold, the texts of the layout stay inside literals and quoted names:
// the plain code of the SELECT is made of the builder's own words, numbers and punctuation.
void verificaSelect(const QString &select)
{
    for (const SqlSegment &segmento : splitSql(select)) {
        switch (segmento.kind) {
        case SqlSegment::Kind::Code:
            // The ASCII test is needed because isDigit also accepts the digits of other scripts. A
            // lowercase letter, a point or a line feed outside quotes traps.
            for (QChar c : segmento.text)
                falha(!(c.isDigit() && c.unicode() < 128) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                      && !QStringLiteral("_ ,()\r-").contains(c));
            break;
        case SqlSegment::Kind::StringLiteral:
            // The size test catches a lone quote, which ends with a quote but was never closed; an
            // open literal such as 'abc fails the second test.
            falha(segmento.text.size() < 2 || !segmento.text.endsWith(QLatin1Char('\'')));
            break;
        case SqlSegment::Kind::QuotedIdentifier:
            falha(segmento.text.size() < 2 || !segmento.text.endsWith(QLatin1Char('"')));
            break;
        default:
            falha(true);   // the builder writes no comment
        }
    }
}

void layoutFixo(FuzzedDataProvider &dados)
{
    std::vector<ColumnInfo> colunasLayout(dados.ConsumeIntegralInRange(0, 4));
    for (ColumnInfo &coluna : colunasLayout) {
        coluna.name = texto(dados, 12);
        coluna.sqlType = tipoSql(dados);
    }
    Query layoutAberto;
    // The layout has no rows, so it offers the builder only column names and types.
    layoutAberto.setResult(colunasLayout, {});

    // The values below are pushed by position, so this order and the order of the push_back calls
    // must change together.
    const QStringList nomes = {QStringLiteral("ORDEM_REGISTRO"), QStringLiteral("TIPO"), QStringLiteral("FORMATO"),
                               QStringLiteral("TAMANHO"), QStringLiteral("CONTEUDO"),
                               QStringLiteral("ELIMINA_ESPACO_VAZIO"), QStringLiteral("FIXO")};
    std::vector<ColumnInfo> colunasCampo;
    for (const QString &nome : nomes)
        colunasCampo.push_back(ColumnInfo{nome, SQL_VARCHAR, {}});
    std::vector<std::vector<Variant>> campos(dados.ConsumeIntegralInRange(0, 5));
    const QString tipos[] = {QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("F"), QStringLiteral("C")};
    for (std::vector<Variant> &campo : campos) {
        // Order numbers are drawn independently, so they can repeat and arrive unsorted.
        campo.push_back(Variant(dados.ConsumeIntegralInRange(0, 99)));
        campo.push_back(Variant(tipos[dados.ConsumeIntegralInRange<std::size_t>(0, 3)]));
        campo.push_back(dados.ConsumeBool() ? Variant(Variant::null) : Variant(texto(dados, 16)));
        campo.push_back(Variant(dados.ConsumeIntegralInRange(-5, 300)));
        // The empty test comes first because size() - 1 on an empty list would wrap round to a
        // huge index. Reusing a layout column's name gives variable fields a real chance of
        // matching.
        const bool nomeDoLayout = !colunasLayout.empty() && dados.ConsumeBool();
        campo.push_back(nomeDoLayout ? Variant(colunasLayout[dados.ConsumeIntegralInRange<std::size_t>(0, colunasLayout.size() - 1)].name)
                                     : Variant(texto(dados, 24)));
        campo.push_back(Variant(dados.ConsumeIntegralInRange(0, 1)));
        campo.push_back(Variant(dados.ConsumeIntegralInRange(0, 1)));
    }
    Query consulta;
    consulta.setResult(colunasCampo, campos);
    bool impressaoDll = false;
    QString select;
    try {
        select = MontaSelectLayout(consulta, layoutAberto, impressaoDll);
    } catch (const DatabaseError &) {
        return;   // a variable field names a column the layout's SQL does not have
    }
    verificaSelect(select);
}

// Each result row gives one line per record group, each trimmed.
void linhasArquivo(FuzzedDataProvider &dados)
{
    std::vector<ColumnInfo> colunas(dados.ConsumeIntegralInRange(0, 6));
    for (ColumnInfo &coluna : colunas) {
        // Generated names have only six forms, such as X2 and X2UNICODE, so neighbours often
        // repeat. They hold no underscore, which leaves the underscore cases to the free text.
        coluna.name = dados.ConsumeBool() ? QStringLiteral("X%1%2").arg(dados.ConsumeIntegralInRange(1, 3))
                                               .arg(dados.ConsumeBool() ? QStringLiteral("UNICODE") : QString())
                                          : texto(dados, 10);
        coluna.sqlType = tipoSql(dados);
    }
    std::vector<std::vector<Variant>> linhas(dados.ConsumeIntegralInRange(0, 3));
    for (std::vector<Variant> &linha : linhas)
        for (std::size_t i = 0; i < colunas.size(); ++i)
            linha.push_back(valor(dados));
    Query resultado;
    resultado.setResult(colunas, linhas);
    const QStringList arquivo = LinhasArquivoImpressao(resultado);
    // A group is a run of neighbouring columns with the same text before the first underscore,
    // ignoring case, so a prefix that returns later counts again: A_1, a_2, B_1, A_3 make 3
    // groups. With no columns the count stays 1.
    qsizetype grupos = 1;
    for (std::size_t i = 1; i < colunas.size(); ++i)
        grupos += colunas[i].name.section(QLatin1Char('_'), 0, 0).compare(colunas[i - 1].name.section(QLatin1Char('_'), 0, 0), Qt::CaseInsensitive) != 0;
    // Two rows of 3 groups must give 6 lines, and no rows must give none.
    falha(arquivo.size() != qsizetype(linhas.size()) * grupos);
    for (const QString &linha : arquivo)
        falha(linha != AparaTexto(linha));
    // The result is dropped; the call only has to survive the same columns and rows.
    TextoUnicodeLayout(resultado);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    // An empty input draws 0 and goes to modeloZPL. Only layoutFixo catches DatabaseError, so an
    // exception from the other two paths ends the process and is reported as a crash.
    switch (dados.ConsumeIntegralInRange(0, 2)) {
    case 0: modeloZPL(dados); break;
    case 1: layoutFixo(dados); break;
    default: linhasArquivo(dados); break;
    }
    return 0;
}
