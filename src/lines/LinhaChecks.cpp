/*
 * Looks up a box's pre-label and the settings of a production line in the database. Both pre-label
 * searches share the column list and the row reading and differ in their condition; a search
 * without a row gives nullopt, which the callers turn into an error code. The line id of the
 * pre-label found is the key for BuscaLinhaAutomatizada.
 */
#include "lines/LinhaChecks.h"

#include "db/Query.h"
#include "production/ProducaoAutomatizadaSql.h"

namespace {

const char *const colunasPreEtiqueta =
    "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra\n"
    "  from xerma_pcp.pre_Etiqueta pe\n";

std::optional<PreEtiquetaLinha> lePreEtiqueta(Query &q)
{
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // The id is kept as a double because ten digits, such as 9999999999, do not fit a 32-bit int.
    return PreEtiquetaLinha{q.field(QStringLiteral("id_pre_etiqueta")).toDouble(),
                            q.field(QStringLiteral("id_linha_producao")).toInt()};
}

} // namespace

std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorNumero(const QString &numero)
{
    Query q;
    q.setSql(QLatin1String(colunasPreEtiqueta));
    q.add(QStringLiteral(" where  pe.id_pre_etiqueta    = :id_pre_etiqueta      "));
    // Bound as a number, so "0000012345" looks for 12345; an empty text looks for 0.
    q.bindReal(QStringLiteral("id_pre_etiqueta"), numero.isEmpty() ? 0.0 : Variant(numero).toDouble());
    return lePreEtiqueta(q);
}

std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorAlfa(const QString &codigo)
{
    Query q;
    q.setSql(QLatin1String(colunasPreEtiqueta));
    q.add(QStringLiteral(" where  pe.id_alfa    = :vIdAlfanumerico      "));
    q.bindText(QStringLiteral("vIdAlfanumerico"), codigo.isEmpty() ? QStringLiteral("0") : codigo);
    return lePreEtiqueta(q);
}

QString SqlLinhaProducao()
{
    return ProducaoAutomatizadaSql::linhaProducao();
}

std::optional<LinhaAutomatizada> BuscaLinhaAutomatizada(int idLinhaProducao)
{
    Query q(QStringLiteral("Data_Base"), SqlLinhaProducao());
    q.bindInteger(QStringLiteral("id_linha_producao"), idLinhaProducao);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return LinhaAutomatizada{q.field(QStringLiteral("imprime_etiqueta_erro")).toInt(),
                             q.field(QStringLiteral("timeout_pesagem")).toInt()};
}
