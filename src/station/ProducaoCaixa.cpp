#include "station/ProducaoCaixa.h"

#include "station/TThreadLeitura.h"
#include "station/ValoresCaixa.h"

void ProcessaCaixa(TThreadLeitura &, ValoresCaixa &)
{
    // The production steps of a box come here; until they do, a good reading records nothing.
}
