/*
 * Works out how much of something tracked is still left, once by weight and once by pieces.
 * ConsultaSaldoRastreio runs its query at once and returns a record for one tracked receipt item:
 * received weight, produced weight and their difference. SqlRastreabilidadePecas runs nothing; it
 * returns the text of a query that the caller has to bind and run to get the pieces remaining for
 * one item and product. Both queries do the arithmetic in the database, so the C++ code only
 * copies results.
 */
#include "labels/ConsultaSaldoRastreio.h"

#include "db/Query.h"

// Answers with a default-built TRastreioOrigem when no row comes back. That happens for an unknown
// id, for an item marked to be ignored and also for an item without any lote_entrada row, because
// the tables are combined with inner joins.
TRastreioOrigem ConsultaSaldoRastreio(double idRastreioOrigem)
{
    Query q;
    q.setSql(QStringLiteral("select i.id_recepcao_item_rastreado, r.id_recepcao_produto id_ordemRecebimento, r.data_recepcao, "));
    q.add(QStringLiteral("       pr.codigo_unidade_medida, pr.codigo_produto, substr(pr.descricao, 1, 40) descricao, r.codigo_sif, "));
    q.add(QStringLiteral("       r.tipo_documento, r.numero_documento, i.data_producao, i.data_validade, i.lote, "));
    // Each sum picks its rows with a case, so one pass over lote_entrada gives both weights. A row
    // with id_item_recepcao_produto set is received weight; the other rows add 0 rather than null,
    // so the sum is 0 and not null when none match.
    q.add(QStringLiteral("       sum(case when l.id_item_recepcao_produto is not null then l.peso else 0 end) Recepcionado, "));
    // Produced weight needs three conditions: no receipt item, an id_tabela_pcp, and no
    // id_item_lote_devolucao. A row that fails the first is already counted as received, so no row
    // enters both sums; a row without a receipt item that carries id_item_lote_devolucao enters
    // neither.
    q.add(QStringLiteral("       sum(case when l.id_item_recepcao_produto is null and l.id_tabela_pcp is not null "));
    q.add(QStringLiteral("                 and l.id_item_lote_devolucao is null then l.peso else 0 end) Produzido, "));
    // Saldo repeats both sums because a column alias cannot be used by another expression in the
    // same select list; a change to either case must be made here as well. With one row of 500
    // received and rows of 120 and 80 produced, Saldo is 500 - 200 = 300. It turns negative when
    // more is produced than was received.
    q.add(QStringLiteral("       sum(case when l.id_item_recepcao_produto is not null then l.peso else 0 end) - "));
    q.add(QStringLiteral("       sum(case when l.id_item_recepcao_produto is null and l.id_tabela_pcp is not null "));
    q.add(QStringLiteral("                 and l.id_item_lote_devolucao is null then l.peso else 0 end) Saldo "));
    q.add(QStringLiteral("  from xerma_pcp.recepcao_item_rastreado i, xerma_ven.recepcao_produto r, xerma_ven.produto pr, "));
    q.add(QStringLiteral("       xerma_pcp.lote_entrada l "));
    q.add(QStringLiteral(" where i.id_recepcao_item_rastreado = :id_recepcao_item_rastreado "));
    // nvl lets a null ignorar_recepcao count as 0; a bare comparison with null would not be true
    // and would drop the item.
    q.add(QStringLiteral("   and nvl(i.ignorar_recepcao,0) = 0 "));
    q.add(QStringLiteral("   and r.id_recepcao_produto = i.id_recepcao_produto "));
    q.add(QStringLiteral("   and pr.sequencial_produto = i.sequencial_produto "));
    // This join brings in every entry that names the item as its origin, received and produced
    // alike; the cases above tell them apart.
    q.add(QStringLiteral("   and l.id_rastreio_origem = i.id_recepcao_item_rastreado "));
    // Each selected column outside a sum has to be covered here, or the server rejects the query,
    // so a column added to the select list must be added here too. pr.descricao is grouped in full
    // although only its first 40 characters are selected.
    q.add(QStringLiteral(" group by i.id_recepcao_item_rastreado, r.id_recepcao_produto, r.data_recepcao, pr.codigo_unidade_medida, "));
    q.add(QStringLiteral("          pr.codigo_produto, pr.descricao, r.codigo_sif, r.tipo_documento, r.numero_documento, "));
    q.add(QStringLiteral("          i.data_producao, i.data_validade, i.lote "));
    q.bindReal(QStringLiteral("id_recepcao_item_rastreado"), idRastreioOrigem);
    q.open();
    TRastreioOrigem saldo;
    if (q.isEmpty())
        return saldo;
    // The fields are read by the names and aliases of the select list, so a renamed alias has to
    // be changed here too. Ids are carried as double, like the parameter bound above.
    saldo.idOrdemRecebimento = q.field(QStringLiteral("id_ordemRecebimento")).toDouble();
    saldo.idRastreioOrigem = q.field(QStringLiteral("id_recepcao_item_rastreado")).toDouble();
    saldo.dataRecebimento = q.field(QStringLiteral("data_recepcao")).toDateTime();
    saldo.pesoRecepcionado = q.field(QStringLiteral("Recepcionado")).toDouble();
    saldo.pesoProduzido = q.field(QStringLiteral("Produzido")).toDouble();
    saldo.saldoProduzir = q.field(QStringLiteral("Saldo")).toDouble();
    saldo.unidadeMedida = q.field(QStringLiteral("codigo_unidade_medida")).toString();
    return saldo;
}

