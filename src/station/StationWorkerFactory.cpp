#include "station/IdleStationWorker.h"
#include "station/TF_ProducaoAutomatizada.h"

std::unique_ptr<StationWorker> CriaThreadLeitura(TF_ProducaoAutomatizada &janela)
{
    return std::make_unique<IdleStationWorker>(janela.esteiraDaLinhaSelecionada());
}
