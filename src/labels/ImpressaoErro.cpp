/*
 * Prints the label of a failed box by filling a label job and passing it to
 * TGeraEtiquetaTesteira::CriarEtq, then blocks on the returned state until the job ends. The
 * layout is looked up from the production line, while the box number comes from the caller and is
 * not drawn here.
 */
#include "labels/ImpressaoErro.h"

#include "db/DatabaseHelpers.h"
#include "labels/TGeraEtiquetaTesteira.h"

bool ImpressaoErro(const DadosEtiquetaErro &dados, int quantidade, const QString &numeroCaixa, double idIdioma)
{
    std::shared_ptr<EstadoEtiqueta> estado;
    try {
        TEtiqueta job;
        job.imprimeTesteira = true;
        job.portaImpressora = dados.portaImpressora.trimmed();
        job.idLayoutImpressao = BuscaValorCampo(QStringLiteral("XERMA_PCP.LINHA_PRODUCAO"), QStringLiteral("ID_LAYOUT_PRE_ETQ_ERRO"),
                                                QStringLiteral("ID_LINHA_PRODUCAO"), Variant(dados.idLinhaProducao))
                                    .toDouble();
        job.codigoEmpresa = BuscaEmpresaAtual();
        job.idIdioma = Variant(idIdioma == 0 ? 14.0 : idIdioma);
        job.qtdEtiquetas = quantidade;
        job.usaSpoolImpressora = true;
        job.numeroCaixa = numeroCaixa;
        job.dataBaseName = QStringLiteral("data_base");
        job.nomeTerminal = dados.nomeTerminal;
        job.idLayoutImpressaoSecundaria = 0;
        // The inner try keeps a failure to create the job apart from one while filling it in: the
        // first returns true, the second false. So true does not tell that a label was printed.
        try {
            estado = TGeraEtiquetaTesteira::CriarEtq(job, false);
        } catch (...) {
            return true;
        }
        estado->aguardaTermino();
        return true;
    } catch (...) {
        return false;
    }
}
