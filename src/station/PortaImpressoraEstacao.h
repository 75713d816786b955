#pragma once

#include <QString>

class TThreadLeitura;

// The first label printer port of the station (PORTA_IMPRESSORA_1 of its peripheral
// parameters). A worker on a line with a controller does not load the scale parameters, so the
// station's row is then read for the company of the box's line (of the selected line before the
// first identified box of a run), once per run and line.
QString PortaImpressoraEstacao(TThreadLeitura &thread);
