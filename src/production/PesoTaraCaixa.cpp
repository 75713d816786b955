/*
 * Turns the text read for a box into its gross weight, pieces, tare and net weight, and checks
 * these against the chosen item's limits. All steps work on one ValoresCaixa: LePesoBruto puts the
 * gross kilograms in Peso_Gravar, LePecas fills FPecas, DefineLimites sets the limits and
 * CalculaTara fills tara. VerificaPesoPecas comes last and once per reading, because it subtracts
 * the tare from Peso_Gravar itself. A failed check leaves its coded text in vERRO, which none of
 * these functions clears.
 */
#include "production/PesoTaraCaixa.h"

#include "core/FormatSettings.h"
#include "core/Variant.h"
#include "db/Query.h"
#include "labels/ConsultaSaldoRastreio.h"
#include "production/ContextoProducao.h"
#include "production/Gramas.h"
#include "production/ConsultasThreadLeitura.h"
#include "production/MensagensErro.h"
#include "production/ValoresCaixa.h"

#include <optional>

namespace {

// The item is matched in the join condition, not in the where clause, so a product without that
// item, or without packaging, still returns its row. A tara_ordem_producao of null or 0 gives way
// to the packaging's own weight.
QString sqlTara()
{
    return QStringLiteral(
        "select nvl(emb.utiliza_embalagem_plastica,0) utiliza_embalagem_plastica,\n"
        "       nvl(emb.peso_embalagem_plastica,0) peso_embalagem_plastica,\n"
        "       nvl(decode(nvl(i.tara_ordem_producao,0),0, emb.peso, i.tara_ordem_producao),0) peso_embalagem,\n"
        "       nvl(i.tara_embalagem,0) + nvl(i.tara_ordem_producao, 0) tara_embalagem_prg,\n"
        "       nvl(i.tara_embalagem,\n"
        "           xerma_ven.peso_bruto_produto(P.Sequencial_Produto,0, :p_qtd_pc, 1, i.tara_ordem_producao)\n"
        "           - nvl(decode(nvl(i.tara_ordem_producao,0),0, emb.peso, i.tara_ordem_producao),0)) tara_embalagem,\n"
        "       xerma_ven.peso_bruto_produto(P.Sequencial_Produto,0, :p_qtd_pc, 1,0 ) tara_total\n"
        "  from xerma_ven.produto p\n"
        "  left join xerma_ven.embalagem emb on emb.id_embalagem = p.id_embalagem\n"
        "  left join xerma_pcp.item_tabela_pcp i on i.sequencial_produto = p.sequencial_produto\n"
        "                                       and i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
        " where p.codigo_produto = :codigo_produto");
}

Variant campo(const Query &q, const char *nome)
{
    return q.field(QLatin1String(nome));
}

double numeroDoTexto(const QString &texto)
{
    return Variant(texto.trimmed()).toDouble();
}

// A station whose parameters are closed or have no row counts as a tare of 0, so the box is still
// weighed.
double parametroDaEstacao(const Query &parametros, const char *nome)
{
    return parametros.isActive() && !parametros.eof() ? campo(parametros, nome).toDouble() : 0;
}

// The packaging part of the tare, from the row of Q_Tara.
void taraDaEmbalagem(const Query &q, TaraCaixa &tara)
{
    tara.vUtilizaEmbalagemPlastica = campo(q, "utiliza_embalagem_plastica").toInt();
    tara.peso_embalagem_externa = campo(q, "PESO_EMBALAGEM").toDouble();
    tara.tara_embalagem = campo(q, "tara_embalagem").toDouble();
    double ajuste = 0;
    // With plastic packaging the outer packaging's weight is swapped for the plastic's. With 1.2
    // kg outside, 0.2 kg of plastic and a base of 1.5 kg, ajuste is 1.0 and the tare is 0.5 kg.
    if (tara.vUtilizaEmbalagemPlastica == 1) {
        tara.peso_embalagem_agregado = campo(q, "peso_embalagem_plastica").toDouble();
        tara.taraAgregada = tara.peso_embalagem_externa;
        ajuste = tara.peso_embalagem_externa - tara.peso_embalagem_agregado;
    }
    const double prg = campo(q, "tara_embalagem_prg").toDouble();
    // The item's own tares win when their sum is positive; otherwise the product's calculated
    // total is used.
    const double base = prg > 0 ? prg : campo(q, "TARA_TOTAL").toDouble();
    tara.p_tara = emGramas(base - ajuste);
}

// Trolley and hook of carcass products ("CCO"): the product's own tares, else the station's.
void taraDeCarcaca(const ContextoProducao &contexto, const ItemOrdemCaixa &item, TaraCaixa &tara)
{
    if (item.tipo_classificacao != QLatin1String("CCO"))
        return;
    tara.p_pesoCarretilha = item.tara_carretilha > 0 ? item.tara_carretilha
                                                     : parametroDaEstacao(contexto.Q_Parametros, "tara_carretilha");
    // The hook weighs in only for items that use one, while the trolley counts for each "CCO"
    // item.
    if (item.utiliza_gancheira == 1)
        tara.p_pesoGancheira = item.tara_gancheira > 0 ? item.tara_gancheira
                                                       : parametroDaEstacao(contexto.Q_Parametros, "tara_gancheira");
}

void verificaPecas(ValoresCaixa &caixa)
{
    // Both limits are inclusive: with limits 4 and 6, a count of 4 or 6 passes, 3 gives ERROR_0011
    // and 7 gives ERROR_0012.
    const double pecas = numeroDoTexto(caixa.FPecas);
    if (pecas < caixa.peca_minima)
        caixa.vERRO = MensagensErro::ERROR_0011;
    else if (pecas > caixa.peca_maxima)
        caixa.vERRO = MensagensErro::ERROR_0012;
}

void verificaPeso(ValoresCaixa &caixa)
{
    const ItemOrdemCaixa &item = caixa.item;
    // Under the variable standard weight, a net weight within the tolerance is recorded as the
    // item's net weight and the weighed one is kept in vPesoPadraoReal. For 20 kg with tolerances
    // 0.3 and 0.5 the range is 19.7 to 20.5: 20.2 is recorded as 20, and 20.6 gives ERROR_0015.
    if (item.permite_peso_padrao == 1 && item.tipo_peso_padrao == QLatin1String("V")) {
        caixa.vPesoPadraoReal = caixa.Peso_Gravar;
        caixa.pesopadraoMinimo = emGramas(item.peso_liquido - item.variacao_peso_padrao_minimo);
        caixa.pesopadraoMaximo = emGramas(item.peso_liquido + item.variacao_peso_padrao_maximo);
        if (caixa.Peso_Gravar >= caixa.pesopadraoMinimo && caixa.Peso_Gravar <= caixa.pesopadraoMaximo)
            caixa.Peso_Gravar = item.peso_liquido;
        else
            caixa.vERRO = MensagensErro::ERROR_0015;
        // The standard-weight rule replaces the general weight limits, so they are not checked as
        // well.
        return;
    }
    if (caixa.Peso_Gravar < caixa.peso_minimo)
        caixa.vERRO = MensagensErro::ERROR_0008;
    else if (caixa.Peso_Gravar > caixa.peso_maximo)
        caixa.vERRO = MensagensErro::ERROR_0009;
}

void verificaRastreabilidade(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    if (caixa.FCodigoProduto.trimmed().isEmpty() || !caixa.utilizaControlePC)
        return;
    Query &q = contexto.consultas.Q_ValidarEtiqueta;
    q.close();
    q.setSql(SqlRastreabilidadePecas());
    q.bindReal(QStringLiteral("ID_ITEM_TABELA_PCP"), caixa.item.id_item_tabela_pcp);
    q.bindText(QStringLiteral("CODIGO_PRODUTO"), caixa.FCodigoProduto);
    q.open();
    // A product without a balance row is not limited here, and a count equal to the remaining
    // balance still passes.
    if (!q.isEmpty() && numeroDoTexto(caixa.FPecas) > campo(q, "QUANTIDADE_PC_RESTANTE").toDouble())
        caixa.vERRO = MensagensErro::ERROR_0017;
    q.close();
}

} // namespace