// Yields QUANTIDADE_PC_RESTANTE: pieces in, less the product's own output, its group's other
// output and the composition output; no row when item and product do not match. Pieces in are four
// counts, D lines inside and outside the group and M lines with and without an ID_ORDEM_VENDA,
// times the item's factor. Group output is divided by each product's factor (undivided when 0),
// then multiplied by this item's. With factor 2, 50 pieces counted, own output 30, group output 10
// at factor 1 and composition 5, 100 - 55 = 45 remain.
QString SqlRastreabilidadePecas()
{
    // Plain scalar subqueries correlated one level deep: no LATERAL and no inline view that
    // refers to the outer query, forms that older servers refuse.
    return QStringLiteral(R"(SELECT /*PRG #8214*/
       ROUND((QUANTIDADE_PC_ENTRADA_CONV - (QUANTIDADE_PC_SAIDA_PRODUTO+QUANTIDADE_PC_SAIDA_GRUPO+QUANTIDADE_PC_COMPOSICAO)),2) QUANTIDADE_PC_RESTANTE
  FROM (SELECT X.FATOR * (
                  (SELECT COUNT(1) FROM XERMA_PEC.PESAGEM_DESOSSA PD, XERMA_PCP.ORDEM_PRODUCAO OP, XERMA_PCP.LINHA_PRODUCAO LP
                    WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO AND OP.ID_TABELA_PCP = X.ID_TABELA_PCP
                      AND LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'
                      AND PD.SEQUENCIAL_PRODUTO IN (SELECT GMP.SEQUENCIAL_PRODUTO FROM XERMA_PCP.GRUPO_MATERIA_PRIMA GMP WHERE GMP.ID_GRUPO = X.ID_GRUPO))
                + (SELECT COUNT(1) FROM XERMA_PEC.PESAGEM_DESOSSA PD, XERMA_PCP.ORDEM_PRODUCAO OP, XERMA_PCP.LINHA_PRODUCAO LP
                    WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO AND OP.ID_TABELA_PCP = X.ID_TABELA_PCP
                      AND LP.ID_LINHA_PRODUCAO = OP.ID_LINHA_PRODUCAO AND LP.TIPO_PROCESSO = 'D'
                      AND NOT EXISTS (SELECT 1 FROM XERMA_PCP.GRUPO_MATERIA_PRIMA GMP
                                       WHERE GMP.ID_GRUPO = X.ID_GRUPO AND GMP.SEQUENCIAL_PRODUTO = PD.SEQUENCIAL_PRODUTO))
                + (SELECT COUNT(1) FROM XERMA_PEC.CARCACA_PESAGEM CP, XERMA_PEC.LOTE_ABATE LA, XERMA_PEC.ORDEM_COMPRA_GADO OC,
                                        XERMA_PEC.REGISTRO_ABATE R, XERMA_PCP.LINHA_PRODUCAO LP, XERMA_PCP.ITEM_TABELA_PCP IT,
                                        XERMA_VEN.ORDEM_VENDA OV, XERMA_PEC.DESTINO_ABATE DA
                    WHERE CP.ID_LOTE_ABATE = LA.ID_LOTE_ABATE AND LA.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
                      AND CP.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND LP.ID_LINHA_PRODUCAO = CP.ID_LINHA_PRODUCAO
                      AND LP.TIPO_PROCESSO = 'M' AND OC.DATA_ABATE = X.DATA_PROGRAMACAO AND OC.CODIGO_EMPRESA = X.CODIGO_EMPRESA
                      AND CP.ID_ITEM_TABELA_PCP = X.ID_ITEM_TABELA_PCP AND IT.ID_ITEM_TABELA_PCP = X.ID_ITEM_TABELA_PCP
                      AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA AND DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
                      AND ((DA.MODELO_RASTREABILIDADE = 'N' AND R.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))
                        OR (DA.MODELO_RASTREABILIDADE IN ('S','B') AND R.RESULTADO_CLASSIFICACAO = 'EX')))
                + (SELECT COUNT(1) FROM XERMA_PEC.CARCACA_PESAGEM CP, XERMA_PEC.LOTE_ABATE LA, XERMA_PEC.ORDEM_COMPRA_GADO OC,
                                        XERMA_PEC.REGISTRO_ABATE R, XERMA_PCP.LINHA_PRODUCAO LP, XERMA_PCP.ITEM_TABELA_PCP IT
                    WHERE CP.ID_LOTE_ABATE = LA.ID_LOTE_ABATE AND LA.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
                      AND CP.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND LP.ID_LINHA_PRODUCAO = CP.ID_LINHA_PRODUCAO
                      AND LP.TIPO_PROCESSO = 'M' AND OC.DATA_ABATE = X.DATA_PROGRAMACAO AND OC.CODIGO_EMPRESA = X.CODIGO_EMPRESA
                      AND CP.ID_ITEM_TABELA_PCP = X.ID_ITEM_TABELA_PCP AND IT.ID_ITEM_TABELA_PCP = X.ID_ITEM_TABELA_PCP
                      AND IT.ID_ORDEM_VENDA IS NULL
                      AND EXISTS (SELECT 1 FROM XERMA_PEC.DESTINO_ABATE DA
                                   WHERE DA.MERCADO_INTERNO = 1 AND DA.TIPO_DESTINO = 'D'
                                     AND ((DA.MODELO_RASTREABILIDADE = 'N' AND R.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))
                                       OR (DA.MODELO_RASTREABILIDADE IN ('S','B') AND R.RESULTADO_CLASSIFICACAO = 'EX'))))) QUANTIDADE_PC_ENTRADA_CONV,
               NVL((SELECT SUM(L.QUANTIDADE) FROM XERMA_PCP.LOTE_ENTRADA L
                     WHERE L.ID_TABELA_PCP = X.ID_TABELA_PCP AND L.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO), 0) QUANTIDADE_PC_SAIDA_PRODUTO,
               ROUND(X.FATOR * NVL((SELECT SUM(DECODE(NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1),0,L.QUANTIDADE,L.QUANTIDADE/NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1)))
                                     FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO PG, XERMA_PCP.ITEM_TABELA_PCP II
                                    WHERE L.ID_TABELA_PCP = X.ID_TABELA_PCP
                                      AND PG.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                                      AND PG.ID_GRUPO = X.ID_GRUPO AND PG.CODIGO_PRODUTO <> X.CODIGO_PRODUTO
                                      AND II.ID_TABELA_PCP = L.ID_TABELA_PCP AND II.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                                      AND II.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP), 0), 2) QUANTIDADE_PC_SAIDA_GRUPO,
               NVL((SELECT DISTINCT SUM(NVL(L.QUANTIDADE,0))
                      FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_VEN.PRODUTO PC, XERMA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC
                     WHERE L.ID_TABELA_PCP = X.ID_TABELA_PCP AND PC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                       AND FC.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO AND PC.ID_GRUPO = FC.ID_GRUPO
                     GROUP BY L.SEQUENCIAL_PRODUTO
                    HAVING SUM(NVL(L.QUANTIDADE,0)) >= ALL (SELECT SUM(NVL(L2.QUANTIDADE,0))
                                                             FROM XERMA_PCP.LOTE_ENTRADA L2, XERMA_VEN.PRODUTO PC2,
                                                                  XERMA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC2
                                                            WHERE L2.ID_TABELA_PCP = X.ID_TABELA_PCP
                                                              AND PC2.SEQUENCIAL_PRODUTO = L2.SEQUENCIAL_PRODUTO
                                                              AND FC2.SEQUENCIAL_PRODUTO = X.SEQUENCIAL_PRODUTO
                                                              AND PC2.ID_GRUPO = FC2.ID_GRUPO
                                                            GROUP BY L2.SEQUENCIAL_PRODUTO)), 0)
               + NVL((SELECT SUM(L.QUANTIDADE) FROM XERMA_PCP.LOTE_ENTRADA L, XERMA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC
                       WHERE L.ID_TABELA_PCP = X.ID_TABELA_PCP AND FC.ID_GRUPO = X.ID_GRUPO
                         AND L.SEQUENCIAL_PRODUTO = FC.SEQUENCIAL_PRODUTO), 0) QUANTIDADE_PC_COMPOSICAO
          FROM (SELECT I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP, P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.ID_GRUPO,
                       NVL(I.FATOR_RASTREABILIDADE_DESOSSA, 1) FATOR, T.DATA_PROGRAMACAO, T.CODIGO_EMPRESA
                  FROM XERMA_PCP.ITEM_TABELA_PCP I, XERMA_VEN.PRODUTO P, XERMA_PCP.TABELA_PCP T
                 WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO
                   AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND T.ID_TABELA_PCP = I.ID_TABELA_PCP) X) Z)");
}
