// Validation of a label job before its box is recorded.
#include "labels/TGeraEtiquetaTesteira.h"

#include "core/NumberPattern.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "labels/ConsultaSaldoRastreio.h"
#include "labels/ValorBind.h"

#include <cmath>

namespace {

QString texto(double valor)
{
    return Variant(valor).toString();
}

// Reads the key column back through its own value, so a non-empty result means that the row
// exists. A lookup that raises counts as not found, and the caller then reports the order or lot
// as missing.
bool encontrado(const QString &tabela, const QString &campo, const Variant &chave)
{
    try {
        return !BuscaValorCampo(tabela, campo, campo, chave).isEmptyOrNull();
    } catch (...) {
        return false;
    }
}

} // namespace

// Runs the checks in a fixed order and leaves the outcome in validouEtq. Nothing here sets that
// flag to true; it is only cleared, so the caller must set it before the call. Most checks test it
// first, so one failure silences those after it and the user sees the message of the earliest
// problem.
void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    const TEtiqueta &e = etiqueta;
    const DateTime hoje = DataHoraServidor();
    // Shows the message and clears validouEtq in one step. The helpers receive it as a parameter,
    // so a rejection made inside them also stops the checks that follow here. The number is passed
    // on to exibeMensagem as fonte.
    auto falha = [this](const QString &mensagem, int fonte) {
        exibeMensagem(mensagem, fonte);
        validouEtq = false;
    };

    if (e.validaPcPrdRastreabilidade)
        validaPecasRastreadas(falha);

    // Origin "T" needs only the factory code for the bar code, and skips the order and product
    // checks whatever the operation is. Other origins go through those checks unless the operation
    // is "RE" or "RP".
    if (e.origemProcessoLinha == QLatin1String("T")) {
        if (validouEtq && e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
            falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => ")
                      + texto(e.idLinhaProducao),
                  20);
    } else if (e.operacaoProcessoTela != QLatin1String("RE") && e.operacaoProcessoTela != QLatin1String("RP")) {
        validaOrdemEProduto(falha);
    }

    if (validouEtq && e.validarDataValidade)
        validaDataProducao(falha, hoje);
    if (validouEtq && e.dataValidade < hoje)
        falha(QStringLiteral("Data de Validade(%1) inválida!!").arg(e.dataValidade.date().toString()), 20);
    // Only "RE" is exempt here. An "RP" job of origin "D" skipped the order and product checks
    // above but must still belong to a started order when utilizaRendimento is on.
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D")
        && e.operacaoProcessoTela != QLatin1String("RE"))
        validaOrdemIniciada(falha);
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") && e.producao == 1)
        validaParametroRendimento(falha);
    // Applies only to a job with an origin tracking id, and can reject only when the balance is
    // kept in KG. The net weight may use up the balance exactly: with 120.00 left, 120.00 passes
    // and 120.50 is refused.
    if (validouEtq && !e.idRastreioOrigem.isEmptyOrNull()) {
        const TRastreioOrigem saldo = ConsultaSaldoRastreio(e.idRastreioOrigem.toDouble());
        if (e.pesoLiquido > saldo.saldoProduzir && saldo.unidadeMedida.toUpper() == QLatin1String("KG"))
            falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: %1 Kg, Quantidade Produzida %2 Kg. "
                                 "Ordem de Recebimento %3 de %4 ID. Rastreio: %5")
                      .arg(FormatFloat(QStringLiteral("#####0.00"), saldo.pesoRecepcionado),
                           FormatFloat(QStringLiteral("#####0.00"), saldo.pesoProduzido), texto(saldo.idOrdemRecebimento),
                           saldo.dataRecebimento.date().toString(), texto(saldo.idRastreioOrigem)),
                  18);
    }
}

void TGeraEtiquetaTesteira::validaPecasRastreadas(const Falha &falha)
{
    // Compares the pieces on the label with what the traced raw material still allows. Equality
    // passes: with 40 remaining, 40 pieces are accepted and 41 refused.
    try {
        Query q(dataBaseNameThread);
        q.setSql(SqlRastreabilidadePecas());
        q.bindText(QStringLiteral("CODIGO_PRODUTO"), etiqueta.codigoProduto);
        q.bind(QStringLiteral("ID_ITEM_TABELA_PCP"), numeroOuNulo(etiqueta.idItemTabelaPcp));
        q.open();
        const Variant restante = q.field(QStringLiteral("QUANTIDADE_PC_RESTANTE"));
        if (restante.toDouble() < etiqueta.qtdPC)
            falha(QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) ultrapassou a quantidade "
                                 "restante possível(%2) em Relação a Matéria Prima que Entrou na Produção!")
                      .arg(etiqueta.qtdPC)
                      .arg(restante.toString()),
                  18);
    } catch (...) {
        // When the remaining quantity cannot be read, the label is refused without a message from
        // here.
        validouEtq = false;
    }
}

