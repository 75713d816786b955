#pragma once

#include "peripherals/TBalanca.h"

// A conventional scale of the tests: weight at positions 2 to 7 with three implied decimals,
// stable when position 1 holds "E".
inline void configuraConvencional(TBalanca &balanca)
{
    balanca.setPosicaoInicioPeso(2);
    balanca.setTamanhoPeso(6);
    balanca.setCasasDecimaisPeso(3);
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setUtilizaEstabilizacaoBalanca(1);
}
