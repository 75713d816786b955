#include "station/ErroCaixa.h"

#include "station/ProducaoAutomaticaLog.h"
#include "station/TThreadLeitura.h"
#include "station/ValoresCaixa.h"

double CaminhoErroCaixa(TThreadLeitura &thread, const ValoresCaixa &caixa)
{
    const double id = GravaProducaoAutomatica(LinhaErroCaixa(caixa, thread.estadoLinha().vLinhaProducao));
    if (thread.estadoLinha().vImprimiEtiquetaErro == 1)
        ImpressaoErroCaixa(thread, id);
    if (thread.vEsteira() == QLatin1String("Torfresma"))
        thread.RespostaErroTorfresma(caixa.vERRO);
    return id;
}

void ImpressaoErroCaixa(TThreadLeitura &, double)
{
    // The error label is printed by the label job of the station; it comes with the label thread.
}