// Goes from the cheap field checks to those that query the item and the language. The sequence
// decides which message the user sees when several things are wrong, so moving a check changes
// what is reported.
void TGeraEtiquetaTesteira::validaOrdemEProduto(const Falha &falha)
{
    const TEtiqueta &e = etiqueta;
    // Both lookups run before the flag is tested, so they cost two queries even when an earlier
    // check has already failed.
    const bool ordem = encontrado(QStringLiteral("XERMA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"), e.idTabelaPcp);
    const bool lote = encontrado(QStringLiteral("XERMA_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"), Variant(e.numeroLote));
    if (validouEtq && !ordem)
        falha(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
    if (validouEtq && !lote)
        falha(QStringLiteral("Informe o Lote!"), 35);
    if (validouEtq && e.codigoProduto.trimmed().isEmpty())
        falha(QStringLiteral("Informe o Produto!"), 35);
    if (validouEtq && e.qtdPC == 0)
        falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
    // A tare of 0 is accepted; only a negative one is refused.
    if (validouEtq && e.validaTara && e.tara < 0)
        falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    if (validouEtq && e.validaPeso && e.pesoLiquido == 0)
        falha(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
    // Both limits are inclusive and each has its own switch. With a minimum of 10 and a maximum of
    // 12, the quantities 10, 11 and 12 pass, while 9 and 13 are refused.
    if (validouEtq && e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
        falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: %1 )").arg(e.qtdPcMinima), 20);
    if (validouEtq && e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
        falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: %1 )").arg(e.qtdPcMaxima), 20);
    // Placed after the field checks because it queries the order item and, for a generic order,
    // may also update it.
    if (validouEtq)
        validaItemDaOrdem(falha);
    if (validouEtq && e.validaIdiomaProduto) {
        // Starts as false so that a missing description and a failed query end the same way, with
        // the label refused.
        bool temIdioma = false;
        try {
            Query q(dataBaseNameThread);
            q.setSql(QStringLiteral("SELECT DESCRICAO FROM XERMA_VEN.PRODUTO_PCP WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO "
                                    "AND ID_IDIOMA = :ID_IDIOMA"));
            q.bindReal(QStringLiteral("SEQUENCIAL_PRODUTO"), e.sequencialProduto);
            q.bind(QStringLiteral("ID_IDIOMA"), numeroOuNulo(e.idIdioma));
            q.open();
            temIdioma = !q.isEmpty();
        } catch (...) {
        }
        if (!temIdioma)
            falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
    }
    // The limits themselves are valid weights: between 9.500 and 10.500, a box of exactly 10.500
    // passes and one of 10.501 does not.
    if (validouEtq && e.validaPesoMinimoMaximo && (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
        falha(QStringLiteral("Peso inválido!\rDeve estar entre %1 e %2")
                  .arg(FormatFloat(QStringLiteral("0.000 Kg"), e.pesoMinimo), FormatFloat(QStringLiteral("0.000 Kg"), e.pesoMaximo)),
              23);
}

// Refuses an item whose situacao is "P" or "C". In another situacao the item is refused only if
// quantidade_produzida is above 0, so "A" with 0 passes and "A" with 5 does not.
void TGeraEtiquetaTesteira::validaItemDaOrdem(const Falha &falha)
{
    const TEtiqueta &e = etiqueta;
    try {
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("select /*PRG #8214*/ i.situacao, i.quantidade_produzida "
                                "  from xerma_pcp.item_tabela_pcp i, xerma_ven.produto p "
                                " where i.sequencial_produto = p.sequencial_produto "
                                "   and i.id_item_tabela_pcp = :id_item_tabela_pcp "
                                "   and p.codigo_produto = :codigo_produto"));
        // An empty item id is bound as null, and an SQL equality with null matches no row, so the
        // query then returns nothing.
        q.bind(QStringLiteral("id_item_tabela_pcp"), numeroOuNulo(e.idItemTabelaPcp));
        q.bindText(QStringLiteral("codigo_produto"), e.codigoProduto);
        q.open();
        // No matching row is not a failure: the item check passes and the generic order step below
        // can still run.
        if (!q.isEmpty()) {
            const QString situacao = q.field(QStringLiteral("situacao")).toString();
            if (situacao == QLatin1String("P"))
                falha(QStringLiteral("Item em Pausa!"), 35);
            else if (situacao == QLatin1String("C"))
                falha(QStringLiteral("Item já concluído!"), 35);
            else if (q.field(QStringLiteral("quantidade_produzida")).toDouble() > 0)
                falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto %1 e OP %2 !")
                          .arg(e.codigoProduto, e.idTabelaPcp.toString()),
                      18);
        }
    } catch (const std::exception &erro) {
        // A database error is shown with its own text and refuses the label.
        falha(QString::fromStdString(erro.what()), 12);
    }
    // Outside the try, and reached with the flag still true only when the item was accepted or not
    // found.
    if (validouEtq && e.OrdemProducaoGenerica)
        concluiOrdemGenerica();
}

// A generic order item is concluded when its planned quantity (with tolerance) is reached.
void TGeraEtiquetaTesteira::concluiOrdemGenerica()
{
    const TEtiqueta &e = etiqueta;
    try {
        Query q(dataBaseNameThread);
        // Adds up what lote_entrada already holds for the item and works out its limit. The
        // tolerance is a percentage and a null one counts as 0: 200 planned with a tolerance of 5
        // gives 200 + (200 * 5) / 100 = 210.
        q.setSql(QStringLiteral("select /*PRG #8214*/ COUNT(1) quantidade, SUM(l.peso) peso, i.situacao, "));
        q.add(QStringLiteral("       i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir "));
        q.add(QStringLiteral("  from xerma_pcp.lote_entrada l, xerma_pcp.item_tabela_pcp i, xerma_ven.produto p "));
        q.add(QStringLiteral(" where l.id_tabela_pcp = :id_tabela_pcp "));
        q.add(QStringLiteral("   and l.id_item_tabela_pcp = :id_item_tabela_pcp "));
        q.add(QStringLiteral("   and i.id_item_tabela_pcp = :id_item_tabela_pcp "));
        q.add(QStringLiteral("   and l.sequencial_produto = p.sequencial_produto "));
        q.add(QStringLiteral("   and p.codigo_produto = :codigo_produto "));
        q.add(QStringLiteral(" group by i.situacao, i.quantidade_produzir, i.tolerancia "));
        q.bind(QStringLiteral("id_tabela_pcp"), numeroOuNulo(e.idTabelaPcp));
        q.bind(QStringLiteral("id_item_tabela_pcp"), numeroOuNulo(e.idItemTabelaPcp));
        q.bindText(QStringLiteral("codigo_produto"), e.codigoProduto);
        q.open();
        // Because of the GROUP BY, an item with no lote_entrada row yet gives no result at all
        // rather than a count of 0, and the method ends here. Only an item in situacao "A" goes
        // on.
        if (q.isEmpty() || q.field(QStringLiteral("situacao")).toString() != QLatin1String("A"))
            return;
        // The current box is not in lote_entrada yet, so it is added by hand. Products in unit "U"
        // are measured by the number of rows, one per box; other units are measured by weight.
        const double produzido = e.unidadeMedidaProduto != QLatin1String("U")
            ? q.field(QStringLiteral("peso")).toDouble() + e.pesoLiquido
            : q.field(QStringLiteral("quantidade")).toDouble() + 1;
        // The item stays open until the total goes above the limit. With a limit of 210 in unit
        // "U", 209 rows plus this box make 210 and nothing changes; 210 rows plus this box make
        // 211 and the item is concluded.
        if (q.field(QStringLiteral("quantidade_produzir")).toDouble() >= produzido)
            return;
        Query conclui(dataBaseNameThread);
        // Sets the 'C' that validaItemDaOrdem refuses, so later labels for this item are stopped
        // there. The label being validated is not refused by this.
        conclui.setSql(QStringLiteral(" update /*PRG #8214*/ xerma_pcp.item_tabela_pcp "));
        conclui.add(QStringLiteral("    set situacao = 'C' "));
        conclui.add(QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp "));
        conclui.add(QStringLiteral("    and sequencial_produto = :sequencial_produto "));
        conclui.bind(QStringLiteral("id_item_tabela_pcp"), numeroOuNulo(e.idItemTabelaPcp));
        conclui.bindReal(QStringLiteral("sequencial_produto"), e.sequencialProduto);
        conclui.exec();
    } catch (...) {
    }
}

// Limits how far ahead of the server's date the production date may lie. The number of days comes
// from the materials parameters of the company that owns the product's warehouse.
void TGeraEtiquetaTesteira::validaDataProducao(const Falha &falha, DateTime hoje)
{
    try {
        Query q(dataBaseNameThread);
        // A null parameter counts as 0 days, which allows nothing later than today.
        q.setSql(QStringLiteral("SELECT /*PRG #8214*/ NVL(dias_futuros_estoque,0) dias_futuros_estoque "));
        q.add(QStringLiteral("  FROM xerma_ven.produto pr, xerma_mat.almoxarifado a, xerma_mat.parametro_materiais p "));
        q.add(QStringLiteral(" WHERE p.codigo_empresa = a.codigo_empresa "));
        q.add(QStringLiteral("   AND a.codigo_almoxarifado = pr.codigo_almoxarifado "));
        q.add(QStringLiteral("   AND pr.codigo_produto = :codigo_produto "));
        q.bindText(QStringLiteral("codigo_produto"), etiqueta.codigoProduto);
        q.open();
        // Without a parameter row there is no limit to apply, so the date is accepted.
        if (q.isEmpty())
            return;
        const DateTime maior = hoje + q.field(QStringLiteral("dias_futuros_estoque")).toDouble();
        // Whole days are compared, so the time of day cannot cause a refusal. If hoje is day 100.6
        // and the parameter is 2, the limit is 102.6, cut to 102: a production date of 102.9
        // passes and 103.0 fails.
        if (std::floor(maior.days()) < std::floor(etiqueta.dataProducao.days()))
            falha(QStringLiteral("Data de Produção(%1) inválida!!\rA maior data possível setada nos parâmetros de Materiais "
                                 "(parâmetro \"Dias Futuro Estoque\") é %2.\rAltere o parâmetro ou modifique a data de produção "
                                 "na Ordem de Produção.")
                      .arg(etiqueta.dataProducao.date().toString(), maior.date().toString()),
                  20);
    } catch (...) {
    }
}

void TGeraEtiquetaTesteira::validaOrdemIniciada(const Falha &falha)
{
    try {
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("SELECT /*PRG #8214*/ substr(xerma_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp),1,30) situacao FROM dual"));
        q.bind(QStringLiteral("id_tabela_pcp"), numeroOuNulo(etiqueta.idTabelaPcp));
        q.open();
        // The query reads from dual, which gives one row, so there is no test for an empty result.
        // The text must match exactly, including the capital letter.
        if (q.field(QStringLiteral("situacao")).toString() != QLatin1String("Iniciada"))
            falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    } catch (...) {
    }
}

// Looks for a raw material registered for the product's family. The inner joins run from product
// to group, family, raw material and material, then to a product made of that material, so one
// absent link leaves no row and the label is refused. The selected 1 has no meaning beyond showing
// that a row exists.
void TGeraEtiquetaTesteira::validaParametroRendimento(const Falha &falha)
{
    try {
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("SELECT /*PRG #8214*/ 1 "));
        q.add(QStringLiteral("  FROM xerma_ven.produto p, xerma_pcp.grupo g, xerma_pcp.familia f, xerma_pcp.familia_materia_prima mp, "));
        q.add(QStringLiteral("       xerma_mat.material m, xerma_ven.produto pmp "));
        q.add(QStringLiteral(" WHERE p.id_grupo = g.id_grupo AND g.id_familia = f.id_familia AND f.id_familia = mp.id_familia "));
        q.add(QStringLiteral("   AND mp.codigo_material = m.codigo_material AND m.codigo_material = pmp.codigo_material "));
        q.add(QStringLiteral("   AND p.sequencial_produto = :sequencial_produto "));
        q.bindReal(QStringLiteral("sequencial_produto"), etiqueta.sequencialProduto);
        q.open();
        if (q.isEmpty())
            falha(QStringLiteral("Rendimento ativado!!!\rProduto %1 não possui \"parâmetro de rendimento\" cadastrado.\rProcesso abortado!")
                      .arg(etiqueta.codigoProduto.trimmed()),
                  25);
    } catch (...) {
    }
}
