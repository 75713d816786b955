#include "station/ProducaoCaixa.h"

#include "production/ContextoProducao.h"
#include "production/RegistroProducao.h"
#include "production/VerificacaoCaixa.h"
#include "station/TThreadLeitura.h"
#include "station/ValoresCaixa.h"

void ProcessaCaixa(TThreadLeitura &thread, ValoresCaixa &caixa)
{
    ContextoProducao contexto = ContextoDaThread(thread);
    VerificaCaixa(contexto, caixa);
    if (caixa.vERRO.isEmpty())
        RegistraProducao(thread, contexto, caixa);
}