void LePesoBruto(ValoresCaixa &caixa)
{
    // The weight runs from the 26th character to the end of the reading. "12500g" loses its g and
    // becomes 12.5 kg; a text that is not a number ends as 0 and so as ERROR_0002.
    QString gramas = caixa.FRetorno.mid(25);
    if (const qsizetype g = gramas.indexOf(QLatin1Char('g')); g >= 0)
        gramas.remove(g, 1);
    caixa.FPeso = gramas;
    const std::optional<double> valor = FormatSettings::current().parseNumber(gramas.trimmed());
    caixa.Peso_Gravar = valor ? *valor / 1000.0 : 0;
    if (caixa.Peso_Gravar <= 0) {
        caixa.Peso_Gravar = 0;
        caixa.vERRO = MensagensErro::ERROR_0002;
    }
}

void LePecas(const ContextoProducao &contexto, ValoresCaixa &caixa)
{
    // The count is the 23rd and 24th characters, so it cannot exceed two digits. Outside Asuan
    // lines "00" is left for the piece limits to judge.
    caixa.FPecas = caixa.FRetorno.mid(22, 2);
    if (contexto.vEsteira == QLatin1String("Asuan")
        && (caixa.FPecas.trimmed().isEmpty() || caixa.FPecas == QLatin1String("00")))
        caixa.vERRO = MensagensErro::ERROR_0010;
    // A piece field that is not a number is a box whose pieces were not read.
    else if (!FormatSettings::current().parseNumber(caixa.FPecas.trimmed()))
        caixa.vERRO = MensagensErro::ERROR_0010;
}

