/*
 * Fills the label data of one box from the box's own values and the station's data. Missing values
 * become a null Variant, a default DateTime, an empty string or 0, depending on the field. The lot
 * operation decides the movement fields, while the box's operation and origin decide whether
 * certain details of the order item appear. The weights of the printed tare go through
 * ArredondaTara.
 */
#include "production/EtiquetaDaCaixa.h"

#include "core/FormatSettings.h"
#include "production/ValoresCaixa.h"

#include <cmath>

namespace {

// The printed tare: the recorded tare without trolley, hook and plastic weights, plus the
// packaging weight when plastic packaging is used.
double taraImpressa(const TaraCaixa &t)
{
    // Each weight and each difference is rounded before the next step, so binary residue does not
    // build up; the last sum is not rounded again. For example, 2.5 less 0.4, 0.3 and 0.1, plus
    // 0.05, gives 1.75.
    const auto r = ArredondaTara;
    return r(r(r(r(t.p_tara) - r(t.p_pesoCarretilha)) - r(t.p_pesoGancheira)) - r(t.peso_embalagem_agregado)) + r(t.taraAgregada);
}

bool itemDaOrdemVale(const ValoresCaixa &caixa)
{
    // With operation RE or origin T, dataAbate, dataCongelamento and sexo stay null on the label.
    return caixa.Operacao != QLatin1String("RE") && caixa.Origem != QLatin1String("T");
}

Variant dataOuNula(const Variant &data)
{
    return data.isEmptyOrNull() ? Variant(Variant::null) : Variant(data.toDateTime());
}

} // namespace

double ArredondaTara(double valor)
{
    // Read to 12 significant digits first, so 0.0005 stored as 0.000499999... rounds up.
    const double limpo = QString::number(valor, 'g', 12).toDouble();
    // std::round takes halves away from zero: 0.0005 gives 0.001 and -0.0005 gives -0.001.
    return std::round(limpo * 1000.0) / 1000.0;
}

TEtiqueta MontaEtiquetaCaixa(const ValoresCaixa &caixa, const DadosEstacaoCaixa &estacao)
{
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.numeroCaixa = caixa.numeroCaixa;
    e.imprimeCodigoFabricaCodBar = estacao.imprimeEmpresa == 1;
    e.codigoFabricaCodBar = estacao.codigoFabrica;
    e.codigoCliente = Variant(Variant::null);
    e.codigoProdutoSimilar = Variant(Variant::null);
    e.sequencialProdutoSimilar = Variant(Variant::null);
    e.idLocalProducao = Variant(Variant::null);
    e.idLoteAnteriorRep = Variant(Variant::null);
    e.dataProducao = caixa.data_producao.isEmptyOrNull() ? DateTime() : caixa.data_producao.toDateTime();
    e.dataImpressa = e.dataProducao;
    e.utilizaRendimento = !estacao.utilizaRendimento.isEmptyOrNull() && estacao.utilizaRendimento.toInt() == 1;
    e.origemProcessoLinha = caixa.v_origem;
    e.operacaoProcessoTela = caixa.Operacao;
    // The text is read by the process's format settings, and one that is not a number becomes lot
    // 0.
    e.numeroLote = FormatSettings::current().parseNumber(caixa.numero_lote).value_or(0);
    e.pesoLiquido = caixa.Peso_Gravar;
    e.pesoPadraoReal = caixa.vPesoPadraoReal;
    // A net weight of 20 with a taraAgregada of 0.35 gives 20.35; the other tare parts are not
    // added.
    e.pesoBruto = caixa.Peso_Gravar + caixa.tara.taraAgregada;
    // The cast drops any fraction: 2.9 becomes 2.
    e.qtdPcMinima = int(caixa.item.qtd_minima_pecas);
    e.qtdPcMaxima = int(caixa.item.qtd_maxima_pecas);
    e.unidadeMedidaProduto = caixa.item.tipo_unidade_medida;
    e.idIdioma = Variant(caixa.idioma_padrao);
    e.idLayoutImpressao = caixa.idLayoutImpressao;
    e.portaImpressora = estacao.portaImpressora;
    e.pesoMinimo = caixa.peso_minimo;
    e.pesoMaximo = caixa.peso_maximo;
    e.codigoSif = estacao.sif;
    e.idParametroLote = caixa.parametro_lote;
    e.tipoEmbalagem = Variant(1.0);

    // The box's own type is the default, and RP or RC replaces it only when the station has a
    // value for it. RP with reprocessamento "12" gives REP and 12; with an empty one it gives REP
    // and the box's type.
    e.tipoMovimento = caixa.tipo_movimento;
    if (caixa.operacao_lote == QLatin1String("RP")) {
        e.especieMovimento = QStringLiteral("REP");
        if (!estacao.reprocessamento.isEmpty())
            e.tipoMovimento = estacao.reprocessamento.toDouble();
    } else if (caixa.operacao_lote == QLatin1String("RC")) {
        e.especieMovimento = QStringLiteral("RCL");
        if (!estacao.reclassificacao.isEmpty())
            e.tipoMovimento = estacao.reclassificacao.toDouble();
    } else {
        e.especieMovimento = caixa.v_especieMovimento;
    }
    e.tara = taraImpressa(caixa.tara);
    e.taraEmbalagem = caixa.tara.tara_embalagem;
    e.taraCaixa = caixa.tara.peso_embalagem_externa;
    e.idLinhaProducao = estacao.idLinhaProducao;
    e.dataValidade = caixa.data_Validade.isEmptyOrNull() ? DateTime() : caixa.data_Validade.toDateTime();

    const bool doItem = itemDaOrdemVale(caixa);
    e.dataAbate = doItem ? dataOuNula(caixa.item.data_abate) : Variant(Variant::null);
    // Needs both a positive dias_congelamento and a p_data to count from.
    e.dataCongelamento = doItem && caixa.item.dias_congelamento > 0 && !caixa.p_data.isEmptyOrNull()
        ? Variant(caixa.p_data.toDateTime() + caixa.item.dias_congelamento)
        : Variant(Variant::null);
    e.sexo = doItem && !caixa.item.sexo.isEmpty() ? Variant(caixa.item.sexo) : Variant(Variant::null);
    // The order's identifiers are copied whatever doItem says.
    e.idOrdemVenda = caixa.item.id_ordem_venda;
    e.idTabelaPcp = Variant(caixa.item.id_tabela_pcp);
    e.idItemTabelaPcp = Variant(caixa.item.id_item_tabela_pcp);
    e.sequencialProduto = caixa.item.sequencial_produto;
    e.codigoProduto = caixa.item.codigo_produto;
    e.qtdPC = 0;
    e.validaPcPrdRastreabilidade = caixa.utilizaControlePC;
    e.nomeTerminal = estacao.nomeTerminal;
    e.idProcesso = caixa.processo.id_processo;
    e.agruparProcesso = caixa.processo.agrupar.isEmptyOrNull() ? QString() : caixa.processo.agrupar.toString();
    // A value of 1 leaves this off; 2 turns it on.
    e.utilizaProcessoProducao = caixa.processo.possui_processo_irmao > 1;
    return e;
}
