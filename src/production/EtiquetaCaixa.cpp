/*
 * Prints the label of one box and waits for the job. The layout is chosen first, the station's
 * settings are then gathered from the context, and MontaEtiquetaCaixa joins them with the box's
 * values. An error up to that point is logged and recorded, while a job that fails to start is
 * passed over without a record.
 */
#include "production/EtiquetaCaixa.h"

#include "db/Query.h"
#include "production/ContextoProducao.h"
#include "production/EtiquetaDaCaixa.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "production/MensagensErro.h"
#include "production/ProducaoAutomaticaLog.h"
#include "production/StationLog.h"
#include "production/ValoresCaixa.h"

namespace {

QString textoParametro(Query &parametros, const char *coluna)
{
    // A closed or empty query, a missing column and a null value all read as empty text, so an
    // unset parameter does not stop the label.
    if (!parametros.isActive() || parametros.isEmpty() || !parametros.hasField(QLatin1String(coluna)))
        return {};
    const Variant valor = parametros.field(QLatin1String(coluna));
    return valor.isEmptyOrNull() ? QString() : valor.toString();
}

DadosEstacaoCaixa dadosDaEstacao(ContextoProducao &contexto)
{
    Query &parametros = contexto.Q_Parametros;
    DadosEstacaoCaixa dados;
    dados.imprimeEmpresa = textoParametro(parametros, "imprime_empresa").toInt();
    dados.sif = textoParametro(parametros, "sif");
    dados.reprocessamento = textoParametro(parametros, "REPROCESSAMENTO");
    dados.reclassificacao = textoParametro(parametros, "RECLASSIFICACAO");
    dados.codigoFabrica = contexto.linha.codigo_fabrica;
    dados.utilizaRendimento = contexto.linha.utiliza_rendimento.isEmpty() ? contexto.utilizaRendimento
                                                                          : contexto.linha.utiliza_rendimento;
    dados.portaImpressora = contexto.estacao.portaImpressora();
    dados.nomeTerminal = contexto.nomeTerminal;
    dados.idLinhaProducao = contexto.linha.vLinhaProducao;
    return dados;
}

// The label-failure row: the box's line, pre-label, lot entry and date, the ERROR_9992 message.
void gravaFalhaEtiqueta(const ValoresCaixa &caixa, int vLinhaProducao)
{
    LinhaProducaoAutomatica linha = LinhaErroCaixa(caixa, vLinhaProducao);
    // Set after LinhaErroCaixa, so these values replace whatever it put in the same fields.
    linha.idLinhaProducao = Variant(vLinhaProducao);
    linha.mensagemErro = Variant(MensagensErro::ERROR_9992);
    linha.idTabelaPcp = Variant(Variant::null);
    GravaProducaoAutomatica(linha);
}

} // namespace

void ImprimeEtiquetaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa, const std::function<double()> &escolheLayout)
{
    if (caixa.FCodigoProduto.trimmed().isEmpty())
        return;
    std::shared_ptr<EstadoEtiqueta> job;
    try {
        // The choice must come before MontaEtiquetaCaixa, which copies idLayoutImpressao into the
        // label.
        caixa.idLayoutImpressao = escolheLayout();
        const TEtiqueta etiqueta = MontaEtiquetaCaixa(caixa, dadosDaEstacao(contexto));
        caixa.validaPesoMinimoMaximo = false;
        try {
            job = TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
        } catch (...) {
            // A job that cannot start leaves the box recorded without its label.
        }
    } catch (const std::exception &erro) {
        // Only exceptions derived from std::exception end here; another type thrown during the
        // preparation goes on to the caller.
        StationLog::info(contexto.origem, QStringLiteral("etiqueta da caixa %1: %2")
                                             .arg(caixa.numeroCaixa, QString::fromStdString(erro.what())));
        caixa.vERRO = MensagensErro::ERROR_9992;
        gravaFalhaEtiqueta(caixa, contexto.linha.vLinhaProducao);
        return;
    }
    // job is null when CriarEtq threw. The wait is outside the try, so an exception from it would
    // not write the failure row.
    if (job)
        job->aguardaTermino();
}
