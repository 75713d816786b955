/*
 * Ties the window's worker factory to the concrete class TThreadLeitura.
 */
#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"

std::unique_ptr<StationWorker> CriaThreadLeitura(TF_ProducaoAutomatizada &janela)
{
    return std::make_unique<TThreadLeitura>(janela);
}
