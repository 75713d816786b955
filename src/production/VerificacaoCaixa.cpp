/*
 * Chains the checks of one box, which pass their results along in caixa; the first step to set
 * vERRO keeps the later ones from running.
 */
#include "production/VerificacaoCaixa.h"

#include "production/IdentificacaoCaixa.h"
#include "production/LoteSeparacao.h"
#include "production/OrdemProducao.h"
#include "production/PesoTaraCaixa.h"
#include "production/ValoresCaixa.h"

void VerificaCaixa(ContextoProducao &contexto, ValoresCaixa &caixa)
{
    IdentificaCaixa(contexto, caixa);
    // Tests vERRO at each call, not once, so a step sees errors from all before it.
    const auto etapa = [&caixa](auto &&passo) {
        if (caixa.vERRO.isEmpty())
            passo();
    };
    etapa([&] { LePesoBruto(caixa); });
    etapa([&] { LePecas(contexto, caixa); });
    etapa([&] { ResolveOrdemProducao(contexto, caixa); });
    etapa([&] { VerificaPesoPecas(contexto, caixa); });
    etapa([&] { ControlaLoteSeparacao(contexto, caixa); });
}
