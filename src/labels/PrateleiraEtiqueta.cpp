// The shelf slot of a recorded box.
#include "labels/TGeraEtiquetaTesteira.h"

#include "db/Query.h"

namespace {

// Kind P takes the shelves tied to the product, and another kind takes those with no product. Only
// P puts :sequencial_produto in the SQL, so the queries that use this condition bind it under the
// same test.
QString condicaoTipo(const QString &tipo, const QString &alias)
{
    return tipo == QLatin1String("P") ? alias + QStringLiteral(".sequencial_produto = :sequencial_produto ")
                                      : alias + QStringLiteral(".sequencial_produto is null ");
}

// The slot of the highest key of some shelf of the kind is taken.
bool prateleirasCheias(const QString &db, const QString &tipo, double produto)
{
    Query q(db);
    q.setSql(QStringLiteral("select /*PRG #8214*/ count(1) cheias "));
    q.add(QStringLiteral("  from xerma_pcp.prateleira pr, xerma_pcp.item_prateleira ip "));
    q.add(QStringLiteral(" where ip.id_prateleira = pr.id_prateleira and ") + condicaoTipo(tipo, QStringLiteral("pr")));
    q.add(QStringLiteral("   and ip.id_lote_entrada is not null "));
    // The last slot of a shelf is told by its key here, while vagaEscolhida goes by ordem.
    q.add(QStringLiteral("   and ip.id_item_prateleira = (select max(i2.id_item_prateleira) from xerma_pcp.item_prateleira i2 "));
    q.add(QStringLiteral("                                 where i2.id_prateleira = pr.id_prateleira) "));
    if (tipo == QLatin1String("P"))
        q.bindReal(QStringLiteral("sequencial_produto"), produto);
    q.open();
    return q.field(QStringLiteral("cheias")).toInt() > 0;
}

// Picks a free slot in one of two ways. Until a shelf counts as full, filling moves forward past
// the highest slot taken; afterwards, gaps are filled from the lowest. An empty Variant means that
// no free slot fits.
Variant vagaEscolhida(const QString &db, const QString &tipo, double produto, bool cheias)
{
    Query q(db);
    q.setSql(QStringLiteral("select /*PRG #8214*/ ip.id_item_prateleira "));
    q.add(QStringLiteral("  from xerma_pcp.prateleira pr, xerma_pcp.item_prateleira ip "));
    q.add(QStringLiteral(" where ip.id_prateleira = pr.id_prateleira and ") + condicaoTipo(tipo, QStringLiteral("pr")));
    q.add(QStringLiteral("   and ip.id_lote_entrada is null "));
    // The minimum is taken per shelf: with slots 2 and 5 free, a shelf offers 2.
    if (cheias) {
        q.add(QStringLiteral("   and ip.ordem = (select nvl(min(i2.ordem), 0) from xerma_pcp.item_prateleira i2 "));
        q.add(QStringLiteral("                    where i2.id_prateleira = pr.id_prateleira and i2.id_lote_entrada is null) "));
    } else {
        // The maximum runs over all shelves of the kind together. With 4 as the highest ordem
        // taken, slots with ordem 5 are sought; with none taken, nvl gives 0 and the search starts
        // at 1.
        q.add(QStringLiteral("   and ip.ordem = (select nvl(max(i2.ordem), 0) + 1 "));
        q.add(QStringLiteral("                     from xerma_pcp.item_prateleira i2, xerma_pcp.prateleira p2 "));
        q.add(QStringLiteral("                    where i2.id_prateleira = p2.id_prateleira and ") + condicaoTipo(tipo, QStringLiteral("p2")));
        q.add(QStringLiteral("                      and i2.id_lote_entrada is not null) "));
    }
    // Several shelves can offer a slot, and only the first row is read, so this order decides:
    // lowest corridor, then lowest shelf number.
    q.add(QStringLiteral(" order by pr.corredor, pr.numero_prateleira "));
    if (tipo == QLatin1String("P"))
        q.bindReal(QStringLiteral("sequencial_produto"), produto);
    q.open();
    return q.isEmpty() ? Variant() : q.field(QStringLiteral("id_item_prateleira"));
}

} // namespace

// Returns false only when a database step fails. A box whose kind is neither P nor A, or for which
// no slot is found, counts as done and the job goes on.
bool TGeraEtiquetaTesteira::AtualizaPrateleira()
{
    const QString &tipo = etiqueta.tipoPrateleira;
    if (tipo != QLatin1String("P") && tipo != QLatin1String("A"))
        return true;
    try {
        const bool cheias = prateleirasCheias(dataBaseNameThread, tipo, etiqueta.sequencialProduto);
        const Variant vaga = vagaEscolhida(dataBaseNameThread, tipo, etiqueta.sequencialProduto, cheias);
        if (vaga.isEmpty())
            return true;
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("update /*PRG #8214*/ xerma_pcp.item_prateleira "));
        // The box must already be recorded in lote_entrada: with no match, max() gives NULL and
        // the slot stays free. If the number occurs more than once, the highest key is taken.
        q.add(QStringLiteral("   set id_lote_entrada = (select max(l.id_lote_entrada) from xerma_pcp.lote_entrada l "));
        q.add(QStringLiteral("                           where l.numero_caixa = :numero_caixa) "));
        q.add(QStringLiteral(" where id_item_prateleira = :id_item_prateleira "));
        q.bindText(QStringLiteral("numero_caixa"), etiqueta.numeroCaixa);
        q.bind(QStringLiteral("id_item_prateleira"), vaga);
        q.exec();
        return true;
    } catch (const std::exception &erro) {
        // The error does not leave the method. The lot entry is cancelled with the error text
        // behind the prefix 01-, and false tells the caller. This covers the two searches as well
        // as the update.
        CancelaLoteEntrada(QStringLiteral("01-") + QString::fromStdString(erro.what()));
        return false;
    }
}
