/*
 * Gathers what the worker thread, its window and its start values hold into the one context that
 * the production steps receive.
 */
#include "station/ContextoDaThread.h"

#include "db/Workstation.h"
#include "station/PortaImpressoraEstacao.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"

ContextoProducao ContextoDaThread(TThreadLeitura &thread)
{
    TF_ProducaoAutomatizada &janela = thread.janela();
    // Values are matched by position, so their order must follow ContextoProducao. Both callbacks
    // capture the thread by reference, so the context must not be used after the thread is gone.
    // An empty window name is replaced by NomeEstacao() in the first name only.
    return ContextoProducao{thread.consultas(),
                            thread.estadoLinha(),
                            thread.vEsteira(),
                            janela.Q_Empresa(),
                            janela.Q_Parametros(),
                            janela.Q_Processo(),
                            janela.nomeEstacao().isEmpty() ? NomeEstacao() : janela.nomeEstacao(),
                            thread.origem(),
                            janela.nomeEstacao(),
                            thread.valoresInicio().utilizaRendimento,
                            ServicosEstacao{[&thread] { return PortaImpressoraEstacao(thread); },
                                            [&thread] { thread.RespostaSucessoTorfresma(); }}};
}
