/*
 * Builds the Oracle statements that find a box's production order and read its item. The two
 * candidate queries share text fragments for columns, joins and filters, which rely on the aliases
 * t, i and p being present in the from clause around them. Their order ids pass through the table
 * clausula_in to ordemProducao, which picks the item within each order; the remaining statements
 * read that item's details, its state and the destination's piece control. The functions only
 * return text: binding and opening are left to the caller.
 */
#include "production/OrdemProducaoSql.h"

namespace OrdemProducaoSql {
namespace {

// Process 0 means any process.
const char *const filtroProcesso = "   and nvl(i.id_processo,0) = decode(:id_processo,0,nvl( i.id_processo,0) , :id_processo )\n";

// With the company's production control on, only started orders (situacao_historico in the
// codes given).
QString filtroControleProducao(const char *empresa, const char *historicos)
{
    // The control counts as off when the flag is 0 or null or the company has no parameters row,
    // and the order then passes unchecked. Both arguments are spliced into the SQL, so empresa
    // must be a bind or column name and historicos a list with its quotes, such as 'A','S'.
    return QStringLiteral(
               "   and (nvl((select par.utiliza_controle_producao from xerma_pcp.parametros par\n"
               "              where par.codigo_empresa = %1), 0) = 0\n"
               "        or (XERMA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'\n"
               "            and XERMA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) in (%2)))\n")
        .arg(QLatin1String(empresa), QLatin1String(historicos));
}

// Used by both halves of the union, which must deliver the same columns in the same order.
// generica is 1 for an order with no scheduled date, otherwise 0.
const char *const colunasDefault =
    "select to_char(t.id_tabela_pcp,'000000000') id_tabela_pcp, i.id_item_tabela_pcp,\n"
    "       decode(t.data_programacao,NULL,1,0) generica, t.id_linha_producao, i.data_etiqueta,\n"
    "       t.prioridade, i.prioridade_producao\n";

// Both the order and the item must have situacao 'A'. Passing '0' as the product code lifts the
// product condition, which candidatos uses for a box without a code.
const char *const ordemItemProduto =
    "   and t.id_linha_producao = :id_linha_producao\n"
    "   and t.situacao = 'A'\n"
    "   and i.id_tabela_pcp = t.id_tabela_pcp\n"
    "   and i.situacao = 'A'\n"
    "   and p.sequencial_produto = i.sequencial_produto\n"
    "   and (p.codigo_produto = :codigo_produto or :codigo_produto = '0')\n";

} // namespace

// The first half takes the company's standing order, the second the orders scheduled for exactly
// :data. With production control on, the first accepts only history 'S' and the second also 'A'.
// UNION ALL keeps repeats, so an order that fits both halves comes twice, and the final sort
// covers the whole union.
QString ordemProducaoDefault()
{
    // The line break closing each "--" remark is essential: without it the select that follows
    // would become part of the remark.
    return QStringLiteral("--Ordem de produção padrão (xerma_pcp.parametros)\n") + QLatin1String(colunasDefault)
        + QStringLiteral("  from xerma_pcp.parametros par, xerma_pcp.tabela_pcp t, xerma_pcp.item_tabela_pcp i, xerma_ven.produto p\n"
                         " where par.codigo_empresa = :codigo_empresa\n"
                         "   and t.id_tabela_pcp = par.id_tabela_pcp\n")
        + QLatin1String(ordemItemProduto) + QLatin1String(filtroProcesso)
        + filtroControleProducao(":codigo_empresa", "'S'")
        + QStringLiteral("UNION ALL\n--Ordem de Produção programada para a data\n") + QLatin1String(colunasDefault)
        + QStringLiteral("  from xerma_pcp.tabela_pcp t, xerma_pcp.item_tabela_pcp i, xerma_ven.produto p\n"
                         " where t.data_programacao = :data\n")
        + QLatin1String(ordemItemProduto) + QLatin1String(filtroProcesso)
        + filtroControleProducao(":codigo_empresa", "'A','S'")
        + QStringLiteral(" order by prioridade, prioridade_producao");
}

// Unlike the default query, this one ignores the scheduled date and has no '0' wildcard for the
// product. The company comes from the line's row, so there is no company bind. A null from
// visualizaOpTurno counts as 1 and keeps the order, and in the sort an item without a label date
// ranks as if labelled today.
QString prioridadeOP()
{
    return QStringLiteral(
               "select to_char(t.id_tabela_pcp,'000000000') id_tabela_pcp, decode(t.data_programacao,NULL,1,0) generica,\n"
               "       i.data_etiqueta, t.prioridade, i.id_item_tabela_pcp, t.descricao\n"
               "  from xerma_pcp.tabela_pcp t, xerma_pcp.item_tabela_pcp i, xerma_ven.produto p,\n"
               "       xerma_pcp.linha_producao lp\n"
               " where i.id_tabela_pcp = t.id_tabela_pcp\n"
               "   and i.situacao = 'A'\n"
               "   and t.situacao = 'A'\n"
               "   and p.sequencial_produto = i.sequencial_produto\n"
               "   and p.codigo_produto = :codigo_produto\n"
               "   and lp.id_linha_producao = t.id_linha_producao\n"
               "   and lp.id_linha_producao = :id_linha_producao\n")
        + QLatin1String(filtroProcesso)
        + QStringLiteral("   and nvl(xerma_pcp.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,lp.id_linha_producao,'I'),1) = 1\n")
        + filtroControleProducao("lp.codigo_empresa", "'A','S'")
        + QStringLiteral(" ORDER BY t.prioridade, i.prioridade_producao ,nvl(trunc(i.Data_Etiqueta),trunc(SYSDATE))");
}

// row_number ranks an order's unconcluded items of the product by priority. With items of priority
// 5 and 8, only the first is joined, unless the line has permite_selecionar_op = 1, when both give
// a row. These conditions sit in the left join, so an order without such an item still appears,
// with a null item; moved to the where clause they would drop it.
QString ordemProducao()
{
    return QStringLiteral(
        "select t.id_tabela_pcp, it.id_item_tabela_pcp, m.codigo_almoxarifado, t.prioridade\n"
        "  from xerma_pcp.tabela_pcp t\n"
        "  join xerma_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao\n"
        "  left join (select i.id_tabela_pcp, i.id_item_tabela_pcp, i.sequencial_produto,\n"
        "                    row_number() over (partition by i.id_tabela_pcp order by i.prioridade_producao) ordem_item\n"
        "               from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p\n"
        "              where p.sequencial_produto = i.sequencial_produto\n"
        "                and p.codigo_produto = :codigo_produto\n"
        "                and i.situacao <> 'C') it\n"
        "    on it.id_tabela_pcp = t.id_tabela_pcp\n"
        "   and (lp.permite_selecionar_op = 1 or it.ordem_item = 1)\n"
        "  left join xerma_ven.produto pr on pr.sequencial_produto = it.sequencial_produto\n"
        "  left join xerma_mat.material m on m.codigo_material = pr.codigo_material\n"
        " where t.id_tabela_pcp in (    select numero from xerma.clausula_in where chave = 9)\n"
        "   and nvl(xerma_pcp.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp,t.id_linha_producao,'I'),1) = 1\n"
        " ORDER BY t.prioridade");
}

// Order, item, product code and origin must all match, or no row comes back and the box ends with
// ERROR_0006. The quantity is raised by the tolerance in percent: 1000 with 5 gives 1050. The
// validity date counts from the label date for 'E' or an unset rule, otherwise from the slaughter
// date, and is null when that date or the days are missing. The order's origin takes precedence
// over that of the product's line.
QString detalhesProduto()
{
    return QStringLiteral(
        "select p.sequencial_produto, p.codigo_produto, nvl(p.peso_bruto,0) peso_bruto, nvl(p.peso_liquido,0) peso_liquido,\n"
        "       nvl(p.permite_peso_padrao,0) permite_peso_padrao, p.tipo_peso_padrao,\n"
        "       nvl(p.variacao_peso_padrao_minimo,0) variacao_peso_padrao_minimo,\n"
        "       nvl(p.variacao_peso_padrao_maximo,0) variacao_peso_padrao_maximo,\n"
        "       p.tipo_classificacao, nvl(p.tara_carretilha,0) tara_carretilha, nvl(p.utiliza_gancheira,0) utiliza_gancheira,\n"
        "       nvl(p.tara_gancheira,0) tara_gancheira,\n"
        "       t.id_tabela_pcp, t.operacao, i.id_item_tabela_pcp, i.id_ordem_venda, i.id_processo, i.id_idioma, i.sexo,\n"
        "       i.data_etiqueta, i.data_producao, i.data_abate, nvl(i.dias_validade,0) dias_validade,\n"
        "       nvl(i.dias_congelamento,0) dias_congelamento, nvl(i.tipo_unidade_medida,'U') tipo_unidade_medida,\n"
        "       i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir,\n"
        "       nvl(i.qtd_minima_pecas,0) qtd_minima_pecas, nvl(i.qtd_maxima_pecas,0) qtd_maxima_pecas,\n"
        "       nvl(i.limite_minimo_peso,0) limite_minimo_peso, nvl(i.limite_maximo_peso,0) limite_maximo_peso,\n"
        "       i.id_parametro_lote, pl.numero_lote, pl.operacao operacao_lote,\n"
        "       decode(nvl(p.calcula_validade_sobre,'E'),'E', i.data_etiqueta + i.dias_validade,\n"
        "              i.data_abate + i.dias_validade) data_validade,\n"
        "       nvl(t.origem, l.origem) origem\n"
        "  from xerma_pcp.tabela_pcp t\n"
        "  join xerma_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp\n"
        "  join xerma_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
        "  left join xerma_ven.linha l on l.id_linha = p.id_linha\n"
        "  left join xerma_pcp.parametro_lote pl on pl.id_parametro_lote = i.id_parametro_lote\n"
        " where t.id_tabela_pcp = :ordem_producao\n"
        "   and i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
        "   and p.codigo_produto = :codigo_produto\n"
        "   and nvl(t.origem, l.origem) = :origem");
}

// Filters by the item alone, without origin or product code, so the state is still found when
// detalhesProduto returns nothing.
QString situacaoItem()
{
    return QStringLiteral(
        "select i.situacao, i.quantidade_produzida, i.id_processo\n"
        "  from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p\n"
        " where p.sequencial_produto = i.sequencial_produto\n"
        "   and i.id_item_tabela_pcp = :id_item_tabela_pcp");
}

// Has no binds and no sort; the caller looks at the first row only. The blanks ending the first
// literal keep the alias and WHERE apart.
QString destinoMercadoInterno()
{
    return QStringLiteral(
        "SELECT /*PRG# 4902*/        UTILIZA_CONTROLE_PECA       ,DATA_PRODUCAO_DATA_ABATE   FROM XERMA_PEC.DESTINO_ABATE DA  "
        "WHERE DA.MERCADO_INTERNO = 1    AND DA.TIPO_DESTINO = 'D' ");
}

// A sales order without a destination gives no row, which the caller treats as piece control off.
QString destinoOrdemVenda()
{
    return QStringLiteral(
        "SELECT /*PRG# 4902*/        DA.UTILIZA_CONTROLE_PECA       ,DA.DATA_PRODUCAO_DATA_ABATE\n"
        "  FROM XERMA_PEC.DESTINO_ABATE DA, XERMA_VEN.ORDEM_VENDA OV\n"
        " WHERE DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
        "   AND OV.ID_ORDEM_VENDA   = :ID_ORDEM_VENDA");
}

} // namespace OrdemProducaoSql
