/*
 * Prints ZPL labels from a stored layout row, which supplies both the SQL that selects the data
 * and one template column per printer resolution. The resolution comes from the caller or, when
 * empty, from the station's row in parametro_balanca, and decides which template is used. The
 * parameters named in the SQL are bound from the caller's list, then each result row fills the
 * template and goes to the port. Layout checks and binding come before the first send, so a
 * failure there prints nothing, while a failure in the row loop leaves the earlier labels sent.
 */
#include "labels/ImprimeEtiquetaZPL.h"

#include "core/StationError.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "db/SqlParameters.h"
#include "db/Workstation.h"
#include "labels/PortaImpressora.h"
#include "labels/TParametrosEtiqueta.h"

namespace {

// Up to 15 significant digits keep a long id readable in messages: the default of 6 would show
// 1234567 as 1.23457e+06.
QString textoId(double idLayout)
{
    return QString::number(idLayout, 'g', 15);
}

QString resolucaoDaEstacao()
{
    Query q;
    q.setSql(QStringLiteral(" select B.RESOLUCAO_IMPRESSORA_ZEBRA "));
    q.add(QStringLiteral("   from xerma_pcp.parametro_balanca b "));
    q.add(QStringLiteral("  where b.codigo_empresa = :codigo_empresa "));
    q.add(QStringLiteral("    and b.estacao = :estacao "));
    q.bindInteger(QStringLiteral("codigo_empresa"), BuscaEmpresaAtual().toInt64());
    q.bindText(QStringLiteral("estacao"), NomeEstacao());
    q.open();
    // A station without a row is treated as resolution "1", the 203 dpi template.
    if (q.isEmpty())
        return QStringLiteral("1");
    return TextoValorColuna(q.field(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")));
}

struct ColunaModelo {
    const char *coluna;
    const char *dpi;
};

// The template of the resolution; empty for an unknown resolution.
QString modeloDaResolucao(const Query &layout, const QString &resolucao, const QString &id)
{
    static const std::map<QString, ColunaModelo> colunas = {
        {QStringLiteral("1"), {"LAYOUT_ETIQUETA", "203"}},
        {QStringLiteral("2"), {"LAYOUT_ETIQUETA_300dpi", "300"}},
        {QStringLiteral("3"), {"LAYOUT_ETIQUETA_600dpi", "600"}},
    };
    const auto escolhida = colunas.find(resolucao);
    if (escolhida == colunas.end())
        return {};
    const QString modelo = layout.field(QLatin1String(escolhida->second.coluna)).toString();
    // Just the chosen column has to be filled: a layout with only the 203 dpi template works for
    // "1" and raises for "2".
    if (modelo.trimmed().isEmpty())
        throw StationError(QStringLiteral("O campo Código ZPL %1 dpi do Layout Etiqueta (%2) está vazio. Por favor verifique.")
                               .arg(QLatin1String(escolhida->second.dpi), id));
    return modelo;
}

// The names as the SQL writes them: messages show them so, look-ups ignore case.
void atribuiParametros(Query &dados, const QStringList &nomes, const TParametrosEtiquetaList &parametros,
                       const QString &id)
{
    // This pass over the names runs before any bind: the loop below dereferences GetParam's
    // pointer, which is null for a name the caller did not supply.
    for (const QString &nome : nomes)
        if (!parametros.GetParam(nome))
            throw StationError(QStringLiteral("Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão")
                                   .arg(nome, id));
    for (const QString &nome : nomes) {
        const TParametrosEtiqueta &parametro = *parametros.GetParam(nome);
        try {
            dados.bind(nome, valorTipado(parametro));
        } catch (const std::exception &) {
            throw StationError(QStringLiteral("Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3")
                                   .arg(nome, parametro.valor.toString(), QString::number(parametro.tipoDados)));
        }
    }
}

} // namespace

bool ImprimeEtiquetaZPL(const TParametrosEtiquetaList &parametros, const QString &porta, const QString &sqlOverride,
                        double idLayout, const QString &resolucao, AvisoImpressora *aviso)
{
    const QString id = textoId(idLayout);
    const QString resolucaoUsada = resolucao.isEmpty() ? resolucaoDaEstacao() : resolucao;

    Query layout;
    layout.setSql(QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi "));
    layout.add(QStringLiteral("  FROM XERMA_VEN.LAYOUT_EXP L "));
    layout.add(QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "));
    // A layout whose NOVO_LAYOUT is not 1 is reported as not found, even if its id exists.
    layout.add(QStringLiteral("   AND L.NOVO_LAYOUT = 1 "));
    layout.bindReal(QStringLiteral("ID_LAYOUT_EXP"), idLayout);
    layout.open();
    if (layout.isEmpty())
        throw StationError(QStringLiteral("Layout Etiqueta (%1) não localizado. Por favor verifique.").arg(id));
    const QString sqlLayout = layout.field(QStringLiteral("SQL")).toString();
    // The layout's own SQL must be filled even when an override replaces it, because this check
    // does not look at sqlOverride.
    if (sqlLayout.trimmed().isEmpty())
        throw StationError(QStringLiteral("O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.").arg(id));
    const QString modelo = modeloDaResolucao(layout, resolucaoUsada, id);

    Query dados;
    dados.setSql(sqlOverride.isEmpty() ? sqlLayout : sqlOverride);
    atribuiParametros(dados, parseSqlParameters(dados.sql()).writtenNames, parametros, id);
    dados.open();
    // A query without rows sends nothing and the function still returns true.
    for (dados.first(); !dados.eof(); dados.next()) {
        EnviaParaPorta(PreencheModeloZPL(modelo, dados), porta, aviso);
        // Stamped after the send, so a label whose send raises leaves no stamp.
        SetaDataUtilizacaoLayout(QStringLiteral("Data_Base"), idLayout);
    }
    return true;
}
