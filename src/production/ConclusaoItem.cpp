/*
 * Compares what an order item has produced with its target and sets situacao to 'C' once the
 * target is met. MontaQuantidadeProduzida sets the text and the binds, the query is then opened,
 * and ConcluiItemProduzido judges its current row, so calling that last step before the open
 * breaks the sequence.
 */
#include "production/ConclusaoItem.h"

#include "db/Query.h"
#include "production/ValoresCaixa.h"

namespace {

QString sqlQuantidadeProduzida(bool porUnidade)
{
    const QString produzida = porUnidade
        ? QStringLiteral("       (SELECT count(1) FROM xerma_pcp.lote_entrada l\n")
        : QStringLiteral("       (SELECT sum(peso) FROM xerma_pcp.lote_entrada l\n");
    // Only lot entries with producao = 1 count. A null target is read as 0, which leaves nothing
    // more to produce. ConcluiItemProduzido reads these columns by name.
    return QStringLiteral("select /*PRG# 4902*/ i.id_item_tabela_pcp, i.sequencial_produto,\n")
        + produzida
        + QStringLiteral(
              "         WHERE l.id_item_tabela_pcp = i.id_item_tabela_pcp\n"
              "           AND l.producao = 1) quantidade_produzida,\n"
              "       nvl(i.quantidade_produzir,0) quantidade_produzir\n"
              "  from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p\n"
              " where p.sequencial_produto = i.sequencial_produto\n"
              "   and i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
              "   and p.codigo_produto = :codigo_produto");
}

} // namespace

void VerificaQuantidadeProduzida(const ValoresCaixa &caixa)
{
    Query q;
    MontaQuantidadeProduzida(q, caixa);
    q.open();
    ConcluiItemProduzido(q);
}

void MontaQuantidadeProduzida(Query &q, const ValoresCaixa &caixa)
{
    q.setSql(sqlQuantidadeProduzida(caixa.item.tipo_unidade_medida == QLatin1String("U")));
    q.bindReal(QStringLiteral("id_item_tabela_pcp"), caixa.item.id_item_tabela_pcp);
    q.bindText(QStringLiteral("codigo_produto"), caixa.FCodigoProduto);
}

void ConcluiItemProduzido(const Query &q)
{
    // No row comes back when the item and the box's product code do not belong together.
    if (q.isEmpty())
        return;
    const double produzida = q.field(QStringLiteral("quantidade_produzida")).toDouble();
    // Reaching the target exactly is enough: with 100 to produce, 99 returns here and 100 goes on.
    if (q.field(QStringLiteral("quantidade_produzir")).toDouble() > produzida)
        return;
    Query conclui;
    // The current situacao is not tested, so a later box of a concluded item sets 'C' again.
    conclui.setSql(QStringLiteral(" update /*PRG# 4902*/ xerma_pcp.item_tabela_pcp "));
    conclui.add(QStringLiteral("    set situacao = 'C' "));
    conclui.add(QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp"));
    conclui.add(QStringLiteral("    and sequencial_produto = :sequencial_produto"));
    conclui.bind(QStringLiteral("id_item_tabela_pcp"), q.field(QStringLiteral("id_item_tabela_pcp")));
    conclui.bind(QStringLiteral("sequencial_produto"), q.field(QStringLiteral("sequencial_produto")));
    conclui.exec();
}
