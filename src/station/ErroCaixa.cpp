#include "station/ErroCaixa.h"

#include "labels/ImpressaoErro.h"
#include "station/PortaImpressoraEstacao.h"

#include "db/Query.h"
#include "production/ProducaoAutomaticaLog.h"
#include "production/StationLog.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "production/ValoresCaixa.h"

double CaminhoErroCaixa(TThreadLeitura &thread, const ValoresCaixa &caixa)
{
    const double id = GravaProducaoAutomatica(LinhaErroCaixa(caixa, thread.estadoLinha().vLinhaProducao));
    if (thread.estadoLinha().vImprimiEtiquetaErro == 1)
        ImpressaoErroCaixa(thread, id, caixa.idioma_padrao);
    if (thread.vEsteira() == QLatin1String("Torfresma"))
        thread.RespostaErroTorfresma(caixa.vERRO);
    return id;
}

void ImpressaoErroCaixa(TThreadLeitura &thread, double idProducaoAutomatica, double idIdioma)
{
    // The error label is a courtesy: when it cannot be prepared the box's reply still goes out.
    try {
        DadosEtiquetaErro dados;
        dados.portaImpressora = PortaImpressoraEstacao(thread);
        // A box refused before any pre-label of the run was identified has no line of its own yet;
        // it is on the line selected in the window, and that line's error layout prints its label.
        dados.idLinhaProducao = thread.estadoLinha().vLinhaProducao != 0
            ? thread.estadoLinha().vLinhaProducao
            : thread.janela().Q_Empresa().field(QStringLiteral("id_linha_producao")).toDouble();
        dados.nomeTerminal = thread.janela().nomeEstacao();
        ImpressaoErro(dados, 1, QString::number(idProducaoAutomatica, 'f', 0), idIdioma);
    } catch (const std::exception &erro) {
        StationLog::aviso(thread.origem(), QStringLiteral("etiqueta de erro do registro %1: %2")
                                               .arg(QString::number(idProducaoAutomatica, 'f', 0), QString::fromStdString(erro.what())));
    }
}