void DefineLimites(ValoresCaixa &caixa)
{
    const ItemOrdemCaixa &item = caixa.item;
    // Without limits of its own, an item of 10 kg gross accepts 7 to 17 kg. VerificaPesoPecas
    // compares these limits with the net weight, after the tare is taken off.
    caixa.peso_maximo = emGramas(item.limite_maximo_peso > 0 ? item.limite_maximo_peso : item.peso_bruto * 1.7);
    caixa.peso_minimo = emGramas(item.limite_minimo_peso > 0 ? item.limite_minimo_peso : item.peso_bruto * 0.7);
    caixa.peca_minima = item.qtd_minima_pecas;
    caixa.peca_maxima = item.qtd_maxima_pecas;
}

void MontaTara(ContextoProducao &contexto, const ValoresCaixa &caixa)
{
    Query &q = contexto.consultas.Q_Tara;
    q.close();
    q.setSql(sqlTara());
    // An empty count is bound as 0, since the conversion needs a number.
    q.bindReal(QStringLiteral("p_qtd_pc"), numeroDoTexto(caixa.FPecas.isEmpty() ? QStringLiteral("0") : caixa.FPecas));
    q.bindReal(QStringLiteral("id_item_tabela_pcp"), caixa.item.id_item_tabela_pcp);
    q.bindText(QStringLiteral("codigo_produto"), caixa.FCodigoProduto);
}

void CalculaTara(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    caixa.tara = TaraCaixa{};
    if (!caixa.item.encontrado)
        return;
    TaraCaixa &tara = caixa.tara;
    Query &q = contexto.consultas.Q_Tara;
    // An active Q_Tara was already opened by the caller with the item's details, so its row is
    // used as it is.
    if (!q.isActive()) {
        MontaTara(contexto, caixa);
        q.open();
    }
    if (!q.isEmpty())
        taraDaEmbalagem(q, tara);
    // Left open, the query would look already opened for the next box, which would then get this
    // box's tare.
    q.close();
    taraDeCarcaca(contexto, caixa.item, tara);
    tara.p_tara = emGramas(tara.p_tara + tara.p_pesoCarretilha + tara.p_pesoGancheira);
}

void VerificaPesoPecas(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    verificaPecas(caixa);
    // An error set by an earlier step also stops here, before the subtraction, so Peso_Gravar
    // stays gross.
    if (!caixa.vERRO.isEmpty())
        return;
    caixa.Peso_Gravar = emGramas(caixa.Peso_Gravar - caixa.tara.p_tara);
    verificaPeso(caixa);
    if (caixa.vERRO.isEmpty())
        verificaRastreabilidade(contexto, caixa);
}
