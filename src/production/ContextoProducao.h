#pragma once

#include "production/StationLog.h"

#include <QString>

class Query;
class TThreadLeitura;
struct ConsultasThreadLeitura;
struct EstadoLinhaCaixa;

// What the production steps of a box use besides the box's own values: the worker's
// statements, what it keeps between boxes, its line's controller, and the window's queries
// that the worker reads while the station runs (the window leaves them alone then).
struct ContextoProducao {
    ConsultasThreadLeitura &consultas;
    EstadoLinhaCaixa &linha;
    QString vEsteira;        // "Asuan", "Aplipack", "Torfresma" or empty
    Query &Q_Empresa;        // current row: the line selected in the window
    Query &Q_Parametros;     // the company's production parameters (reopened per box)
    Query &Q_Processo;       // current row: the process selected in the window
    QString nomeEstacao;     // the station name shown in the window
    StationLog::Origem origem;   // where the worker's station-log lines come from
};

// The context of the worker's run.
ContextoProducao ContextoDaThread(TThreadLeitura &thread);
