/*
 * Chooses the label layout for a box with up to two lookups. The order item is asked first, and
 * the product's material is asked only when the operation is "RE" or the first lookup gave no row.
 * Both queries belong to the shared contexto.consultas, so each is closed before its text and
 * binds are set again.
 */
#include "production/LayoutItem.h"

#include "db/Query.h"
#include "production/ContextoProducao.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/ValoresCaixa.h"

namespace {

// The join to layout_exp drops an item whose chosen layout is null or unknown, and that empty
// result is what sends LayoutDoItem on to the material.
QString sqlLayoutOrdem()
{
    return QStringLiteral(
        "select decode(:layout_reprocesso,'S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp, l.ativo\n"
        "  from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p, xerma_ven.layout_exp l\n"
        " where p.sequencial_produto = i.sequencial_produto\n"
        "   and l.id_layout_exp = decode(:layout_reprocesso,'S', i.id_layout_exp_reprocesso, i.id_layout_exp)\n"
        "   and p.codigo_produto = :codigo_produto\n"
        "   and i.id_tabela_pcp = :id_tabela_pcp");
}

QString sqlLayoutMaterial()
{
    return QStringLiteral(
        "SELECT M.ID_LAYOUT_EXP, L.ATIVO\n"
        "  FROM XERMA_VEN.PRODUTO P, XERMA_MAT.MATERIAL M, XERMA_VEN.LAYOUT_EXP L\n"
        " WHERE M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
        "   AND L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP\n"
        "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO");
}

// A parameter query that is not open or has no current row counts as not asking for the
// reprocessing layout.
bool informaLayoutReprocesso(const Query &parametros)
{
    return parametros.isActive() && !parametros.eof()
        && parametros.field(QStringLiteral("informar_layout_reprocesso")).toInt() == 1;
}

} // namespace

double LayoutDoItem(ContextoProducao &contexto, const ValoresCaixa &caixa)
{
    Query &ordem = contexto.consultas.Q_Layout_Ordem;
    ordem.close();
    if (caixa.Operacao != QLatin1String("RE")) {
        const bool reprocesso = informaLayoutReprocesso(contexto.Q_Parametros) && caixa.Operacao == QLatin1String("RP");
        ordem.setSql(sqlLayoutOrdem());
        ordem.bindText(QStringLiteral("layout_reprocesso"), reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
        ordem.bindText(QStringLiteral("codigo_produto"), caixa.FCodigoProduto);
        ordem.bindReal(QStringLiteral("id_tabela_pcp"), caixa.item.id_tabela_pcp);
        ordem.open();
        // The order item's layout is returned whatever its ATIVO; only the material's layout is
        // tested for it.
        if (!ordem.isEmpty())
            return ordem.field(QStringLiteral("ID_LAYOUT_EXP")).toDouble();
    }
    Query &material = contexto.consultas.Q_Layout;
    material.close();
    material.setSql(sqlLayoutMaterial());
    material.bindText(QStringLiteral("CODIGO_PRODUTO"), caixa.FCodigoProduto);
    material.open();
    if (material.isEmpty() || material.field(QStringLiteral("ATIVO")).toInt() == 0)
        return 0;
    return material.field(QStringLiteral("ID_LAYOUT_EXP")).toDouble();
}
