/*
 * Holds the lookups behind the line checks: a pre-label found by its number or by its alphanumeric
 * code, and the settings of an automated line. Both pre-label searches share one column list and
 * one reader, and differ only in their where clause. A search that finds no row returns nullopt,
 * while a database error passes through to the caller as an exception.
 */
#include "station/LinhaChecks.h"

#include "db/Query.h"

namespace {

const char *const colunasPreEtiqueta =
    "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra\n"
    "  from xerma_pcp.pre_Etiqueta pe\n";

std::optional<PreEtiquetaLinha> lePreEtiqueta(Query &q)
{
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Only the first row is read; the sample columns of the select are not used here.
    return PreEtiquetaLinha{q.field(QStringLiteral("id_pre_etiqueta")).toDouble(),
                            q.field(QStringLiteral("id_linha_producao")).toInt()};
}

} // namespace

QString CompletaZeros(const QString &texto, int largura)
{
    // Pads on the left and never cuts: "42" with a width of 5 becomes "00042", while "123456"
    // comes back unchanged.
    if (texto.size() >= largura)
        return texto;
    return QString(largura - texto.size(), QLatin1Char('0')) + texto;
}

std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorNumero(const QString &numero)
{
    Query q;
    q.setSql(QLatin1String(colunasPreEtiqueta));
    q.add(QStringLiteral(" where  pe.id_pre_etiqueta    = :id_pre_etiqueta      "));
    // An empty number is searched as 0 instead of being converted.
    q.bindReal(QStringLiteral("id_pre_etiqueta"), numero.isEmpty() ? 0.0 : Variant(numero).toDouble());
    return lePreEtiqueta(q);
}

std::optional<PreEtiquetaLinha> BuscaPreEtiquetaPorAlfa(const QString &codigo)
{
    Query q;
    q.setSql(QLatin1String(colunasPreEtiqueta));
    q.add(QStringLiteral(" where  pe.id_alfa    = :vIdAlfanumerico      "));
    // As in the search by number, an empty code is searched as "0".
    q.bindText(QStringLiteral("vIdAlfanumerico"), codigo.isEmpty() ? QStringLiteral("0") : codigo);
    return lePreEtiqueta(q);
}

QString SqlLinhaProducao()
{
    // The conditions belong together: the line must be active and automated, its company must be
    // among the permitted ones, and the database user must be assigned to the line.
    return QStringLiteral(
        "select lp.id_linha_producao, lp.codigo_empresa, lp.descricao,\n"
        "       lp.codigo_almoxarifado_producao, lp.fornecedor_esteira_automat,\n"
        "       lp.utiliza_esteira_automatizada, lp.id_layout_pre_etq_produto, lp.layout_pre_etq_quantidade,\n"
        "       lp.tipo_processo, lp.codigo_fabrica, lp.desativar_controle_pc_produz,\n"
        "       lp.permite_selecionar_op, lp.lote_abate_etiqueta_op_destino, lp.informar_qtde_pecas,\n"
        "       lp.possui_etapas_producao, lp.localiza_op_said_prod_codbarra, lp.identifica_produto_produzir,\n"
        "       lp.permite_alt_dt_impres_sd_prd, lp.id_layout_etq_entrada_desossa, lp.id_layout_pre_etq_erro,\n"
        "       lp.imprime_etiqueta_erro, lp.timeout_pesagem, lp.host_automatizacao, lp.port_automatizacao\n"
        "  from xerma_pcp.linha_producao lp\n"
        " where lp.id_linha_producao = :id_linha_producao\n"
        "   and lp.ativa = 1\n"
        "   and lp.utiliza_esteira_automatizada = 1\n"
        "   and lp.codigo_empresa in (select ep.codigo_empresa from xerma.empresas_permitidas ep)\n"
        "   and exists (select 1\n"
        "                 from xerma_pcp.usuario_linha_producao ulp\n"
        "                where ulp.id_linha_producao = lp.id_linha_producao\n"
        "                  and ulp.usuario = trim(user))");
}

std::optional<LinhaAutomatizada> BuscaLinhaAutomatizada(int idLinhaProducao)
{
    Query q(QStringLiteral("Data_Base"), SqlLinhaProducao());
    q.bindInteger(QStringLiteral("id_linha_producao"), idLinhaProducao);
    q.open();
    // No row can mean an unknown line, but also one that is inactive, not automated or not open to
    // this user; the caller cannot tell these apart.
    if (q.isEmpty())
        return std::nullopt;
    return LinhaAutomatizada{q.field(QStringLiteral("imprime_etiqueta_erro")).toInt(),
                             q.field(QStringLiteral("timeout_pesagem")).toInt()};
}
