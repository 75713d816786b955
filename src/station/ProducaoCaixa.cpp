#include "station/ProducaoCaixa.h"

#include "production/GravacaoCaixa.h"
#include "production/RegistroProducao.h"
#include "station/ContextoDaThread.h"
#include "station/TThreadLeitura.h"
#include "production/ValoresCaixa.h"

void ProcessaCaixa(TThreadLeitura &thread, ValoresCaixa &caixa)
{
    ContextoProducao contexto = ContextoDaThread(thread);
    VerificaEGravaCaixa(contexto, caixa);
    // The label job runs on a thread of its own and uses the connection: only once the box's
    // transaction has ended.
    if (caixa.vERRO.isEmpty())
        EntregaCaixaProduzida(contexto, caixa);
}
