/*
 * Holds the SQL with which ControleLote finds a box's destination and lot, adds up the labels in
 * it and writes the result. The functions only build text; the caller binds the named values and
 * runs it. Where 0 stands for "no particular row", it must be bound as 0, since a null would match
 * neither side of the test. Label sums come from pre_etiqueta, while lote_separacao keeps its own
 * running weight.
 */
#include "production/LoteSeparacaoSql.h"

namespace LoteSeparacaoSql {

// The joins are inner, so an item without a sale order or destination gives no row. The planned
// quantity comes out as weight: type 'P' is taken as it is, any other is multiplied by the
// product's net weight, so 100 units of 12.5 kg give 1250.
QString destinoOP()
{
    return QStringLiteral(
        "select d.id_destino_abate, d.sigla, d.utiliza_separacao_lote, d.qtde_maxima_kg_lote, d.formatacao_lote,\n"
        "       d.tempo_parada_lote, d.coleta_primeira_caixa_lote, d.coleta_aleatoria_caixa_lote,\n"
        "       d.qtde_caixa_coleta_lote, d.coleta_ultima_caixa_lote, d.utiliza_coleta_lote,\n"
        "       d.controle_lote_por_op, d.programado_op, t.id_familia,\n"
        "       decode(it.tipo_unidade_medida, 'P' , it.quantidade_produzir, it.quantidade_produzir * pr.peso_liquido  ) quantidade_produzir\n"
        "  from xerma_pec.destino_abate d, xerma_ven.ordem_venda ov, xerma_pcp.item_tabela_pcp it,\n"
        "       xerma_pcp.tabela_pcp t, xerma_ven.produto pr\n"
        " where ov.id_ordem_venda = it.id_ordem_venda\n"
        "   and d.id_destino_abate = ov.id_destino_abate\n"
        "   and t.id_tabela_pcp = it.id_tabela_pcp\n"
        "   and pr.sequencial_produto = it.sequencial_produto\n"
        "   and it.id_tabela_pcp = :id_tabela_pcp\n"
        "   and it.sequencial_produto = :sequencial_produto");
}

// Only one half of the union can return rows: 0 asks for the newest lot of the product and day,
// any other value for exactly that lot, whatever its date or product. With no lot that day max()
// is null and nothing comes back.
QString loteSeparacao()
{
    return QStringLiteral(
        "select l.* from xerma_pcp.lote_separacao l\n"
        " where :id_lote_separacao = 0\n"
        "   and l.id_lote_separacao = (select max(x.id_lote_separacao) from xerma_pcp.lote_separacao x\n"
        "                               where x.data_lote = :data_producao\n"
        "                                 and x.sequencial_produto = :sequencial_produto)\n"
        "union all\n"
        "select l.* from xerma_pcp.lote_separacao l\n"
        " where :id_lote_separacao <> 0\n"
        "   and l.id_lote_separacao = :id_lote_separacao");
}

// An aggregate without grouping gives one row even for a lot with no samples, with a count of 0.
QString preEtiquetaQtdAmostra()
{
    return QStringLiteral(
        "select count(p.amostra) qtd_amostras from xerma_pcp.pre_etiqueta p\n"
        " where p.amostra = 'S'\n"
        "   and p.id_lote_separacao = :id_lote_separacao");
}

// The analytic sums are worked out after the where clause and repeated on each row, so they cover
// only the labels the filters let through. Weights of 15.05, 15.20 and 15.10 kg average 45.35 / 3
// = 15.12. The descending order puts the newest lot first, as first() and posicionaNoLote need.
QString preEtiqueta()
{
    // The labels of the lots of a production day: a label made before the start of the day, or for
    // an item produced for another day, carries a creation date of another calendar day.
    return QStringLiteral(
        "SELECT T.*,\n"
        "       SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) TOTAL_PESO_LIQUIDO,\n"
        "       MAX(T.SEQUENCIA_ETIQUETA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) ULTIMA_SEQUENCIA,\n"
        "       SUM(T.AMOSTRA_AUTOMATICA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) TOTAL_AMOSTRA_AUTOMATICA,\n"
        "       ROUND(SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO)\n"
        "             / COUNT(*) OVER (PARTITION BY S.ID_LOTE_SEPARACAO), 2) MEDIA_PESO_LIQUIDO,\n"
        "       D.QTDE_MAXIMA_KG_LOTE, D.QTDE_CAIXA_COLETA_LOTE,\n"
        "       XERMA_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.ID_LOTE_SEPARACAO) ETIQUETA_LOTE\n"
        "  FROM XERMA_PCP.PRE_ETIQUETA T\n"
        "  JOIN XERMA_PCP.LOTE_SEPARACAO S ON S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO\n"
        "  JOIN XERMA_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "                                  AND I.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n"
        "  JOIN XERMA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
        "  JOIN XERMA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
        "  JOIN XERMA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n"
        " WHERE (T.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO OR :SEQUENCIAL_PRODUTO = 0)\n"
        "   AND (T.ID_PRE_ETIQUETA = :ID_PRE_ETIQUETA OR :ID_PRE_ETIQUETA = 0)\n"
        "   AND (T.ID_TABELA_PCP = :ID_TABELA_PCP OR :ID_TABELA_PCP = 0)\n"
        "   AND S.DATA_LOTE = :DATA_PRODUCAO\n"
        " ORDER BY S.SEQUENCIA_LOTE DESC , T.SEQUENCIA_ETIQUETA DESC");
}

// For a lot weight of 500 and 488 already in lots, restante is 12. Without nvl an order with no
// placed labels would get a null restante instead of the full lot weight. An order with a label
// marked as last is left out.
QString buscaOPAtiva()
{
    // The destination's lot weight and what the order's pre-labels in a lot already weigh.
    return QStringLiteral(
        "select t.id_tabela_pcp, t.op, t.descricao, t.prioridade, t.situacao_op, t.quantidade_produzir,\n"
        "       t.programado_op, t.qtde_maxima_kg_lote, t.peso_liquido,\n"
        "       t.qtde_maxima_kg_lote - t.peso_liquido restante\n"
        "  from (select tp.id_tabela_pcp, tp.id_tabela_pcp op, tp.descricao, tp.prioridade, tp.situacao situacao_op,\n"
        "               it.quantidade_produzir, d.programado_op, d.qtde_maxima_kg_lote,\n"
        "               nvl((select sum(pe.peso_liquido) from xerma_pcp.pre_etiqueta pe\n"
        "                     where pe.id_tabela_pcp = tp.id_tabela_pcp\n"
        "                       and pe.id_lote_separacao is not null), 0) peso_liquido\n"
        "          from xerma_pcp.tabela_pcp tp, xerma_pcp.item_tabela_pcp it, xerma_ven.ordem_venda ov,\n"
        "               xerma_pec.destino_abate d\n"
        "         where it.id_tabela_pcp = tp.id_tabela_pcp\n"
        "           and ov.id_ordem_venda = it.id_ordem_venda\n"
        "           and d.id_destino_abate = ov.id_destino_abate\n"
        "           and it.sequencial_produto = :sequencial_produto\n"
        "           and tp.id_linha_producao = :id_linha_producao\n"
        "           and d.id_destino_abate = :id_destino_abate\n"
        "           and tp.data_programacao = :data_producao\n"
        "           and not exists (select 1 from xerma_pcp.pre_etiqueta ul\n"
        "                            where ul.id_tabela_pcp = tp.id_tabela_pcp\n"
        "                              and ul.ultima_etiqueta_lote = 1)) t");
}

// The id is bound by the caller, who draws it from the sequence and needs it to reopen the new
// lot.
QString insereLoteSeparacao()
{
    return QStringLiteral(
        "insert into xerma_pcp.lote_separacao\n"
        "  (id_lote_separacao, codigo_empresa, data_lote, sequencial_produto, sequencia_lote,\n"
        "   peso_limite_lote, peso_produzido, total_amostras, situacao)\n"
        "values\n"
        "  (:id_lote_separacao, :codigo_empresa, :data_lote, :sequencial_produto, :sequencia_lote,\n"
        "   :peso_limite_lote, :peso_produzido, :total_amostras, :situacao)");
}

// Overwrites all the listed columns, so keeping a sample's date or user means binding the old
// values again. data_coleta_amostra is not touched; IdentificaCaixa tells a pending sample by it.
QString alteraPreEtiqueta()
{
    return QStringLiteral(
        "update xerma_pcp.pre_etiqueta\n"
        "   set peso_liquido = :peso_liquido, tara = :tara, pecas = :pecas,\n"
        "       id_lote_separacao = :id_lote_separacao, data_criacao = :data_criacao,\n"
        "       sequencia_etiqueta = :sequencia_etiqueta, amostra = :amostra,\n"
        "       amostra_automatica = :amostra_automatica, user_separacao_amostra = :user_separacao_amostra,\n"
        "       data_separacao_amostra = :data_separacao_amostra, ultima_etiqueta_lote = :ultima_etiqueta_lote,\n"
        "       id_tabela_pcp = :id_tabela_pcp\n"
        " where id_pre_etiqueta = :id_pre_etiqueta");
}

// PESO_PRODUZIDO is set to the bound total, not increased by it, so the caller adds the box to the
// weight it read.
QString atualizaLote()
{
    return QStringLiteral(
        " UPDATE XERMA_PCP.LOTE_SEPARACAO \n"
        "    SET PESO_PRODUZIDO = :PESO_PRODUZIDO\n"
        "      , SITUACAO       = :SITUACAO\n"
        "  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO ");
}

// Changes only the situation; the weight produced stays as last written.
QString encerraLote()
{
    return QStringLiteral(
        " UPDATE XERMA_PCP.LOTE_SEPARACAO SET SITUACAO = 'F'\n"
        "  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO ");
}

// The highest number is taken over all products of the day. With no lot that day the query still
// gives one row, holding null.
QString maiorSequenciaLote()
{
    return QStringLiteral(
        " select max(l.sequencia_lote) sequencia_lote from xerma_pcp.lote_separacao l where l.data_lote = :data_lote");
}

} // namespace LoteSeparacaoSql
