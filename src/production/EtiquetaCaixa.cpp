#include "production/EtiquetaCaixa.h"

#include "db/Query.h"
#include "production/EtiquetaDaCaixa.h"
#include "station/PortaImpressoraEstacao.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "production/MensagensErro.h"
#include "production/ProducaoAutomaticaLog.h"
#include "production/StationLog.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "production/ValoresCaixa.h"

namespace {

QString textoParametro(Query &parametros, const char *coluna)
{
    if (!parametros.isActive() || parametros.isEmpty() || !parametros.hasField(QLatin1String(coluna)))
        return {};
    const Variant valor = parametros.field(QLatin1String(coluna));
    return valor.isEmptyOrNull() ? QString() : valor.toString();
}

DadosEstacaoCaixa dadosDaEstacao(TThreadLeitura &thread)
{
    Query &parametros = thread.janela().Q_Parametros();
    DadosEstacaoCaixa dados;
    dados.imprimeEmpresa = textoParametro(parametros, "imprime_empresa").toInt();
    dados.sif = textoParametro(parametros, "sif");
    dados.reprocessamento = textoParametro(parametros, "REPROCESSAMENTO");
    dados.reclassificacao = textoParametro(parametros, "RECLASSIFICACAO");
    dados.codigoFabrica = thread.estadoLinha().codigo_fabrica;
    dados.utilizaRendimento = thread.estadoLinha().utiliza_rendimento.isEmpty() ? thread.valoresInicio().utilizaRendimento
                                                                                 : thread.estadoLinha().utiliza_rendimento;
    dados.portaImpressora = PortaImpressoraEstacao(thread);
    dados.nomeTerminal = thread.janela().nomeEstacao();
    dados.idLinhaProducao = thread.estadoLinha().vLinhaProducao;
    return dados;
}

// The label-failure row: the box's line, pre-label, lot entry and date, the ERROR_9992 message.
void gravaFalhaEtiqueta(const ValoresCaixa &caixa, int vLinhaProducao)
{
    LinhaProducaoAutomatica linha = LinhaErroCaixa(caixa, vLinhaProducao);
    linha.idLinhaProducao = Variant(vLinhaProducao);
    linha.mensagemErro = Variant(MensagensErro::ERROR_9992);
    linha.idTabelaPcp = Variant(Variant::null);
    GravaProducaoAutomatica(linha);
}

} // namespace

void ImprimeEtiquetaCaixa(TThreadLeitura &thread, ValoresCaixa &caixa, const std::function<double()> &escolheLayout)
{
    if (caixa.FCodigoProduto.trimmed().isEmpty())
        return;
    std::shared_ptr<EstadoEtiqueta> job;
    try {
        caixa.idLayoutImpressao = escolheLayout();
        const TEtiqueta etiqueta = MontaEtiquetaCaixa(caixa, dadosDaEstacao(thread));
        caixa.validaPesoMinimoMaximo = false;
        try {
            job = TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
        } catch (...) {
            // A job that cannot start leaves the box recorded without its label.
        }
    } catch (const std::exception &erro) {
        StationLog::info(thread.origem(), QStringLiteral("etiqueta da caixa %1: %2")
                                              .arg(caixa.numeroCaixa, QString::fromStdString(erro.what())));
        caixa.vERRO = MensagensErro::ERROR_9992;
        gravaFalhaEtiqueta(caixa, thread.estadoLinha().vLinhaProducao);
        return;
    }
    if (job)
        job->aguardaTermino();
}
