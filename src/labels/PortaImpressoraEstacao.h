#pragma once

#include <QString>

class TThreadLeitura;

// The first label printer port of the station (PORTA_IMPRESSORA_1 of its peripheral
// parameters). A worker on a line with a controller does not load the scale parameters, so the
// station's row is then read for the line's company.
QString PortaImpressoraEstacao(TThreadLeitura &thread);
