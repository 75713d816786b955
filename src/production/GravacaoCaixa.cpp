#include "production/GravacaoCaixa.h"

#include "db/Transaction.h"
#include "production/RegistroProducao.h"
#include "production/VerificacaoCaixa.h"
#include "production/ValoresCaixa.h"

void VerificaEGravaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    try {
        Transaction transacao;
        VerificaCaixa(contexto, caixa);
        if (caixa.vERRO.isEmpty())
            GravaRegistroProducao(contexto, caixa);
        transacao.commit();
    } catch (...) {
        // Nothing of the box was kept: the run's error row must not name a lot entry, or the
        // duplicate test would refuse the box for good.
        caixa.vIdLoteEntrada = 0;
        throw;
    }
}
